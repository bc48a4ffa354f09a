// Number pictures, exit keys and picture checks.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless.h"
#include "records/field_editor.h"
#include "shell/keyboard.h"
#include "shell/screen.h"

namespace {

struct NumberCase {
    int width;
    int decimals;
    const char* picture;
    const char* value;
    const char* shows;
};

const NumberCase NUMBER_CASES[] = {
    {13, 2, "99,999,999.99", "1234.5", "     1,234.50"},
    {13, 2, "99,999,999.99", "12345678.9", "12,345,678.90"},
    {13, 2, "99,999,999.99", "234.5", "       234.50"},   // no lone comma before the digits
    {13, 2, "99,999,999.99", "-234.5", "      -234.50"},  // the sign takes the comma's place
    {13, 2, "99,999,999.99", "-1234.5", "    -1,234.50"},
    {13, 2, "99,999,999.99", "", "         0.00"},           // an empty text reads as 0
    {13, 2, "99,999,999.99", "0.005", "         0.01"},      // rounded by the printing
    {13, 2, "99,999,999.99", "123456789", "*************"},  // too wide: never past the width
    {14, 2, "$99,999,999.99", "12.5", "        $12.50"},
    {14, 2, "$99,999,999.99", "12345678.9", "$12,345,678.90"},
    {14, 2, "$99,999,999.99", "123456789", "**************"},
    {-1, 2, "$99,999,999.99", "12.5", "$        12.50"},  // width -1: "$" on the first position
    {18, 2, "$99,999,999,999.99", "1234567.891", "     $1,234,567.89"},
    {5, 2, nullptr, "7", " 7.00"},                       // no picture: "99.99"
    {5, 2, nullptr, "99.999", "*****"},                  // 100.00 does not fit
    {6, 0, nullptr, "42.7", "    43"},                   // no decimals: "999999"
    {4, 0, "999.", "12", " 12."},                        // a picture ending in "." keeps the point
    {6, 2, "999.99", "abc", "  0.00"},                   // text that is no number reads as 0
    {13, 2, "99,999,999.99", "-0.00", "         0.00"},  // no sign on a zero
    {13, 2, "99,999,999.99", "-0.0000001", "         0.00"},  // nor on one rounded to zero
    {14, 2, "$99,999,999.99", "-0.004", "         $0.00"},
};

TEST(FormatNumber, PicturesTable) {
    for (const NumberCase& c : NUMBER_CASES) {
        std::string shown = format_number(c.width, c.decimals, c.picture, c.value);
        EXPECT_EQ(shown, c.shows) << "picture " << (c.picture ? c.picture : "(none)")
                                  << ", value \"" << c.value << "\"";
    }
}

TEST(FormatNumber, OverflowIsExactlyThePictureWide) {
    std::string shown = format_number(13, 2, "99,999,999.99", "-99999999");
    EXPECT_EQ(shown, std::string(13, '*'));
    shown = format_number(9, 2, "99,999.99", "1e300");
    EXPECT_EQ(shown, std::string(9, '*'));
}

TEST(FieldKeys, ExitKeys) {
    const int exits[] = {KEY_ENTER, KEY_ESC,       KEY_UP,       KEY_DOWN,      KEY_PGUP,
                         KEY_PGDN,  KEY_CTRL_HOME, KEY_CTRL_END, KEY_CTRL_PGUP, KEY_CTRL_PGDN,
                         KEY_F2,    KEY_F9,        KEY_F10};
    for (int k : exits) EXPECT_TRUE(is_exit_key(k)) << std::hex << k;
    const int others[] = {KEY_F1,  KEY_LEFT, KEY_RIGHT,     KEY_HOME,  KEY_END,
                          KEY_DEL, 'a',      KEY_BACKSPACE, KEY_ALT_M, KEY_CTRL_Y};
    for (int k : others) EXPECT_FALSE(is_exit_key(k)) << std::hex << k;
    confirm_key = KEY_ALT_P;
    EXPECT_TRUE(is_exit_key(KEY_ALT_P));
}

TEST(CheckPicture, BlanksAndLiteralsPass) {
    headless_start();
    screen_init();
    EXPECT_EQ(check_picture("!!!-999", "AB -1 3"), 1);
    EXPECT_EQ(check_picture("AA99", "    "), 1);
    EXPECT_EQ(check_picture("XX/!!", "#$x?a"), 1);  // literals are not checked
    EXPECT_EQ(headless_bells(), 0);
}

TEST(CheckPicture, MisfitShowsTheMessage) {
    headless_start();
    screen_init();
    std::string shown;
    headless_then([&] { shown = headless_screen(); });
    headless_keys({KEY_ENTER});
    EXPECT_EQ(check_picture("AA99", "A1 2"), 0);  // a digit on a letter position
    EXPECT_NE(shown.find("Invalid data format."), std::string::npos) << shown;
    EXPECT_NE(shown.find("Error Message"), std::string::npos);
    headless_then([&] { shown = headless_screen(); });
    headless_keys({KEY_ENTER});
    EXPECT_EQ(check_picture("99", "1x"), 0);
    EXPECT_NE(shown.find("Invalid data format."), std::string::npos);
}

}  // namespace
