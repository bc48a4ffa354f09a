// Scenarios of the line editors on a small form with one field of each type.
#include "records/field_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/headless.h"
#include "platform/pc.h"
#include "records/form_editor.h"
#include "shell/keyboard.h"
#include "shell/screen.h"

namespace {

struct Record {
    char name[41];    // free text, 40 characters in 20 cells
    char code[8];     // picture "!!!-999"
    char qty[14];     // number, 13 wide, "99,999,999.99"
    char price[15];   // number, 14 wide, "$99,999,999.99"
    char flag;        // character
    char ok;          // logical
    char date[9];     // stored yy/mm/dd
    char time[9];     // hh:mm:ss
    uint8_t memo[4];  // memo link
    char kind;        // choice
};

Record rec;

const char* const KINDS[] = {"Purchase", "Sales", "Adjustment", nullptr};

FieldDesc f_name{FT_TEXT, 1, 10, 3, 40, 20, nullptr, rec.name};
FieldDesc f_code{FT_TEXT, 1, 10, 4, 7, 7, "!!!-999", rec.code};
FieldDesc f_qty{FT_NUMBER, 1, 10, 5, 13, 2, "99,999,999.99", rec.qty};
FieldDesc f_price{FT_NUMBER, 1, 10, 6, 14, 2, "$99,999,999.99", rec.price};
FieldDesc f_flag{FT_CHAR, 1, 10, 7, 1, 1, nullptr, &rec.flag};
FieldDesc f_ok{FT_LOGICAL, 1, 10, 8, 1, 1, nullptr, &rec.ok};
FieldDesc f_date{FT_DATE, 1, 10, 9, 8, 8, nullptr, rec.date};
FieldDesc f_time{FT_TIME, 1, 10, 10, 8, 8, nullptr, rec.time};
FieldDesc f_memo{FT_MEMO, 1, 10, 11, 4, 4, nullptr, rec.memo};
FieldDesc f_kind{FT_CHOICE, 1, 10, 12, 1, 10, KINDS, &rec.kind};

FieldDesc* const FORM[] = {&f_name, &f_code, &f_qty,  &f_price, &f_flag, &f_ok,
                           &f_date, &f_time, &f_memo, &f_kind,  nullptr};

void start() {
    headless_start();
    screen_init();
    fill_rect(0, 0, 80, 25, 0x17);
    memset(&rec, 0, sizeof rec);
    strcpy(rec.name, "Widget");
    strcpy(rec.code, "ABC-123");
    strcpy(rec.qty, "12.5");
    strcpy(rec.price, "1234.5");
    rec.flag = 'X';
    rec.ok = 1;
    strcpy(rec.date, "93/01/05");
    strcpy(rec.time, "10:30:00");
    rec.kind = 1;
}

std::string cells(const FieldDesc& f, int n) { return headless_row(f.row, f.col, n); }

TEST(FieldEditor, ShowsEveryType) {
    start();
    show_fields(FORM);
    EXPECT_EQ(cells(f_name, 21), "Widget               ");
    EXPECT_EQ(cells(f_code, 7), "ABC-123");
    EXPECT_EQ(cells(f_qty, 13), "        12.50");
    EXPECT_EQ(cells(f_price, 14), "     $1,234.50");
    EXPECT_EQ(cells(f_flag, 1), "X");
    EXPECT_EQ(cells(f_ok, 1), "T");
    EXPECT_EQ(cells(f_date, 8), "01/05/93");
    EXPECT_EQ(cells(f_time, 8), "10:30:00");
    EXPECT_EQ(cells(f_memo, 4), "memo");
    EXPECT_EQ(cells(f_kind, 10), "Sales     ");
    EXPECT_EQ(headless_attr(f_name.col, f_name.row), 0x1F);
    EXPECT_EQ(headless_attr(f_name.col + 20, f_name.row), 0x17);  // nothing past the cells
}

TEST(FieldEditor, ClearGivesEachTypeItsEmptyValue) {
    start();
    clear_fields(FORM);
    EXPECT_STREQ(rec.name, "");
    EXPECT_STREQ(rec.code, "   -   ");
    EXPECT_STREQ(rec.qty, "");
    EXPECT_EQ(rec.flag, ' ');
    EXPECT_EQ(rec.ok, 0);
    EXPECT_STREQ(rec.date, "26/12/20");  // today, stored form
    EXPECT_STREQ(rec.time, "10:30:00");
    EXPECT_EQ(rec.kind, 0);
    show_fields(FORM);
    EXPECT_EQ(cells(f_qty, 13), "         0.00");  // an empty number is 0 and shows so
    EXPECT_EQ(cells(f_price, 14), "         $0.00");
}

// Backspace on the first position of a field: the cursor goes back into the
// previous field and that field loses its last character.
TEST(FieldEditor, BackspaceAtFirstPositionDeletesInPreviousField) {
    start();
    strcpy(rec.name, "ABC");
    FieldDesc* form[] = {&f_name, &f_code, nullptr};
    headless_keys({KEY_ENTER, KEY_BACKSPACE});
    headless_then([] { EXPECT_EQ(cells(f_name, 4), "AB  "); });
    headless_keys({KEY_F10});
    EXPECT_EQ(edit_form(form, nullptr), KEY_F10);
    EXPECT_STREQ(rec.name, "AB");
    EXPECT_STREQ(rec.code, "ABC-123");
}

TEST(FieldEditor, BackspaceIntoPictureFieldDeletesItsLastCharacter) {
    start();
    FieldDesc* form[] = {&f_code, &f_qty, nullptr};
    headless_keys({KEY_ENTER, KEY_BACKSPACE, KEY_F10});
    EXPECT_EQ(edit_form(form, nullptr), KEY_F10);
    EXPECT_STREQ(rec.code, "ABC-12 ");
    EXPECT_STREQ(rec.qty, "12.5");
}

TEST(FieldEditor, TypingIntoTheLastPositionMovesOn) {
    start();
    FieldDesc* form[] = {&f_code, &f_flag, nullptr};
    headless_type("xyz789");  // the picture upper-cases and skips the "-"
    headless_type("Q");       // already in the next field
    EXPECT_EQ(edit_form(form, nullptr), KEY_RIGHT);
    EXPECT_STREQ(rec.code, "XYZ-789");
    EXPECT_EQ(rec.flag, 'Q');
}

TEST(FieldEditor, PictureRefusesMisfitsAndKeepsLiterals) {
    start();
    headless_type("1a");       // "!" takes any character, upper-cased
    headless_keys({KEY_END});  // after the last non-blank: the last position here
    headless_type("x");        // not a digit: refused
    headless_keys({KEY_ENTER});
    EXPECT_EQ(edit_field(&f_code), KEY_ENTER);
    EXPECT_STREQ(rec.code, "1AC-123");
    EXPECT_EQ(headless_bells(), 1);
}

TEST(FieldEditor, BlankDateCannotBeLeftButWithEsc) {
    start();
    rec.date[0] = '\0';
    std::string box;
    headless_keys({KEY_ENTER});  // a blank date
    headless_then([&] { box = headless_screen(); });
    headless_keys({KEY_ENTER});  // dismisses "Invalid date"
    headless_then([] { EXPECT_EQ(cells(f_date, 8), "  /  /  "); });
    headless_keys({KEY_DOWN});  // still refused
    headless_keys({KEY_ENTER});
    headless_keys({KEY_ESC});
    EXPECT_EQ(edit_field(&f_date), KEY_ESC);
    EXPECT_NE(box.find("Invalid date"), std::string::npos) << box;
    EXPECT_EQ(rec.date[0], '\0');
}

TEST(FieldEditor, DateWithBlanksForMissingDigitsIsStored) {
    start();
    headless_keys({KEY_CTRL_Y});
    headless_type("1 5 93");  // shown 1 /5 /93; the last digit leaves the field
    EXPECT_EQ(edit_field(&f_date), KEY_RIGHT);
    EXPECT_STREQ(rec.date, "93/01/05");
    EXPECT_EQ(cells(f_date, 8), "01/05/93");
    EXPECT_EQ(field_changed, 0);  // the same date as before
}

TEST(FieldEditor, InvalidDateAndTimeAreRefused) {
    start();
    std::string box;
    headless_type("022993");  // over mm/dd/yy; the last digit tries to leave: refused
    headless_then([&] { box = headless_screen(); });
    headless_keys({KEY_ENTER});
    headless_keys({KEY_HOME});
    headless_type("022893");
    EXPECT_EQ(edit_field(&f_date), KEY_RIGHT);
    EXPECT_NE(box.find("Invalid date"), std::string::npos);
    EXPECT_STREQ(rec.date, "93/02/28");

    headless_type("25");
    headless_keys({KEY_ENTER});
    headless_then([&] { box = headless_screen(); });
    headless_keys({KEY_ENTER});  // dismisses "Invalid time"
    headless_keys({KEY_HOME});
    headless_type("7 ");  // "7 :30:00" -> 07:30:00
    headless_keys({KEY_ENTER});
    EXPECT_EQ(edit_field(&f_time), KEY_ENTER);
    EXPECT_NE(box.find("Invalid time"), std::string::npos);
    EXPECT_STREQ(rec.time, "07:30:00");
}

// Esc leaves every kind of value exactly as it was, byte for byte.
TEST(FieldEditor, EscRestoresEveryType) {
    start();
    Record before = rec;
    struct {
        FieldDesc* f;
        const char* keys;
    } cases[] = {
        {&f_name, "zzz"}, {&f_code, "QQ"}, {&f_qty, "987"}, {&f_price, "55"},
        {&f_ok, ""},      {&f_date, "11"}, {&f_time, "23"},
    };
    for (auto& c : cases) {
        headless_keys({KEY_CTRL_Y});
        headless_type(c.keys);
        headless_keys({KEY_ESC});
        EXPECT_EQ(edit_field(c.f), KEY_ESC);
    }
    headless_keys({KEY_DEL, KEY_ESC});  // Del blanks a character
    EXPECT_EQ(edit_field(&f_flag), KEY_ESC);
    headless_keys({KEY_DOWN, KEY_ESC});  // Esc in the list of choices
    EXPECT_EQ(edit_field(&f_kind), KEY_ESC);
    EXPECT_EQ(memcmp(&before, &rec, sizeof rec), 0);
    EXPECT_EQ(field_changed, 0);
}

TEST(FieldEditor, NumberLeftWithoutTypingKeepsItsText) {
    start();
    headless_keys({KEY_DOWN});
    EXPECT_EQ(edit_field(&f_qty), KEY_DOWN);
    EXPECT_STREQ(rec.qty, "12.5");  // not rewritten as 12.50
    headless_keys({KEY_RIGHT, KEY_RIGHT, KEY_END, KEY_RIGHT});
    EXPECT_EQ(edit_field(&f_qty), KEY_RIGHT);
    EXPECT_STREQ(rec.qty, "12.5");
    EXPECT_EQ(field_changed, 0);
}

TEST(FieldEditor, NumberTyping) {
    start();
    // From the first digit position: typed digits, Enter drops the rest.
    headless_type("7");
    headless_then([] { EXPECT_EQ(cells(f_qty, 13), "7       12.50"); });
    headless_keys({KEY_ENTER});
    EXPECT_EQ(edit_field(&f_qty), KEY_ENTER);
    EXPECT_STREQ(rec.qty, "7");
    EXPECT_EQ(field_changed, 1);
    EXPECT_EQ(cells(f_qty, 13), "         7.00");
    EXPECT_EQ(headless_attr(f_qty.col, f_qty.row), 0x1F);

    // "." ends the integer part and puts the cursor on the decimals.
    headless_type("34.");
    headless_then([] { EXPECT_EQ(cells(f_qty, 13), "        34.00"); });
    headless_type("25");  // the last decimal leaves the field
    EXPECT_EQ(edit_field(&f_qty), KEY_RIGHT);
    EXPECT_STREQ(rec.qty, "34.25");

    // The "$" stays on the first position while edited; the cursor starts after it.
    headless_then([] {
        EXPECT_EQ(cells(f_price, 14), "$     1,234.50");
        EXPECT_EQ(headless_cursor_col(), f_price.col + 1);
    });
    headless_keys({KEY_CTRL_Y});
    headless_type("-8");
    headless_keys({KEY_ENTER});
    EXPECT_EQ(edit_field(&f_price), KEY_ENTER);
    EXPECT_STREQ(rec.price, "-8");
    EXPECT_EQ(cells(f_price, 14), "        $-8.00");
}

TEST(FieldEditor, LongTextScrollsInsideItsCells) {
    start();
    rec.name[0] = '\0';
    const std::string typed = "abcdefghijklmnopqrstuvwxy";  // 25 characters
    headless_type(typed);
    headless_then([&] {
        EXPECT_EQ(cells(f_name, 20), typed.substr(6) + " ");  // the cursor cell at the right edge
        EXPECT_EQ(headless_cursor_col(), f_name.col + 19);
        EXPECT_EQ(headless_attr(f_name.col + 20, f_name.row), 0x17);
    });
    headless_keys({KEY_HOME});
    headless_then([&] {
        EXPECT_EQ(cells(f_name, 20), typed.substr(0, 20));
        EXPECT_EQ(headless_cursor_col(), f_name.col);
    });
    headless_keys({KEY_END});
    headless_then([&] { EXPECT_EQ(headless_cursor_col(), f_name.col + 19); });
    headless_keys({KEY_ENTER});
    EXPECT_EQ(edit_field(&f_name), KEY_ENTER);
    EXPECT_EQ(std::string(rec.name), typed);
    EXPECT_EQ(cells(f_name, 21), typed.substr(0, 20) + " ");  // at rest: cut at its cells

    // Filled to its 40 characters, typing into the last position moves on.
    rec.name[0] = '\0';
    headless_type(std::string(40, 'k'));
    EXPECT_EQ(edit_field(&f_name), KEY_RIGHT);
    EXPECT_EQ(std::string(rec.name), std::string(40, 'k'));
}

TEST(FieldEditor, FreeTextKeys) {
    start();
    strcpy(rec.name, "Widget");
    headless_keys({KEY_RIGHT, KEY_DEL});  // "Wdget"
    kbd_flags |= KF_INSERT;
    headless_type("i");  // "Widget" again, inserted
    headless_keys({KEY_END});
    headless_type("s");                                                      // "Widgets"
    headless_keys({KEY_HOME, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_CTRL_Y});  // "Wid"
    headless_keys({KEY_ENTER});
    EXPECT_EQ(edit_field(&f_name), KEY_ENTER);
    EXPECT_STREQ(rec.name, "Wid");
    kbd_flags &= ~KF_INSERT;

    headless_type("ZZ");
    headless_keys({0x0C, KEY_ENTER});  // ^L: as on entry
    EXPECT_EQ(edit_field(&f_name), KEY_ENTER);
    EXPECT_STREQ(rec.name, "Wid");
    EXPECT_EQ(field_changed, 0);
}

TEST(FieldEditor, CharacterAndLogical) {
    start();
    headless_type("y");
    EXPECT_EQ(edit_field(&f_flag), KEY_RIGHT);
    EXPECT_EQ(rec.flag, 'y');
    rec.ok = 0;
    headless_type("y");
    EXPECT_EQ(edit_field(&f_ok), KEY_RIGHT);
    EXPECT_EQ(rec.ok, 1);
    EXPECT_EQ(cells(f_ok, 1), "T");
    headless_keys({KEY_DEL});  // blanked: stored as 0 on leaving
    headless_then([] { EXPECT_EQ(cells(f_ok, 1), " "); });
    headless_keys({KEY_ENTER});
    EXPECT_EQ(edit_field(&f_ok), KEY_ENTER);
    EXPECT_EQ(rec.ok, 0);
    headless_type("q");  // no meaning for a logical
    headless_keys({KEY_UP});
    EXPECT_EQ(edit_field(&f_ok), KEY_UP);
    EXPECT_EQ(headless_bells(), 1);
}

TEST(FieldEditor, ChoiceOpensCentredListOnCurrentIndex) {
    start();
    headless_then([] {
        // (76 - 10) / 2 = 33, (23 - 3) / 2 = 10; the current text highlighted
        EXPECT_EQ(headless_row(12, 34, 12), " Sales      ");
        EXPECT_EQ(headless_attr(35, 12), 0x0C);
        EXPECT_EQ(headless_attr(35, 11), 0x20);
    });
    headless_keys({KEY_DOWN, KEY_ENTER});
    EXPECT_EQ(edit_field(&f_kind), KEY_ENTER);
    EXPECT_EQ(rec.kind, 2);
    EXPECT_EQ(field_changed, 1);
    EXPECT_EQ(cells(f_kind, 10), "Adjustment");
}

TEST(FieldEditor, HelpWindowOpensAndCloses) {
    start();
    show_fields(FORM);
    std::string during;
    headless_then([&] { during = headless_screen(); });
    headless_keys({KEY_F1});
    headless_then([] {
        EXPECT_EQ(headless_row(6, 32, 13), "Help Messages");  // box at 10, 5: title 22 in
        EXPECT_EQ(headless_row(8, 12, 29), " \u2190     : Character left     \u2192");
        EXPECT_EQ(headless_row(18, 12, 30), " Alt-M : Memorandum         Al");
        EXPECT_EQ(headless_attr(12, 8), 0x40);
    });
    headless_keys({'x'});  // beeps
    headless_keys({KEY_ESC});
    headless_then([&] { EXPECT_EQ(headless_screen(), during); });
    headless_keys({KEY_ESC});
    EXPECT_EQ(edit_field(&f_time), KEY_ESC);
    EXPECT_EQ(headless_bells(), 1);
}

}  // namespace
