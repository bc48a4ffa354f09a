// The whole program in the headless terminal: start-up, the main menu and
// its actions, shut-down.
#include <cstring>

#include "scenario.h"
#include "shell/app.h"
#include "shell/keyboard.h"
#include "shell/screen.h"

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
    "   \u2261    Database    Transaction    Process    Report    Setup    Quit" + std::string(11, ' ');
const std::string DESKTOP_ROW = [] {
    std::string s;
    for (int i = 0; i < 80; ++i) s += "\u2591";
    return s;
}();

std::string pad(const std::string& s, int width) { return s + std::string(width - s.size(), ' '); }

void expect_database_open_at_inventory() {
    EXPECT_EQ(headless_row(1, 6, 20), "\u250C" + [] { std::string s; for (int i = 0; i < 18; ++i) s += "\u2500"; return s; }() + "\u2510");
    EXPECT_EQ(headless_row(2, 6, 20), "\u2502 Inventory        \u2502");
    EXPECT_EQ(headless_row(3, 6, 20), "\u2502 Group/Categories \u2502");
    EXPECT_EQ(headless_row(4, 6, 1), "\u251C");  // separator before Customer
    EXPECT_EQ(headless_row(5, 6, 20), "\u2502 Customer         \u2502");
    EXPECT_EQ(headless_row(6, 6, 20), "\u2502 Vendor/Supplier  \u2502");
    EXPECT_EQ(attr_row(2, 6, 20), "30" "03" "04" + attrs(0x03, 16) + "30");
    EXPECT_EQ(attr_row(3, 7, 3), "303430");
    EXPECT_EQ(attr_row(8, 6, 22), "7070" + attrs(0x07, 20));  // bottom shadow
    EXPECT_EQ(attr_row(1, 26, 3), "707070");                 // plain corner
    EXPECT_EQ(attr_row(2, 26, 3), "070770");                 // right shadow
    EXPECT_EQ(headless_row(24, 0, 56), pad("Access to inventory file", 56));
    EXPECT_EQ(menu_state[0], 1);
    EXPECT_EQ(menu_state[1], 0);
}

}  // namespace

TEST_F(MainMenu, StartState) {
    headless_then([] {
        EXPECT_EQ(headless_row(0), BAR_TEXT);
        std::string want = attrs(0x30, 80);
        for (int col : {3, 20, 35, 46, 56, 65}) want.replace(col * 2, 2, "34");
        want.replace(7 * 2, 4, "0404");          // highlight: blank and D in red on black
        want.replace(9 * 2, 16, attrs(0x03, 8));  // "atabase" and one blank
        EXPECT_EQ(attr_row(0), want);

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
