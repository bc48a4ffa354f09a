// The memo link field: Alt-M opens the memorandum of the link being edited.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/headless.h"
#include "records/catalogue.h"
#include "records/dbfile.h"
#include "records/form_editor.h"
#include "records/memo_file.h"
#include "shell/keyboard.h"
#include "shell/screen.h"
#include "tests/support/fixture.h"

namespace {

// Both field descriptors point into this one static object, so edits land here directly. The memo
// link is kept as four raw bytes.
struct Owner {
    char name[11];
    uint8_t memo[4];
} owner;

FieldDesc f_name{FT_TEXT, 1, 5, 3, 10, 10, nullptr, owner.name};
FieldDesc f_memo{FT_MEMO, 1, 5, 4, 4, 4, nullptr, owner.memo};
FieldDesc* const FORM[] = {&f_name, &f_memo, nullptr};

// The link starts at offset 11 of Owner, so it is copied out; reading it through a uint32_t
// pointer would be misaligned.
uint32_t link() {
    uint32_t v;
    memcpy(&v, owner.memo, 4);
    return v;
}

class MemoField : public ::testing::Test {
   protected:
    void SetUp() override {
        headless_start();
        screen_init();
        enter_temp_dir("memofield");
        ASSERT_EQ(create_file(&file_specs[FS_MEMO]), 0);
        ASSERT_EQ(db_call(B_OPEN, &memo_file), 0);
        // Zeroing makes link() return 0, the starting point against which the Alt-M tests judge
        // whether a link was written.
        memset(&owner, 0, sizeof owner);
        strcpy(owner.name, "Owner");
    }
    void TearDown() override { db_call(B_CLOSE, &memo_file); }
};

TEST_F(MemoField, ShowsMemoAndMovesOverItsFourLetters) {
    // Keys are queued before the edit runs. Three Rights take the cursor from column 5 to 8, the
    // last letter; the fourth has nowhere to go and ends the edit.
    headless_keys({KEY_RIGHT, KEY_RIGHT, KEY_RIGHT});
    headless_then([] { EXPECT_EQ(headless_cursor_col(), f_memo.col + 3); });
    headless_keys({KEY_RIGHT});
    EXPECT_EQ(edit_field(&f_memo), KEY_RIGHT);
    EXPECT_EQ(headless_row(4, 5, 4), "memo");
    headless_keys({'x', KEY_BACKSPACE});  // no typing; Backspace on "m" leaves left
    EXPECT_EQ(edit_field(&f_memo), KEY_LEFT);
    EXPECT_EQ(headless_bells(), 1);
    // Backspace left a Del queued behind the returned Left, meant for the field before.
    EXPECT_EQ(get_key(), KEY_DEL);
}

// Saved with F10, the memorandum writes its link and the whole form is
// confirmed.
TEST_F(MemoField, AltMSavedConfirmsTheForm) {
    // Enter steps from the name to the memo field, where Alt-M applies.
    headless_keys({KEY_ENTER, KEY_ALT_M});
    headless_then([] {
        std::string screen = headless_screen();
        EXPECT_NE(screen.find("Memorandum"), std::string::npos) << screen;
    });
    headless_type("Call back on Monday");
    headless_keys({KEY_F10});
    // The single F10 typed in the memorandum also comes back as the form's own result.
    EXPECT_EQ(edit_form(FORM, nullptr), KEY_F10);
    EXPECT_NE(link(), 0u);
    EXPECT_EQ(form_changed, 1);
    EXPECT_EQ(memo_read(owner.memo), 1);
    EXPECT_STREQ(memo_text.lines[0], "Call back on Monday");
}

TEST_F(MemoField, AltMLeftWithoutSavingStaysInTheField) {
    headless_keys({KEY_ALT_M, KEY_ESC});  // nothing typed: Esc leaves the memorandum at once
    // The edit attribute on the field's first cell shows that editing resumed after Esc.
    headless_then([] { EXPECT_EQ(headless_attr(f_memo.col, f_memo.row), 0x4F); });
    headless_keys({KEY_DOWN});
    EXPECT_EQ(edit_field(&f_memo), KEY_DOWN);
    EXPECT_EQ(link(), 0u);
    EXPECT_EQ(field_changed, 0);
}

}  // namespace
