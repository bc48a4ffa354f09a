// No key is awaited inside a write transaction: error boxes asked for then
// are held until it is over, and the test build stops at any other key wait.
#include "platform/recman/recman.h"
#include "scenario.h"
#include "shell/keyboard.h"
#include "shell/message_box.h"
#include "shell/screen.h"

namespace {

int tran(int op) {
    uint8_t pos[POS_BLOCK_SIZE] = {};
    uint16_t len = 0;
    return recman_call(op, pos, nullptr, &len, nullptr, 0);
}

}  // namespace

TEST(KeyWait, ErrorBoxInsideATransactionWaitsUntilItIsOver) {
    enter_temp_dir();
    headless_start();
    screen_init();
    ASSERT_EQ(tran(B_BEGIN_TRAN), 0);
    EXPECT_EQ(error_box("Record %d failed.", 7), 0);  // held: no key is read
    EXPECT_EQ(headless_screen().find("Record 7 failed."), std::string::npos);
    ASSERT_EQ(tran(B_ABORT_TRAN), 0);
    headless_then([] {
        EXPECT_NE(headless_screen().find("Error Message"), std::string::npos);
        EXPECT_NE(headless_screen().find("Record 7 failed."), std::string::npos);
        EXPECT_FALSE(recman_in_transaction());
    });
    headless_keys({KEY_ENTER});
    message_release();
    EXPECT_EQ(headless_pending(), 0);
    message_release();  // shown once only
    EXPECT_EQ(headless_screen().find("Record 7 failed."), std::string::npos);
}

// A box held by a transaction begun by hand still shows at the next key wait.
TEST(KeyWait, HeldBoxShowsAtTheNextKeyWait) {
    enter_temp_dir();
    headless_start();
    screen_init();
    ASSERT_EQ(tran(B_BEGIN_TRAN), 0);
    error_box("Held");
    ASSERT_EQ(tran(B_END_TRAN), 0);
    headless_then([] { EXPECT_NE(headless_screen().find("Held"), std::string::npos); });
    headless_keys({KEY_ENTER, 'q'});
    EXPECT_EQ(get_key(), 'q');
}

TEST(KeyWaitDeathTest, AKeyAwaitedInsideATransactionStopsTheTestBuild) {
    enter_temp_dir();
    headless_start();
    screen_init();
    EXPECT_DEATH(
        {
            tran(B_BEGIN_TRAN);
            headless_keys({'x'});
            get_key();
        },
        "a key is awaited inside a write transaction");
}
