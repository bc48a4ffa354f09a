// The shift-state byte as the keyboard layer keeps it: F12 is Scroll Lock,
// Insert toggles its bit and is delivered, Shift+arrow moves windows, and
// the hook hears of every change.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/pc.h"

namespace {

std::vector<uint8_t> seen;  // kbd_flags at every call of the hook
void record_hook() { seen.push_back(kbd_flags); }

void start() {
    headless_start();
    kbd_flags = 0;
    seen.clear();
    kbd_hook_set(record_hook);
}

TEST(LockKeys, F12TogglesScrollLockAndIsNotDelivered) {
    start();
    headless_keys({KEY_F12, 'a', KEY_F12, 'b'});
    EXPECT_EQ(bios_key_read(), 'a');
    EXPECT_EQ(kbd_flags, KF_SCROLL);
    EXPECT_EQ(bios_key_read(), 'b');
    EXPECT_EQ(kbd_flags, 0);
    EXPECT_EQ(seen, (std::vector<uint8_t>{KF_SCROLL, 0}));

    headless_keys({KEY_F12});  // bios_key_ready takes it, and finds no key
    EXPECT_EQ(bios_key_ready(), 0);
    EXPECT_EQ(kbd_flags, KF_SCROLL);
    EXPECT_EQ(seen.size(), 3u);
}

TEST(LockKeys, InsertTogglesItsBitAndIsDelivered) {
    start();
    headless_keys({KEY_INSERT, 'x', KEY_INSERT});
    EXPECT_EQ(bios_key_read(), KEY_INSERT);
    EXPECT_EQ(kbd_flags, KF_INSERT);
    EXPECT_EQ(bios_key_read(), 'x');
    EXPECT_EQ(kbd_flags, KF_INSERT);
    EXPECT_EQ(bios_key_ready(), 1);
    EXPECT_EQ(kbd_flags, 0) << "toggled when the key is seen";
    EXPECT_EQ(bios_key_read(), KEY_INSERT);
    EXPECT_EQ(seen, (std::vector<uint8_t>{KF_INSERT, 0}));
}

TEST(LockKeys, ShiftArrowIsTheArrowWithScrollLockWhileHandled) {
    start();
    headless_keys({KEY_LEFT | KEY_SHIFT_BIT, KEY_DOWN | KEY_SHIFT_BIT, 'x'});
    EXPECT_EQ(bios_key_read(), KEY_LEFT);
    EXPECT_EQ(kbd_flags, KF_SCROLL);
    EXPECT_EQ(bios_key_read(), KEY_DOWN);
    EXPECT_EQ(kbd_flags, KF_SCROLL);
    EXPECT_EQ(bios_key_read(), 'x');
    EXPECT_EQ(kbd_flags, 0) << "cleared at the next key read";
    EXPECT_EQ(seen, (std::vector<uint8_t>{KF_SCROLL, 0, KF_SCROLL, 0}));

    // With Scroll Lock already on, a Shift+arrow leaves it on.
    seen.clear();
    headless_keys({KEY_F12, KEY_UP | KEY_SHIFT_BIT, 'y'});
    EXPECT_EQ(bios_key_read(), KEY_UP);
    EXPECT_EQ(bios_key_read(), 'y');
    EXPECT_EQ(kbd_flags, KF_SCROLL);
    EXPECT_EQ(seen, (std::vector<uint8_t>{KF_SCROLL}));
}

// A terminal that knows the lock keys, as a Linux console does from its LEDs.
class ConsoleLeds : public Terminal {
   public:
    uint8_t leds = 0;
    std::vector<int> keys;
    void present(const ScreenImage&) override {}
    int read_key(int) override {
        if (keys.empty()) return -1;
        int k = keys.front();
        keys.erase(keys.begin());
        return k;
    }
    void bell() override {}
    bool has_colour() override { return true; }
    uint8_t lock_state(uint8_t* known) override {
        *known = KF_SCROLL | KF_NUM | KF_CAPS;
        return leds;
    }
    void suspend() override {}
    void resume() override {}
    int run_shell() override { return 0; }
    void close() override {}
};

TEST(LockKeys, ConsoleLedsFollowTheRealKeysWithoutUndoingF12) {
    static ConsoleLeds console;
    kbd_flags = KF_INSERT;
    seen.clear();
    kbd_hook_set(record_hook);
    platform_install(&console, nullptr, nullptr);
    console.leds = KF_NUM;
    console.keys = {'a'};
    EXPECT_EQ(bios_key_read(), 'a');
    EXPECT_EQ(kbd_flags, KF_INSERT | KF_NUM);

    console.keys = {KEY_F12, 'b', 'c'};
    EXPECT_EQ(bios_key_read(), 'b');
    EXPECT_EQ(bios_key_read(), 'c');
    EXPECT_EQ(kbd_flags, KF_INSERT | KF_NUM | KF_SCROLL) << "F12 holds although the LED is off";

    console.leds = KF_NUM | KF_CAPS;  // Caps Lock pressed
    console.keys = {'d'};
    EXPECT_EQ(bios_key_read(), 'd');
    EXPECT_EQ(kbd_flags, KF_INSERT | KF_NUM | KF_SCROLL | KF_CAPS);
    EXPECT_EQ(seen.back(), kbd_flags) << "the hook heard of it";

    console.leds = KF_CAPS | KF_SCROLL;  // Num Lock off, Scroll Lock pressed (on)
    console.keys = {'e'};
    EXPECT_EQ(bios_key_read(), 'e');
    EXPECT_EQ(kbd_flags, KF_INSERT | KF_SCROLL | KF_CAPS);
}

}  // namespace
