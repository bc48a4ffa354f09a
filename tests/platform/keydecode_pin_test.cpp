// Alt-Backspace from the two forms terminals send it in.
#include <gtest/gtest.h>

#include <vector>

#include "platform/keydecode.h"
#include "platform/keys.h"

TEST(KeyDecodePin, AltBackspaceIs0x10E) {
    for (const char* bytes : {"\x1b\x7f", "\xff"}) {  // ESC DEL, and DEL with the meta bit
        KeyDecoder d;
        keydecode_init(&d, false);
        std::vector<int> keys;
        for (const char* c = bytes; *c; ++c)
            keydecode_feed(&d, static_cast<unsigned char>(*c), keys);
        keydecode_timeout(&d, keys);
        EXPECT_EQ(keys, std::vector<int>({0x10E})) << static_cast<int>(bytes[0] & 0xFF);
    }
}
