// The form editor: the walk over a field list, checks and the backwards flag.
#include "records/form_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "shell/keyboard.h"
#include "shell/screen.h"

namespace {

char a[11], b[11], c[11], shown[11], d[9];

FieldDesc f_a{FT_TEXT, 1, 5, 2, 10, 10, nullptr, a};
FieldDesc f_b{FT_TEXT, 1, 5, 3, 10, 10, nullptr, b};
FieldDesc f_shown{FT_TEXT, 0, 5, 4, 10, 10, nullptr, shown};
FieldDesc f_c{FT_TEXT, 1, 5, 5, 10, 10, nullptr, c};
FieldDesc f_d{FT_DATE, 1, 5, 6, 8, 8, nullptr, d};

FieldDesc* const FORM[] = {&f_a, &f_b, &f_shown, &f_c, nullptr};

void start() {
    headless_start();
    screen_init();
    strcpy(a, "alpha");
    strcpy(b, "beta");
    strcpy(shown, "shown");
    strcpy(c, "gamma");
    strcpy(d, "93/01/05");
    form_backwards = 0;
    entered_backwards = 0;
}

// Which field the cursor is in: the row of the cell in the edit attribute.
int editing_row() {
    for (int r = 2; r <= 6; ++r)
        if (headless_attr(5, r) == 0x4F) return r;
    return -1;
}

TEST(FormEditor, WalksForwardOverShownOnlyFields) {
    start();
    std::vector<int> rows;
    for (int i = 0; i < 3; ++i) {
        headless_then([&] { rows.push_back(editing_row()); });
        headless_keys({KEY_ENTER});
    }
    EXPECT_EQ(edit_form(FORM, nullptr), KEY_ENTER);  // ran off the end
    EXPECT_EQ(rows, (std::vector<int>{2, 3, 5}));
    EXPECT_EQ(form_backwards, 0);
    EXPECT_EQ(form_changed, 0);
}

TEST(FormEditor, KeysThatMoveAndKeysThatEnd) {
    start();
    std::vector<int> rows;
    const int keys[] = {KEY_CTRL_END, KEY_UP, KEY_CTRL_HOME, KEY_DOWN, KEY_F2};
    for (int k : keys) {
        headless_then([&] { rows.push_back(editing_row()); });
        headless_keys({k});
    }
    headless_then([&] { rows.push_back(editing_row()); });  // F2 stays on the field
    headless_keys({KEY_PGDN});
    EXPECT_EQ(edit_form(FORM, nullptr), KEY_PGDN);
    EXPECT_EQ(rows, (std::vector<int>{2, 5, 3, 2, 3, 3}));

    const int enders[] = {KEY_ESC, KEY_F10, KEY_PGUP, KEY_CTRL_PGUP, KEY_CTRL_PGDN};
    for (int k : enders) {
        headless_keys({k});
        EXPECT_EQ(edit_form(FORM, nullptr), k);
        EXPECT_EQ(form_backwards, 0);
    }
}

// Walked backwards past its first field the form returns Up with
// form_backwards set; the next form then starts on its last field.
TEST(FormEditor, BackwardsPastTheFirstFieldStartsTheNextFormAtItsEnd) {
    start();
    headless_keys({KEY_UP});
    EXPECT_EQ(edit_form(FORM, nullptr), KEY_UP);
    EXPECT_EQ(form_backwards, 1);
    int row = -1;
    headless_then([&] { row = editing_row(); });
    headless_keys({KEY_UP});
    headless_then([] { EXPECT_EQ(form_backwards, 0); });
    headless_keys({KEY_ESC});
    EXPECT_EQ(edit_form(FORM, nullptr), KEY_ESC);
    EXPECT_EQ(row, 5);

    headless_keys({KEY_LEFT});  // Left on the first position leaves backwards too
    EXPECT_EQ(edit_form(FORM, nullptr), KEY_LEFT);
    EXPECT_EQ(form_backwards, 1);
    EXPECT_EQ(entered_backwards, 1);
}

TEST(FormEditor, ChangedFlagFollowsTheFields) {
    start();
    headless_keys({KEY_ENTER});
    headless_type("B");
    headless_keys({KEY_F10});
    EXPECT_EQ(edit_form(FORM, nullptr), KEY_F10);
    EXPECT_STREQ(b, "Beta");
    EXPECT_EQ(form_changed, 1);
    headless_keys({KEY_ESC});
    EXPECT_EQ(edit_form(FORM, nullptr), KEY_ESC);
    EXPECT_EQ(form_changed, 0);
}

int check_calls = 0;
int check_index = -1;
std::string check_prev;

// Refuses "bad" in field 1 (putting the previous value back) and turns F2
// on field 0 into a jump to field 3.
bool check(void*, int* index, void* value, int* key) {
    ++check_calls;
    check_index = *index;
    check_prev = prev_value;
    if (*index == 1 && strcmp(static_cast<char*>(value), "bad") == 0) {
        prev_value_restore(FORM[1]);
        return 0;
    }
    if (*index == 0 && *key == KEY_F2) {
        *index = 3;
        *key = KEY_UP;  // the walk goes on from field 3, upwards
    }
    return 1;
}

// A refusal flushes the keyboard; keys meant for after it are typed once the
// user has seen the screen again, so the flush does not reach them.
void after_flush(std::vector<int> keys) {
    headless_pause();
    for (int k : keys) headless_keys({k});
}

TEST(FormEditor, CheckRefusesAndTheFieldIsEditedAgain) {
    start();
    check_calls = 0;
    headless_keys({KEY_ENTER, KEY_CTRL_Y});
    headless_type("bad");
    headless_keys({KEY_ENTER});
    headless_type("lost");  // type-ahead: discarded with the refusal
    after_flush({'z', KEY_ENTER, KEY_ESC});
    EXPECT_EQ(edit_form(FORM, check), KEY_ESC);
    EXPECT_STREQ(b, "zeta");  // edited again from "beta", which the check put back
    EXPECT_EQ(check_prev, "beta");
    EXPECT_EQ(check_calls, 3);  // field 0, "bad", "zeta"; Esc in field 3 is not checked
}

TEST(FormEditor, CheckMayMoveTheCursorAndChangeTheKey) {
    start();
    check_calls = 0;
    int row = -1;
    headless_keys({KEY_F2});
    headless_then([&] { row = editing_row(); });  // from field 3 by Up: field 2 is shown only -> 1
    headless_keys({KEY_ESC});
    EXPECT_EQ(edit_form(FORM, check), KEY_ESC);
    EXPECT_EQ(row, 3);
}

TEST(FormEditor, DateFieldInAForm) {
    start();
    FieldDesc* form[] = {&f_a, &f_d, nullptr};
    headless_keys({KEY_DOWN});
    headless_type("123199");
    EXPECT_EQ(edit_form(form, nullptr), KEY_RIGHT);
    EXPECT_STREQ(d, "99/12/31");
    EXPECT_EQ(headless_row(6, 5, 8), "12/31/99");
    EXPECT_EQ(form_changed, 1);
}

}  // namespace
