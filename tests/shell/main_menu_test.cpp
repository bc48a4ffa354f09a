// The whole program in the headless terminal: start-up, the main menu and
// its actions, shut-down.
#include <cstring>

#include "app/app.h"
#include "records/company.h"
#include "scenario.h"
#include "shell/keyboard.h"
#include "shell/screen.h"
#include "tests/support/screen_picture.h"

namespace {

class MainMenu : public ::testing::Test {
   protected:
    void SetUp() override {
        enter_temp_dir();
        headless_start();
        headless_keys({' '});  // past the About screen
    }
    // Ends the run through Esc and the verify box's hot letter.
    void finish() {
        headless_keys({KEY_ESC, 'x'});
        EXPECT_EQ(vantor_main(), 0);
        EXPECT_EQ(headless_pending(), 0);
    }
};

const std::string BAR_TEXT =
    "   \u2261    Database    Transaction    Process    Report    Setup    Quit" +
    std::string(11, ' ');
std::string repeat(const char* glyph, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += glyph;
    return s;
}

const std::string DESKTOP_ROW = repeat("\u2591", 80);

std::string pad(const std::string& s, int width) { return s + std::string(width - s.size(), ' '); }

void expect_database_open_at_inventory() {
    EXPECT_EQ(screen_picture(6, 1, 22, 8), R"(
┌──────────────────┐░░
│ Inventory        │░░
│ Group/Categories │░░
├──────────────────┤░░
│ Customer         │░░
│ Vendor/Supplier  │░░
└──────────────────┘░░
░░░░░░░░░░░░░░░░░░░░░░
)");
    // The highlight (h) light grey on black with its hot letter (r) red, the
    // other hot letters (R) red on cyan, the shadow (s) two columns right and
    // one row below, the desktop ( ) around it.
    EXPECT_EQ(attr_picture(
                  6, 1, 23, 8,
                  {{0x30, '.'}, {0x03, 'h'}, {0x04, 'r'}, {0x34, 'R'}, {0x07, 's'}, {0x70, ' '}}),
              R"(
....................   
.hrhhhhhhhhhhhhhhhh.ss 
..R.................ss 
....................ss 
..R.................ss 
..R.................ss 
....................ss 
  ssssssssssssssssssss 
)");
    EXPECT_EQ(headless_row(24, 0, 56), pad("Access to inventory file", 56));
    EXPECT_EQ(menu_state[0], 1);
    EXPECT_EQ(menu_state[1], 0);
}

}  // namespace

TEST_F(MainMenu, StartState) {
    headless_then([] {
        EXPECT_EQ(headless_row(0), BAR_TEXT);
        // Hot letters (R) red on cyan; the highlight: a blank and the D (r) red
        // on black, "atabase" and one blank (h) light grey on black.
        EXPECT_EQ(attr_picture(0, 0, 80, 1, {{0x30, '.'}, {0x34, 'R'}, {0x04, 'r'}, {0x03, 'h'}}),
                  R"(
...R...rrhhhhhhhh...R..............R..........R.........R........R..............
)");

        for (int row = 1; row <= 23; ++row) {
            EXPECT_EQ(headless_row(row), DESKTOP_ROW) << row;
            EXPECT_EQ(attr_row(row), attrs(0x70, 80)) << row;
        }
        EXPECT_EQ(headless_row(24), pad("Access to database information", 80));
        EXPECT_EQ(attr_row(24), attrs(0x30, 56) + attrs(0x34, 24));
        EXPECT_EQ(headless_cursor_row(), 25);  // hidden
    });
    finish();
    // Shut-down: a blank screen in 0x07 with the cursor at the top left.
    EXPECT_EQ(headless_char(40, 12), ' ');
    EXPECT_EQ(headless_attr(40, 12), 0x07);
    EXPECT_EQ(headless_attr(0, 0), 0x07);
    EXPECT_EQ(bios_cursor_col(), 0);
    EXPECT_EQ(bios_cursor_row(), 0);
    EXPECT_EQ(kbd_hook_get(), nullptr);  // the hook is gone again
}

TEST_F(MainMenu, EnterOpensDatabaseAtInventory) {
    headless_keys({KEY_ENTER});
    headless_then(expect_database_open_at_inventory);
    finish();
}

TEST_F(MainMenu, DownOpensDatabaseAtInventory) {
    headless_keys({KEY_DOWN});
    headless_then(expect_database_open_at_inventory);
    finish();
}

TEST(StartUp, AboutScreen) {
    enter_temp_dir();
    headless_start();
    headless_then([] {
        EXPECT_EQ(headless_row(13, 26, 32), "Release as of: December 20, 2026");
        EXPECT_NE(headless_row(12).find("Version " VANTOR_VERSION), std::string::npos);
        for (int row = 1; row <= 10; ++row)
            for (int col = 0; col < 80; ++col) {
                int ch = headless_char(col, row);
                ASSERT_TRUE(ch == 0xDB || ch == 0xB0 || ch == ' ') << col << "," << row;
            }
        EXPECT_EQ(headless_char(4, 1), 0xDB);  // the V's first stroke
        EXPECT_EQ(headless_attr(4, 1), 0x1F);
        EXPECT_EQ(headless_attr(79, 0), 0x10);
        EXPECT_NE(headless_screen().find("Press any key to continue"), std::string::npos);
        EXPECT_NE(headless_screen().find("Alt-C"), std::string::npos);
    });
    hotkey_register(KEY_F9, 1, [] { ADD_FAILURE() << "no hotkey runs on the About screen"; });
    headless_keys({KEY_F9});
    headless_then([] { EXPECT_EQ(headless_row(0).substr(0, 6), "   \u2261"); });
    headless_keys({KEY_ESC, 'x'});
    EXPECT_EQ(vantor_main(), 0);
    EXPECT_EQ(headless_pending(), 0);
}

TEST(StartUp, AlteredAboutTextIsNoticed) {
    EXPECT_EQ(about_text_intact(), 1);
    const char* lines[ABOUT_LINES];
    for (int i = 0; i < ABOUT_LINES; ++i) lines[i] = about_text[i];
    EXPECT_EQ(about_checksum(lines), about_checksum(about_text));
    std::string changed = about_text[12];
    changed[changed.find('V')] = 'W';
    lines[12] = changed.c_str();
    EXPECT_NE(about_checksum(lines), about_checksum(about_text));
    lines[12] = about_text[12];
    lines[24] = "x";
    EXPECT_NE(about_checksum(lines), about_checksum(about_text));
}

TEST_F(MainMenu, RightOnQuitWrapsToSystemAndItemsAreRemembered) {
    headless_keys({KEY_ENTER, KEY_DOWN});                    // Database at Group/Categories
    for (int i = 0; i < 5; ++i) headless_keys({KEY_RIGHT});  // to Quit
    headless_then([] {
        EXPECT_EQ(menu_state[0], 6);
        EXPECT_EQ(headless_row(2, 63, 15), "\u2502 Exit to DOS \u2502");
        EXPECT_EQ(headless_row(24, 0, 30), "Exit Vantor and return to DOS ");
        EXPECT_EQ(headless_row(1, 6, 20), DESKTOP_ROW.substr(0, 20 * 3));  // Database closed
    });
    headless_keys({KEY_RIGHT});
    headless_then([] {
        EXPECT_EQ(menu_state[0], 0);
        EXPECT_EQ(menu_state[1], 0);
        EXPECT_EQ(headless_row(2, 1, 12), "\u2502 About... \u2502");
        EXPECT_EQ(attr_row(2, 2, 10), "0304" + attrs(0x03, 8));
        EXPECT_EQ(attr_row(0, 2, 3), "040403");  // the bar highlight moved to the ≡
        EXPECT_EQ(attr_row(0, 64, 6), "3434" + attrs(0x30, 4));  // Quit no longer highlighted
        EXPECT_EQ(headless_row(2, 63, 15), DESKTOP_ROW.substr(0, 15 * 3));
        EXPECT_EQ(headless_row(24, 0, 42), "Display copyright and version information ");
    });
    headless_keys({KEY_RIGHT});
    headless_then([] {
        EXPECT_EQ(menu_state[1], 1);  // Database reopens at Group/Categories
        EXPECT_EQ(attr_row(3, 7, 2), "0304");
        EXPECT_EQ(attr_row(2, 7, 2), "3034");
    });
    headless_keys({KEY_LEFT, KEY_LEFT});  // and Left wraps the other way
    headless_then([] {
        EXPECT_EQ(menu_state[0], 6);
        EXPECT_EQ(headless_row(3, 63, 15), "\u2502 OS shell    \u2502");
    });
    finish();
}

TEST_F(MainMenu, HotLetterChoosesReportItemAtOnce) {
    headless_keys({'r'});
    headless_then([] {
        EXPECT_EQ(menu_state[0], 4);
        EXPECT_EQ(headless_char(56, 9), 'v');
        EXPECT_EQ(headless_attr(56, 9), 0x34);  // the v of valuation in red
        EXPECT_EQ(headless_attr(46, 9), 0x30);
        EXPECT_EQ(headless_attr(47, 8), 0x34);  // the h of Physical
        EXPECT_EQ(screen_picture(44, 1, 23, 15), R"(
┌─────────────────────┐
│ Inventory listing   │
│ Dead-stock listing  │
│ Reorder listing     │
│ Overstock listing   │
│ Price list          │
├─────────────────────┤
│ Physical inventory  │
│ Inventory valuation │
│ Yearly summary      │
├─────────────────────┤
│ Receiving           │
│ Sales/Distribution  │
│ Outstanding order   │
└─────────────────────┘
)");
    });
    // The action ran: the valuation finds no data files in this directory.
    auto ran = [] {
        EXPECT_NE(headless_screen().find("BTRIEVE error on status 12."), std::string::npos);
    };
    headless_keys({'v'});
    headless_then(ran);
    headless_keys({KEY_ENTER});
    static int bells;
    headless_then([] {
        EXPECT_EQ(menu_state[1], 6);
        EXPECT_EQ(attr_row(9, 45, 13), attrs(0x03, 11) + "04" + "03");
        EXPECT_EQ(headless_row(24, 0, 37), "Print out inventory valuation report ");
    });
    headless_keys({'V'});  // upper case too
    headless_then(ran);
    headless_keys({KEY_ENTER});
    headless_then([] { bells = headless_bells(); });
    headless_keys({'z'});  // z matches nothing and beeps
    headless_then([] {
        EXPECT_EQ(menu_state[1], 6);
        EXPECT_EQ(headless_bells(), bells + 1);
    });
    finish();
}

TEST_F(MainMenu, PullDownMovedWithScrollLockReopensThere) {
    headless_keys({KEY_ENTER, KEY_F12});  // F12 is Scroll Lock
    headless_then([] {
        EXPECT_TRUE(kbd_flags & KF_SCROLL);
        EXPECT_EQ(headless_row(24, 57, 22), "SCROLL                ");
        EXPECT_EQ(headless_attr(57, 24), 0x34);
    });
    headless_keys({KEY_UP});  // refused: row 1 is the top limit
    headless_keys({KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_DOWN, KEY_DOWN, KEY_F12});
    headless_then([] {
        EXPECT_FALSE(kbd_flags & KF_SCROLL);
        EXPECT_EQ(headless_row(24, 57, 6), "      ");
        EXPECT_EQ(headless_row(3, 9, 20).substr(0, 3), "\u250C");
        EXPECT_EQ(headless_row(4, 11, 9), "Inventory");
        EXPECT_EQ(headless_row(1, 6, 3), DESKTOP_ROW.substr(0, 9));
    });
    headless_keys({KEY_RIGHT});  // to Transaction: Database closes
    headless_then([] {
        EXPECT_EQ(menu_state[0], 2);
        EXPECT_EQ(headless_row(10, 9, 8), DESKTOP_ROW.substr(0, 8 * 3));
        EXPECT_EQ(headless_attr(9, 10), 0x70);
    });
    headless_keys({KEY_LEFT});
    headless_then([] {
        EXPECT_EQ(menu_state[0], 1);
        EXPECT_EQ(screen_picture(9, 3, 20, 7), R"(
┌──────────────────┐
│ Inventory        │
│ Group/Categories │
├──────────────────┤
│ Customer         │
│ Vendor/Supplier  │
└──────────────────┘
)");
        EXPECT_EQ(attr_row(10, 9, 22), "7070" + attrs(0x07, 20));  // the shadow under it
    });
    headless_keys({KEY_DOWN, KEY_DOWN});  // the items follow the moved rows
    headless_then([] {
        EXPECT_EQ(menu_state[1], 2);
        EXPECT_EQ(attr_row(7, 10, 2), "0304");
    });
    // A Shift+arrow moves too, with Scroll Lock on only while it is handled.
    headless_keys({KEY_LEFT | KEY_SHIFT_BIT});
    headless_then([] {
        EXPECT_EQ(headless_row(3, 8, 1), "\u250C");
        EXPECT_EQ(menu_state[1], 2);
    });
    finish();
}

TEST_F(MainMenu, EscAndExitToDosAskAndOnlyExitEnds) {
    headless_keys({KEY_ENTER, KEY_DOWN, KEY_DOWN});  // Database at Customer
    static std::string before;
    headless_then([] { before = snapshot(); });
    for (int answer : {int('c'), int('a'), int(KEY_ESC)}) {
        headless_keys({KEY_ESC});
        headless_then([] {
            EXPECT_NE(headless_row(11).find("Do you really want to exit Vantor?"),
                      std::string::npos);
            EXPECT_NE(headless_row(9).find("Verify"), std::string::npos);
            EXPECT_NE(headless_row(14).find("EXIT"), std::string::npos);
        });
        headless_keys({answer});
        headless_then([] {
            EXPECT_EQ(snapshot(), before);
            EXPECT_EQ(menu_state[1], 2);
        });
    }
    // The verify box's Tab moves to CONTINUE; Enter there stays too.
    headless_keys({KEY_ESC, KEY_TAB, KEY_ENTER});
    headless_then([] { EXPECT_EQ(snapshot(), before); });
    // Exit to DOS from the Quit pull-down asks the same question.
    headless_keys({KEY_LEFT, KEY_LEFT, 'e', 'a'});
    headless_then([] {
        EXPECT_EQ(menu_state[0], 6);
        EXPECT_EQ(menu_state[1], 0);
        EXPECT_EQ(headless_row(24, 0, 30), "Exit Vantor and return to DOS ");
    });
    headless_keys({KEY_ENTER, 'X'});
    EXPECT_EQ(vantor_main(), 0);
    EXPECT_EQ(headless_pending(), 0);
}

TEST_F(MainMenu, EscAtTheBarAsksToo) {
    headless_keys({KEY_ESC, KEY_ESC, KEY_RIGHT});
    headless_then([] { EXPECT_EQ(menu_state[0], 2); });
    finish();
}

TEST_F(MainMenu, InsertTogglesTheIndicatorAndNeverReachesTheMenu) {
    static int bells;
    headless_then([] { bells = headless_bells(); });
    headless_keys({KEY_INSERT});
    headless_then([] {
        EXPECT_EQ(headless_row(24, 57, 22), "                INSERT");
        EXPECT_EQ(headless_bells(), bells);  // the menu would beep at an unknown key
    });
    headless_keys({KEY_ENTER, KEY_INSERT});
    headless_then([] {
        EXPECT_EQ(headless_row(24, 57, 22), std::string(22, ' '));
        EXPECT_EQ(headless_bells(), bells);
        EXPECT_EQ(menu_state[1], 0);
    });
    // Inside a hotkey window the indicator changes with the keystroke as well.
    headless_keys({KEY_ALT_C, KEY_INSERT});
    headless_then([] { EXPECT_EQ(headless_row(24, 73, 6), "INSERT"); });
    headless_keys({KEY_ESC, KEY_INSERT});
    headless_then([] { EXPECT_EQ(headless_row(24, 73, 6), "      "); });
    finish();
}

TEST_F(MainMenu, CalculatorHotkeyOpensOverTheMenuAndLeavesItAsBefore) {
    headless_keys({KEY_ENTER});
    static std::string before;
    headless_then([] { before = snapshot(); });
    headless_keys({KEY_ALT_C});
    headless_then([] { EXPECT_NE(snapshot(), before); });
    headless_keys({KEY_ESC});
    headless_then([] { EXPECT_EQ(snapshot(), before); });
    finish();
}

TEST_F(MainMenu, OsShellLeavesTheScreenExactlyAsBefore) {
    headless_keys({'q', KEY_DOWN});
    static std::string before;
    headless_then([] {
        before = snapshot();
        EXPECT_EQ(headless_row(24, 0, 28), "Operating system (DOS) shell");
    });
    for (int result : {0, -1}) {  // -1: the interpreter could not be started
        static int runs;
        headless_then([result] {
            runs = headless_shell_runs();
            headless_shell_result(result);
        });
        headless_keys({KEY_ENTER});
        headless_then([] {
            EXPECT_EQ(headless_shell_runs(), runs + 1);
            EXPECT_EQ(snapshot(), before);
            EXPECT_EQ(headless_cursor_row(), 25);
        });
    }
    finish();
}

TEST_F(MainMenu, AboutItemShowsTheAboutTextAndRestores) {
    headless_keys({' '});  // the ≡ entry's hot key is a blank
    static std::string before;
    headless_then([] {
        EXPECT_EQ(menu_state[0], 0);
        before = snapshot();
    });
    headless_keys({KEY_ENTER});
    headless_then([] {
        EXPECT_EQ(headless_row(13, 26, 15), "Release as of: ");
        EXPECT_EQ(headless_attr(0, 0), 0x10);
        EXPECT_EQ(headless_attr(30, 13), 0x1F);
    });
    headless_keys({KEY_ALT_C});  // any key, read straight from the BIOS: no calculator
    headless_then([] { EXPECT_EQ(snapshot(), before); });
    finish();
}

// The master screens have scenarios of their own (tests/masters); the
// document screens are not part of the program yet and beep.
TEST_F(MainMenu, TransactionItemsLeaveTheMenuAsBefore) {
    headless_keys({KEY_RIGHT, KEY_ENTER});
    // Every item opens a screen now; the walk goes over them.
    for (int item = 0; item < 8; ++item) headless_keys({KEY_DOWN});
    headless_then([] { EXPECT_EQ(menu_state[1], 0); });  // Down wrapped
    headless_keys({KEY_END});
    headless_then([] {
        EXPECT_EQ(menu_state[1], 7);
        EXPECT_EQ(headless_row(24, 0, 46), "Enter a stock count and post the differences  ");
        // The three after a separator of their own.
        EXPECT_EQ(screen_picture(18, 1, 22, 12), R"(
┌────────────────────┐
│ Purchase order     │
│ Receiving report   │
├────────────────────┤
│ Order entries      │
│ Commercial invoice │
│ Shipment analysis  │
├────────────────────┤
│ Back to supplier   │
│ Customer return    │
│ Inventory count    │
└────────────────────┘
)");
    });
    headless_keys({KEY_UP, KEY_UP});
    headless_then([] {
        EXPECT_EQ(menu_state[1], 5);
        EXPECT_EQ(headless_row(24, 0, 24), "Return goods to a vendor");
    });
    headless_keys({KEY_HOME, KEY_UP});
    headless_then([] { EXPECT_EQ(menu_state[1], 7); });
    finish();
}

TEST_F(MainMenu, MenuHelpBoxAndOtherKeys) {
    static int bells;
    headless_then([] { bells = headless_bells(); });
    headless_keys({KEY_UP, KEY_F1});  // Up at the bar is ignored
    headless_then([] {
        EXPECT_EQ(headless_bells(), bells);
        EXPECT_EQ(screen_picture(12, 6, 54, 11), R"(
┌┬───────────────────────────────────────────────────┐
├┘                  Help Messages                    │
├────────────────────────────────────────────────────┤
│                                                    │
│ ○ Hit the highlight character of each keyword or   │
│   use arrow key <←↑→↓> to hightlight item and      │
│   hit <←┘/Enter> to select                         │
│ ○ Hit <Esc> to travel back one step from each menu │
│ ○ See bottom left corner for command explanation   │
│                                                    │
└────────────────────────────────────────────────────┘
)");
        EXPECT_EQ(headless_attr(14, 10), 0x40);
    });
    headless_keys({'a', KEY_F12, KEY_DOWN, KEY_RIGHT, KEY_F12});
    headless_then([] {
        EXPECT_EQ(headless_bells(), bells + 1);
        EXPECT_EQ(headless_row(8, 33, 13), "Help Messages");
    });
    headless_keys({KEY_ESC, KEY_F1});
    headless_then([] { EXPECT_EQ(headless_row(8, 33, 13), "Help Messages"); });  // reopens there
    headless_keys({KEY_ESC, KEY_F5});
    headless_then([] {
        EXPECT_EQ(headless_bells(), bells + 2);
        EXPECT_EQ(headless_row(12), DESKTOP_ROW);
    });
    finish();
}

namespace {
int previous_calls = 0;
void previous_hook() { ++previous_calls; }
}  // namespace

TEST_F(MainMenu, KeyboardHookShowsEveryIndicatorChainsAndIsRestored) {
    kbd_hook_set(previous_hook);
    headless_then([] {
        // The layer calls the hook whenever it changes the flags; Caps and
        // Num Lock come from the console, so set them here as it would.
        kbd_flags |= KF_CAPS | KF_NUM;
        kbd_hook();
        EXPECT_EQ(headless_row(24, 57, 22), "       CAPS NUM       ");
        EXPECT_EQ(attr_row(24, 57, 22), attrs(0x34, 22));
        kbd_flags = KF_SCROLL | KF_INSERT;
        kbd_hook();
        EXPECT_EQ(headless_row(24, 57, 22), "SCROLL          INSERT");
        kbd_flags = 0;
        kbd_hook();
        EXPECT_EQ(headless_row(24, 57, 22), std::string(22, ' '));
        EXPECT_EQ(previous_calls, 3);
    });
    headless_keys({KEY_INSERT});  // through the layer: the previous hook runs too
    headless_then([] {
        EXPECT_EQ(previous_calls, 4);
        EXPECT_EQ(headless_row(24, 73, 6), "INSERT");
    });
    finish();
    EXPECT_EQ(kbd_hook_get(), previous_hook);
}

TEST_F(MainMenu, SetupItemsReachTheirOperations) {
    headless_keys({'s', 'c'});  // Create database asks first
    headless_then([] {
        EXPECT_NE(headless_row(11).find("Do you want to continue?"), std::string::npos);
        EXPECT_NE(headless_row(9).find("Create Database Files"), std::string::npos);
    });
    headless_keys({'a'});
    headless_then([] {
        EXPECT_EQ(menu_state[0], 5);
        EXPECT_FALSE(data_file_exists("COMPANY.DAT"));
    });
    headless_keys({'c', 'c', 'c'});  // this time confirmed twice
    headless_then([] {
        EXPECT_TRUE(data_file_exists("COMPANY.DAT"));
        EXPECT_TRUE(data_file_exists("PRODUCT.MST"));
        EXPECT_EQ(headless_row(2, 56, 15), "Create database");  // back in the pull-down
        EXPECT_EQ(headless_row(24, 0, 32), "Create all system database files");
    });
    finish();
}

TEST_F(MainMenu, StartUpWithoutCompanyFileLeavesTheProfileCleared) {
    memset(&company, 0x55, sizeof company);
    headless_then([] {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&company);
        for (size_t i = 0; i < sizeof company; ++i) ASSERT_EQ(bytes[i], 0) << i;
        EXPECT_EQ(headless_row(24, 0, 30), "Access to database information");
    });
    finish();
}
