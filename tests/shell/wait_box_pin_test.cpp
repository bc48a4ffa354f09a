// The processing box is on the terminal while its operation runs, not only
// in the screen array: nothing else presents the screen before the next key.
#include "scenario.h"
#include "shell/message_box.h"
#include "shell/screen.h"

TEST(WaitBoxPin, ProcessingBoxReachesTheTerminalAtOnce) {
    headless_start();
    screen_init();
    int before = headless_presents();
    wait_box_open();
    EXPECT_GT(headless_presents(), before);
    EXPECT_EQ(headless_row(13, 23, 34), "Processing...Please wait a moment.");
    wait_box_close();
}
