// The installer on the headless PC: its screen, the copies and the sample-data
// offer.
#include <string>
#include <vector>

#include "install_fixture.h"
#include "installer/video.h"

namespace {

// Runs the whole installer against a simulated keyboard and screen and checks what it draws and
// what it leaves on disk. A test queues keys and, between them, checks with headless_then; nothing
// happens until run() starts the installer, which works through the queue in order. Checks of an
// open screen must therefore be queued before the key that leaves it, while files and the cleared
// screen are examined after run() returns. The fixture supplies the drives and a small shell
// script in the place of the sample-data program.
std::string attr_run(int col, int row, int width) {
    std::string s;
    for (int x = col; x < col + width; ++x) s += char(headless_attr(x, row));
    return s;
}

// n box-drawing lines "─".
std::string lines(int n) {
    // The line character takes three bytes in UTF-8, so std::string(n, c) cannot repeat it.
    std::string s;
    for (int i = 0; i < n; ++i) s += "\u2500";
    return s;
}

// Looks at all 25 rows of 80 cells for a blank in attribute 0x07. The first wrong cell ends the
// search, so one fault does not give 2000 messages.
void expect_cleared() {
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) {
            ASSERT_EQ(headless_char(col, row), ' ') << col << "," << row;
            ASSERT_EQ(headless_attr(col, row), 0x07) << col << "," << row;
        }
}

}  // namespace

TEST_F(Install, FirstScreenThenEscCopiesNothingAndClears) {
    headless_then([] {
        // The row fills the screen: 2 for the corner and line, 30 for the title with its blanks,
        // 45 lines, 1 corner and 2 blanks make 80. headless_row takes the row first, then column
        // and width, whereas headless_attr and headless_char take the column first.
        EXPECT_EQ(headless_row(0),
                  "\u250c\u2500   Vantor Installation 1.02   " + lines(45) + "\u2510  ");
        EXPECT_EQ(headless_row(2, 4, 53), " THE FOLLOWING PROGRAM WILL INSTALL VANTOR INVENTORY ");
        EXPECT_EQ(headless_row(5, 4, 52), "      YOUR ORIGINAL DISK IS IN DRIVE:A       (A: B:)");
        EXPECT_EQ(headless_row(6, 4, 52), "        INSTALL TO YOUR HARD DISK AS:               ");
        EXPECT_EQ(headless_row(9, 4, 44), "   PRESS F10 TO INSTALL   OR   ESC TO ABORT ");
        EXPECT_EQ(attr_run(4, 9, 44), std::string(44, '\x70'));
        EXPECT_EQ(headless_attr(41, 5), 0x70);  // the drive field, being edited
        EXPECT_EQ(headless_attr(41, 6), 0x1F);  // the path field, not drawn yet
        EXPECT_EQ(headless_char(41, 6), ' ');
        EXPECT_EQ(headless_cursor_col(), 41);
        EXPECT_EQ(headless_cursor_row(), 5);
        // The shadow: two columns right of the box and the row below it.
        EXPECT_EQ(attr_run(78, 1, 2), "\x08\x08");
        EXPECT_EQ(attr_run(78, 11, 2), "\x08\x08");
        EXPECT_EQ(attr_run(2, 11, 78), std::string(78, '\x08'));
        // The shadow is offset from the box: it starts one row below the top and two columns in
        // from the left, so these two cells stay free of it.
        EXPECT_NE(headless_attr(78, 0), 0x08);
        EXPECT_NE(headless_attr(1, 11), 0x08);
    });
    headless_keys({KEY_ESC});
    EXPECT_EQ(run(), 0);
    expect_cleared();
    EXPECT_FALSE(fs::exists(home / "VANTOR"));
    // Nothing queued is left over, so ESC on the first screen was enough to end the run.
    EXPECT_EQ(headless_pending(), 0);
}

TEST_F(Install, IntoAnExistingDirectoryCopiesEveryFile) {
    fs::create_directories(home / "VANTOR");
    // 46 bytes, against 22 in the new VANTOR.DOC: a copy that wrote over the old file without
    // cutting it short would leave a tail and fail the byte comparison.
    write_file(home / "VANTOR" / "VANTOR.DOC", "an older manual, much longer than the new one\n");
    headless_keys({KEY_F10});
    headless_then([] {
        EXPECT_EQ(headless_row(6, 17, 31),
                  "\u250c\u2500 UNPACK SAMPLE DATA ? \u2500\u2500\u2500\u2500\u2500\u2500\u2510");
        EXPECT_EQ(headless_row(8, 20, 26), " Unpack them to hard disk ");
        EXPECT_EQ(headless_row(10, 20, 26), " Finish installation      ");
        // 0x07 marks the chosen line, here the first, and 0x70 the other; Enter alone therefore
        // unpacks.
        EXPECT_EQ(attr_run(20, 8, 26), std::string(26, '\x07'));
        EXPECT_EQ(attr_run(20, 10, 26), std::string(26, '\x70'));
        EXPECT_EQ(headless_attr(17, 6), 0x74);
        // The transfer box has been taken away again.
        EXPECT_EQ(headless_screen().find("TRANSFER PROGRAM"), std::string::npos);
    });
    headless_type("f");
    EXPECT_EQ(run(), 0);
    expect_all_copied(home / "VANTOR");
    EXPECT_EQ(fs::status(home / "VANTOR" / "VANTOR.EXE").permissions() & fs::perms::owner_exec,
              fs::status(disk / "VANTOR.EXE").permissions() & fs::perms::owner_exec);
    expect_cleared();
}

// With room for no saved screen, the installer cannot put back what lay under the transfer box. It
// rings once, shows the message on the bottom row and carries on copying.
TEST_F(Install, TransferBoxStaysWhenNoScreenCanBeSaved) {
    headless_keys({KEY_F10});
    headless_then([] {
        std::string screen = headless_screen();
        EXPECT_NE(screen.find("\u250c\u2500 TRANSFER PROGRAM \u2500"), std::string::npos) << screen;
        EXPECT_EQ(headless_row(5, 19, 23), "Copying.....VANTOR.DOC ");  // the last file's message
        EXPECT_EQ(attr_run(19, 5, 23), std::string(23, '\x70'));
        EXPECT_EQ(headless_attr(17, 4), 0x71);
        EXPECT_EQ(headless_row(24, 28, 23), "Not Enough Video Memory");
    });
    headless_keys({KEY_ESC});
    // The count is taken before the run, so bells rung earlier do not matter.
    int bells = headless_bells();
    EXPECT_EQ(run(0), 0);
    EXPECT_EQ(headless_bells(), bells + 1);
    expect_all_copied(home / "VANTOR");  // the installation went on
}

// PRODUCT.MST in the target is enough to leave out the offer. The distribution files are still
// copied around it.
TEST_F(Install, TargetHoldingADatabaseIsNeverOfferedTheSampleData) {
    fs::create_directories(home / "VANTOR");
    write_file(home / "VANTOR" / "PRODUCT.MST", "data");
    headless_keys({KEY_F10});  // no list may wait for a key after this
    EXPECT_EQ(run(), 0);
    expect_all_copied(home / "VANTOR");
    EXPECT_FALSE(fs::exists(home / "VANTOR" / DEMOSET_NAME));
    EXPECT_EQ(read_file(home / "VANTOR" / "PRODUCT.MST"), "data");
    expect_cleared();
}

TEST_F(Install, LowerCaseIsShownAndStoredUpperCase) {
    headless_type("b");
    headless_then([] { EXPECT_EQ(headless_char(41, 5), 'B'); });
    headless_keys({KEY_UP});  // Up from the first field goes to the last
    headless_then([] {
        EXPECT_EQ(headless_attr(41, 5), 0x1F);  // a field that is done
        EXPECT_EQ(headless_attr(41, 6), 0x70);
        EXPECT_EQ(headless_row(6, 41, 11), "C:\\VANTOR  ");
    });
    // Ctrl-Y empties the field, so the new path does not mix with the default.
    headless_keys({KEY_CTRL_Y});
    headless_type("c:\\shop");
    headless_then([] { EXPECT_EQ(headless_row(6, 41, 11), "C:\\SHOP    "); });
    headless_keys({KEY_F10});
    headless_type("f");
    // The b typed above makes B: the source drive, so B: has to name the distribution folder
    // before run() sets up the drives.
    setenv("VANTOR_DRIVE_B", disk.c_str(), 1);
    dos_drives_init("/nonexistent");
    EXPECT_EQ(run(), 0);
    expect_all_copied(home / "SHOP");
    // Linux tells the two names apart, so a directory made from the path as typed would show up
    // here.
    EXPECT_FALSE(fs::exists(home / "shop"));
}

TEST_F(Install, FinishOrEscLeavesDemosetUncopied) {
    const std::vector<std::vector<int>> answers = {{'f'}, {'F'}, {KEY_ESC}, {KEY_DOWN, KEY_ENTER}};
    for (const std::vector<int>& answer : answers) {
        // Each answer gets a fresh target; files from the round before would otherwise satisfy the
        // copy check.
        fs::remove_all(home / "VANTOR");
        headless_keys({KEY_F10});
        for (int key : answer) headless_keys({key});
        EXPECT_EQ(run(), 0);
        expect_all_copied(home / "VANTOR");
        EXPECT_FALSE(fs::exists(home / "VANTOR" / DEMOSET_NAME)) << answer[0];
        EXPECT_FALSE(fs::exists(home / "VANTOR" / "UNPACKED.TXT")) << answer[0];
    }
}

TEST_F(Install, UnpackRunsDemosetInTheTargetAndDeletesIt) {
    // The list has two lines and wraps: Up from the first goes to the second, and Up again returns
    // to the first, so the last answer unpacks too.
    const std::vector<std::vector<int>> answers = {{'u'}, {KEY_ENTER}, {KEY_UP, KEY_UP, KEY_ENTER}};
    for (const std::vector<int>& answer : answers) {
        fs::remove_all(home / "VANTOR");
        headless_keys({KEY_F10});
        for (int key : answer) headless_keys({key});
        EXPECT_EQ(run(), 0);
        expect_all_copied(home / "VANTOR");
        // Run in the target, with an empty command line.
        EXPECT_EQ(read_file(home / "VANTOR" / "UNPACKED.TXT"),
                  (home / "VANTOR").string() + "\n0\n");
        EXPECT_FALSE(fs::exists(home / "VANTOR" / DEMOSET_NAME));
        EXPECT_TRUE(fs::exists(disk / DEMOSET_NAME));  // the disk keeps its own
    }
}

// Of the 14 characters typed, the field keeps the first 11, C:\ABCDEFGH, and refuses IJK. The row
// is read 13 wide to show that nothing spills past the field.
TEST_F(Install, PathFieldTakesElevenCharacters) {
    headless_keys({KEY_ENTER, KEY_CTRL_Y});
    headless_type("C:\\ABCDEFGHIJK");
    headless_then([] { EXPECT_EQ(headless_row(6, 41, 13), "C:\\ABCDEFGH  "); });
    headless_keys({KEY_INSERT, KEY_HOME});  // inserting into a full field is refused too
    headless_type("X");
    headless_keys({KEY_INSERT, KEY_F10});
    headless_type("f");
    EXPECT_EQ(run(), 0);
    // Had the X been let in at the front, the path would no longer name this directory.
    expect_all_copied(home / "ABCDEFGH");
}

TEST_F(Install, MissingDistributionFileIsSkipped) {
    fs::remove(disk / "VANAUX.COM");
    fs::remove(disk / "BTRIEVE.EXE");
    headless_keys({KEY_F10});
    headless_type("u");
    EXPECT_EQ(run(), 0);
    // The remaining files are named one by one, since expect_all_copied would ask for the removed
    // ones as well.
    for (const char* name : {"VANTOR.EXE", "VANMAIN.EXE", "VANTOR.DOC"})
        EXPECT_EQ(read_file(home / "VANTOR" / name), read_file(disk / name)) << name;
    EXPECT_FALSE(fs::exists(home / "VANTOR" / "VANAUX.COM"));
    EXPECT_FALSE(fs::exists(home / "VANTOR" / "BTRIEVE.EXE"));
    EXPECT_TRUE(fs::exists(home / "VANTOR" / "UNPACKED.TXT"));
}

// Q: has no directory, so there is no target to change to. Unpacking runs a program in the target
// and then deletes it there; the checks make sure that neither step fell on the distribution
// folder instead.
TEST_F(Install, DriveThatIsNotThereCopiesNothingAndDeletesNothing) {
    headless_keys({KEY_DOWN, KEY_CTRL_Y});
    headless_type("Q:\\VANTOR");
    headless_keys({KEY_F10});
    headless_type("u");
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(fs::exists(disk / DEMOSET_NAME));
    EXPECT_FALSE(fs::exists(disk / "UNPACKED.TXT"));
    EXPECT_FALSE(fs::exists(disk / "VANTOR"));
    expect_cleared();
}

TEST_F(Install, FieldEditingKeys) {
    struct Case {
        std::vector<int> keys;
        const char* shown;
    };
    // Each row starts from the default C:\VANTOR. Typing overwrites until Insert is pressed: three
    // Rights from Home reach the V, where w gives WANTOR but, after Insert, x gives XVANTOR.
    // Ctrl-G deletes like Del, and Left at the start of the field stays there.
    const std::vector<Case> cases = {
        {{KEY_END, 'X'}, "C:\\VANTORX "},
        {{KEY_HOME, KEY_DEL, KEY_CTRL_G}, "\\VANTOR    "},
        {{KEY_END, KEY_BACKSPACE, KEY_BACKSPACE}, "C:\\VANT    "},
        {{KEY_HOME, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, 'w'}, "C:\\WANTOR  "},
        {{KEY_INSERT, KEY_HOME, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, 'x', KEY_INSERT}, "C:\\XVANTOR "},
        {{KEY_HOME, KEY_LEFT, 'd'}, "D:\\VANTOR  "},
    };
    for (const Case& c : cases) {
        headless_keys({KEY_DOWN});
        for (int key : c.keys) headless_keys({key});
        std::string shown = c.shown;
        headless_then([shown] { EXPECT_EQ(headless_row(6, 41, 11), shown); });
        // ESC leaves without installing, so the rows need no clean-up between them.
        headless_keys({KEY_ESC});
        run();
    }
}

// EXPECT_EXIT runs each block in a child process, because a fault ends the whole program, and
// matches the pattern against its stderr. The exit code is 0 even for a fault, so the text alone
// tells which one it was. Parm repeats the number passed in.
TEST(InstallStack, FaultEndsTheProgramWithItsNumbers) {
    EXPECT_EXIT(
        {
            headless_start();
            vid_restore(0);
        },
        ::testing::ExitedWithCode(0), "Err=1 Parm=0\\. Program aborted\\.");
    // A save followed by its own drop passes; only the 3, which no save returned, ends the
    // program.
    EXPECT_EXIT(
        {
            headless_start();
            vid_stack_init(1);
            vid_drop(vid_save());
            vid_drop(3);
        },
        ::testing::ExitedWithCode(0), "Err=2 Parm=3\\. Program aborted\\.");
}
