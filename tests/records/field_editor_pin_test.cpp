// The picture editor where a slip would not show otherwise: a single digit
// at the end of a date part, and Insert inside a run of a picture.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/headless.h"
#include "platform/pc.h"
#include "records/field_editor.h"
#include "shell/keyboard.h"
#include "shell/screen.h"

namespace {

char date[9];
char code[8];
FieldDesc f_date{FT_DATE, 1, 10, 9, 8, 8, nullptr, date};
FieldDesc f_code{FT_TEXT, 1, 10, 4, 7, 7, "!!!-999", code};

void start() {
    headless_start();
    screen_init();
    fill_rect(0, 0, 80, 25, 0x17);
    std::strcpy(date, "93/01/05");
    std::strcpy(code, "ABC-123");
}

}  // namespace

// Filled with zeros, a digit typed as the last of its part is its units
// digit, the year as much as the month and the day.
TEST(FieldEditorPin, SingleDigitBeforeThePartsEndIsItsUnits) {
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"0105", "09/01/05"},  // then "9 " for the year
        {"1 5 ", "09/01/05"},
    };
    for (const auto& c : cases) {
        start();
        headless_keys({KEY_CTRL_Y});
        headless_type(c.typed);
        headless_type("9 ");  // the last position leaves the field
        EXPECT_EQ(edit_field(&f_date), KEY_RIGHT) << c.typed;
        EXPECT_STREQ(date, c.stored) << c.typed;
        EXPECT_EQ(headless_row(9, 10, 8), "01/05/09") << c.typed;
    }
}

// Insert in a run drops the run's last character and keeps the literal.
TEST(FieldEditorPin, InsertInAPictureRunKeepsTheLiteralAfterIt) {
    start();
    kbd_flags |= KF_INSERT;
    headless_type("x");
    headless_keys({KEY_ENTER});
    EXPECT_EQ(edit_field(&f_code), KEY_ENTER);
    kbd_flags &= ~KF_INSERT;
    EXPECT_STREQ(code, "XAB-123");
}
