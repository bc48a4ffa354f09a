// The program's record-manager calls: DbFile, the busy indicator and the
// error box of db_call_err.
#include "records/dbfile.h"

#include <sys/wait.h>

#include <vector>

#include "platform/backend.h"
#include "platform/headless.h"
#include "shell/keyboard.h"
#include "shell/screen.h"
#include "tests/platform/pty_util.h"
#include "tests/recman/helpers.h"

namespace {

class DbFileTest : public ::testing::Test {
   protected:
    void SetUp() override {
        headless_start();
        screen_init();
        enter_temp_dir();
        // Every cell different, so that a cell put back wrongly shows.
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 80; ++x)
                put_cell(x, y, (x + y) % 7 * 16 + 1, 'A' + (x + 3 * y) % 26);
    }
};

struct Item {
    char code[8];
    char rest[12];
};

}  // namespace

TEST_F(DbFileTest, BusyIndicatorIsDrawnAndTakenAway) {
    std::string before = snapshot();
    busy_show();
    // The box: 14 x 3 at column 62, row 2, black on green.
    for (int col = 62; col < 76; col++) {
        EXPECT_EQ(headless_attr(col, 2), 0x20) << col;
        EXPECT_EQ(headless_attr(col, 4), 0x20) << col;
    }
    EXPECT_EQ(headless_char(62, 2), 0xDA);
    EXPECT_EQ(headless_char(75, 4), 0xD9);
    // "▀ ═════════" at (63, 3): the block blinking red, columns 68-70 green on black.
    EXPECT_EQ(headless_char(63, 3), 0xDF);
    EXPECT_EQ(headless_attr(63, 3), 0xA4);
    EXPECT_EQ(headless_char(64, 3), ' ');
    for (int col = 65; col <= 73; col++) {
        EXPECT_EQ(headless_char(col, 3), 0xCD) << col;
        EXPECT_EQ(headless_attr(col, 3), col >= 68 && col <= 70 ? 0x02 : 0x20) << col;
    }
    EXPECT_EQ(headless_row(3, 62, 14), "│▀ ═════════ │");
    busy_hide();
    EXPECT_EQ(snapshot(), before) << "the 16 x 4 cells are put back";
}

TEST_F(DbFileTest, CallsThroughADbFile) {
    Item item{};
    uint16_t len = 0;
    char key[KEY_BUF_SIZE] = {};
    DbFile file = make_db_file(&item, &len, key);
    std::string before = snapshot();

    // Create with the creation block in the data buffer and the name in the key buffer.
    uint8_t block[224] = {};
    block[0] = sizeof(Item);  // record length
    block[2] = 0x00;
    block[3] = 0x0A;  // page size 2560
    block[4] = 1;     // one key
    block[16] = 1;    // position 1
    block[18] = 8;    // length 8
    block[20] = RK_MODIFIABLE;
    DbFile creator = make_db_file(block, &len, key);
    len = 32;
    strcpy(key, "ITEM.DAT");
    ASSERT_EQ(db_call(B_CREATE, &creator), 0);
    ASSERT_EQ(db_call(B_OPEN, &file), 0);
    strcpy(item.code, "WIDGET");
    strcpy(item.rest, "blue");
    len = sizeof item;
    ASSERT_EQ(db_call(B_INSERT, &file), 0);
    item = Item{};
    memset(key, 0, sizeof key);
    strcpy(key, "WIDGET");
    len = sizeof item;
    ASSERT_EQ(db_call(B_GET_EQUAL, &file), 0);
    EXPECT_STREQ(item.rest, "blue");
    EXPECT_EQ(len, sizeof item);
    uint32_t pos = 0;
    uint16_t pos_len = 4;
    ASSERT_EQ(btrieve_call(B_GET_POSITION, file.pos_block, &pos, &pos_len, key, 0), 0);
    EXPECT_NE(pos, 0u);
    EXPECT_EQ(db_call(B_CLOSE, &file), 0);
    EXPECT_EQ(db_call(B_CLOSE, &file), BS_FILE_NOT_OPEN);
    EXPECT_EQ(snapshot(), before) << "no trace of the busy indicator";
    EXPECT_EQ(headless_pending(), 0);
}

TEST_F(DbFileTest, ErrorsAreShownByDbCallErr) {
    Item item{};
    uint16_t len = sizeof item;
    char key[KEY_BUF_SIZE] = "NOFILE.DAT";
    DbFile file = make_db_file(&item, &len, key);
    bool seen = false;
    headless_then(
        [&] { seen = headless_screen().find("BTRIEVE error on status 12.") != std::string::npos; });
    headless_keys({27});
    EXPECT_EQ(db_call_err(B_OPEN, &file), BS_FILE_NOT_FOUND);
    EXPECT_TRUE(seen);
    seen = false;
    headless_then(
        [&] { seen = headless_screen().find("BTRIEVE error on status 3.") != std::string::npos; });
    headless_keys({27});
    EXPECT_EQ(db_call_err(B_CLOSE, &file), BS_FILE_NOT_OPEN);
    EXPECT_TRUE(seen);
    EXPECT_EQ(db_call(B_CLOSE, &file), BS_FILE_NOT_OPEN) << "db_call shows nothing";
}

// What the terminal is sent around db_call: nothing for a call that does not
// wait (video memory as it was), and for a call that waits for another
// process the very bytes of the indicator drawn and presented, then of it
// taken away, as busy_show and busy_hide around a present send them.
TEST(DbFileTerminal, TheIndicatorReachesTheTerminalExactlyAsBefore) {
    enter_temp_dir();
    int down[2], up[2];
    ASSERT_EQ(pipe(down), 0);
    ASSERT_EQ(pipe(up), 0);
    // Forked before this process touches the record manager: its own connection.
    pid_t child = fork();
    if (child == 0) {
        char ch = 0;
        if (read(down[0], &ch, 1) != 1) _exit(50);
        Handle h;
        if (h.open("BUSY.DAT")) _exit(51);
        uint16_t no_len = 0;
        if (recman_call(B_BEGIN_TRAN, nullptr, nullptr, &no_len, nullptr, 0)) _exit(52);
        if (h.write(B_INSERT, std::string("CHILD\0\0\0blue\0\0\0\0\0\0\0\0", 20))) _exit(53);
        if (write(up[1], "L", 1) != 1) _exit(54);
        usleep(400 * 1000);  // the parent's call waits meanwhile
        if (recman_call(B_END_TRAN, nullptr, nullptr, &no_len, nullptr, 0)) _exit(55);
        _exit(h.close());
    }

    TestPty pty;
    ASSERT_TRUE(pty.open(25, 80));
    Terminal* t = terminal_open_fds(pty.slave, pty.slave, "xterm-256color");
    ASSERT_NE(t, nullptr);
    platform_install(t, nullptr, nullptr);
    screen_init();
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) put_cell(x, y, (x + y) % 7 * 16 + 1, 'A' + (x + 3 * y) % 26);
    video_present();
    pty.take();

    busy_show();
    video_present();
    std::string shown = pty.take();
    busy_hide();
    video_present();
    std::string hidden = pty.take();
    ASSERT_FALSE(shown.empty());
    ASSERT_FALSE(hidden.empty());
    std::string before = snapshot();

    Item item{};
    uint16_t len = 0;
    char key[KEY_BUF_SIZE] = {};
    uint8_t block[224] = {};
    block[0] = sizeof(Item);
    block[3] = 0x0A;  // page size 2560
    block[4] = 1;
    block[16] = 1;
    block[18] = 8;
    block[20] = RK_MODIFIABLE;
    DbFile creator = make_db_file(block, &len, key);
    len = 32;
    strcpy(key, "BUSY.DAT");
    ASSERT_EQ(db_call(B_CREATE, &creator), 0);
    DbFile file = make_db_file(&item, &len, key);
    ASSERT_EQ(db_call(B_OPEN, &file), 0);
    strcpy(item.code, "PARENT");
    len = sizeof item;
    ASSERT_EQ(db_call(B_INSERT, &file), 0);
    EXPECT_EQ(snapshot(), before) << "calls that do not wait leave video memory as it was";
    video_present();
    EXPECT_EQ(pty.take(), "") << "and send nothing";

    ASSERT_EQ(write(down[1], "g", 1), 1);
    char ch = 0;
    ASSERT_EQ(read(up[0], &ch, 1), 1);
    ASSERT_EQ(ch, 'L');
    strcpy(item.code, "WAITER");
    len = sizeof item;
    ASSERT_EQ(db_call(B_INSERT, &file), 0) << "let through when the child's transaction ends";
    EXPECT_EQ(snapshot(), before) << "the indicator is taken away after the call";
    EXPECT_EQ(pty.take(), shown) << "the waiting call presented the indicator";
    video_present();
    EXPECT_EQ(pty.take(), hidden);
    EXPECT_EQ(db_call(B_CLOSE, &file), 0);

    int st = 0;
    waitpid(child, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
    t->close();
    delete t;
}
