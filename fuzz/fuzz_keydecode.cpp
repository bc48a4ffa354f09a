// libFuzzer target for the terminal key decoder: `make fuzz` builds and runs it.
// The first input byte picks the console flavour and where the Esc waits run
// out (every byte with bit 0 set ends a wait after it); the rest is the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/keydecode.h"
#include "platform/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    KeyDecoder d;
    keydecode_init(&d, data[0] & 1);
    std::vector<int> keys;
    bool waits = data[0] & 2;
    for (size_t i = 1; i < size; ++i) {
        keydecode_feed(&d, data[i], keys);
        if (d.count < 0 || d.count > KD_MAX_PENDING) std::abort();
        if (waits && (data[i] & 1)) keydecode_timeout(&d, keys);
    }
    keydecode_timeout(&d, keys);
    if (keydecode_waiting(&d)) std::abort();
    if (keys.size() > size) std::abort();  // every key takes at least one byte
    for (int k : keys)
        if (k < 0 || k >= (0x200 | KEY_SHIFT_BIT)) std::abort();
    return 0;
}
