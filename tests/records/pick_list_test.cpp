// Pick list scenarios on TEST.DAT: filling, the keys of its table, the
// empty file, moving the window; remember_position and check_duplicate_key.
#include "record_screen_fixture.h"

using namespace rs_test;

namespace {

FieldDesc p_code{FT_TEXT, 0, 0, 0, 8, 8, nullptr, rec.code};
FieldDesc p_name{FT_TEXT, 0, 0, 0, 10, 10, nullptr, rec.name};
FieldDesc* p_columns[] = {&p_code, &p_name, nullptr};
const char* const p_headings[] = {"Code", "Name"};
PickDesc pick = {10, 4, 4, TR_LEN, p_headings, &test_file, p_columns};

// Opens TEST.DAT on the screen's DbFile, as the module owning it would.
struct Open {
    Open() {
        std::strcpy(key_buf, "TEST.DAT");
        EXPECT_EQ(db_call(B_OPEN, &test_file), 0);
    }
    ~Open() { db_call(B_CLOSE, &test_file); }
};

void records(int n) {
    for (int i = 0; i < n; ++i) {
        char code[16], name[16];
        std::snprintf(code, sizeof code, "C%03d", i + 1);
        std::snprintf(name, sizeof name, "Name %d", i + 1);
        put(code, name, "1");
    }
}

// Line i of the list: the code as shown, two cells in.
std::string line(int i) { return headless_row(pick.row + 3 + i, pick.col + 2, 4); }
std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (int i = 0; i < pick.rows; ++i) out.push_back(line(i));
    return out;
}
// The highlighted line, by its attribute.
int current_line() {
    for (int i = 0; i < pick.rows; ++i)
        if (headless_attr(pick.col + 2, pick.row + 3 + i) == 0x79) return i;
    return -1;
}

void expect_lines(std::vector<std::string> want, int cursor) {
    headless_then([want, cursor] {
        EXPECT_EQ(lines(), want) << headless_screen();
        EXPECT_EQ(current_line(), cursor);
    });
}

}  // namespace

TEST(PickList, WindowLayout) {
    start();
    records(2);
    Open open;
    headless_then([] {
        // Columns of 9 (Code) and 11 (Name) cells from two cells in: 23 wide, 8 high.
        std::string rule;
        for (int i = 0; i < 21; ++i) rule += "\xE2\x94\x80";
        EXPECT_EQ(headless_row(4, 10, 23), "\xE2\x94\x8C" + rule + "\xE2\x94\x90");
        EXPECT_EQ(headless_row(5, 10, 23), "\xE2\x94\x82   Code      Name    \xE2\x94\x82");
        EXPECT_EQ(headless_row(6, 10, 23), "\xE2\x94\x9C" + rule + "\xE2\x94\xA4");
        EXPECT_EQ(headless_row(7, 10, 23), "\xE2\x94\x82 C001     Name 1     \xE2\x94\x82");
        EXPECT_EQ(headless_row(8, 10, 23), "\xE2\x94\x82 C002     Name 2     \xE2\x94\x82");
        EXPECT_EQ(headless_row(9, 10, 23), "\xE2\x94\x82                     \xE2\x94\x82");
        EXPECT_EQ(headless_row(11, 10, 1), "\xE2\x94\x94");
        EXPECT_EQ(headless_attr(11, 7), 0x79);  // the current line, all across
        EXPECT_EQ(headless_attr(31, 7), 0x79);
        EXPECT_EQ(headless_attr(11, 8), 0x5F);
        EXPECT_EQ(headless_attr(10, 4), 0x5F);
    });
    headless_keys({KEY_ESC});
    EXPECT_EQ(pick_list(&pick, ""), 0);
    EXPECT_EQ(headless_char(12, 7), 0xB0);  // the desktop is back
    EXPECT_EQ(headless_char(33, 8), 0xB0);
}

TEST(PickList, FewerRecordsThanLinesDownStopsAtTheLastFilledLine) {
    start();
    records(2);
    Open open;
    expect_lines({"C001", "C002", "    ", "    "}, 0);
    headless_keys({KEY_DOWN, KEY_DOWN, KEY_DOWN});
    expect_lines({"C001", "C002", "    ", "    "}, 1);
    headless_keys({KEY_END});
    expect_lines({"C001", "C002", "    ", "    "}, 1);
    headless_keys({KEY_HOME});
    expect_lines({"C001", "C002", "    ", "    "}, 0);
    headless_keys({KEY_END, KEY_ENTER});
    EXPECT_EQ(pick_list(&pick, ""), 1);
    EXPECT_STREQ(rec.code, "C002");
    // The file is positioned on the choice.
    rec_len = TR_LEN;
    ASSERT_EQ(db_call(B_GET_PREVIOUS, &test_file), 0);
    EXPECT_STREQ(rec.code, "C001");
}

TEST(PickList, StartTextPlacesTheFirstLine) {
    start();
    records(6);
    Open open;
    expect_lines({"C003", "C004", "C005", "C006"}, 0);
    headless_keys({KEY_ESC});
    EXPECT_EQ(pick_list(&pick, "C003"), 0);
    // A text beyond the last key lists from the first record.
    expect_lines({"C001", "C002", "C003", "C004"}, 0);
    headless_keys({KEY_ESC});
    EXPECT_EQ(pick_list(&pick, "ZZZ"), 0);
}

TEST(PickList, EmptyFileShowsBlankDatabaseFile) {
    start();
    Open open;
    expect_box("Blank database file.");
    EXPECT_EQ(pick_list(&pick, ""), 0);
    EXPECT_FALSE(on_screen("Code"));
}

TEST(PickList, ScrollingRecordByRecordAtTheEdges) {
    start();
    records(6);
    Open open;
    headless_keys({KEY_DOWN, KEY_DOWN, KEY_DOWN});
    expect_lines({"C001", "C002", "C003", "C004"}, 3);
    headless_keys({KEY_DOWN});  // C005 scrolls in at the bottom
    expect_lines({"C002", "C003", "C004", "C005"}, 3);
    headless_keys({KEY_DOWN, KEY_DOWN});  // C006, then nothing more
    expect_lines({"C003", "C004", "C005", "C006"}, 3);
    headless_keys({KEY_HOME, KEY_UP});  // C002 scrolls in at the top
    expect_lines({"C002", "C003", "C004", "C005"}, 0);
    headless_keys({KEY_UP, KEY_UP});  // C001, then nothing more
    expect_lines({"C001", "C002", "C003", "C004"}, 0);
    headless_keys({KEY_ESC});
    pick_list(&pick, "");
}

TEST(PickList, PagesAndEnds) {
    start();
    records(10);
    Open open;
    headless_keys({KEY_DOWN});
    headless_keys({KEY_PGDN});  // from the record after the last line
    expect_lines({"C005", "C006", "C007", "C008"}, 3);
    headless_keys({KEY_PGDN});
    expect_lines({"C009", "C010", "    ", "    "}, 1);
    headless_keys({KEY_PGDN});  // nothing follows
    expect_lines({"C009", "C010", "    ", "    "}, 1);
    headless_keys({KEY_PGUP});  // four back: C010 is no longer shown, so the top line
    expect_lines({"C005", "C006", "C007", "C008"}, 0);
    headless_keys({KEY_DOWN, KEY_PGUP});
    expect_lines({"C001", "C002", "C003", "C004"}, 0);
    headless_keys({KEY_PGUP});  // at the start of the file
    expect_lines({"C001", "C002", "C003", "C004"}, 0);
    headless_keys({KEY_CTRL_END});
    expect_lines({"C007", "C008", "C009", "C010"}, 3);
    headless_keys({KEY_CTRL_PGUP});
    expect_lines({"C001", "C002", "C003", "C004"}, 0);
    headless_keys({KEY_CTRL_PGDN});
    expect_lines({"C007", "C008", "C009", "C010"}, 3);
    headless_keys({KEY_UP, KEY_PGUP});
    expect_lines({"C003", "C004", "C005", "C006"}, 0);
    headless_keys({KEY_CTRL_HOME});
    expect_lines({"C001", "C002", "C003", "C004"}, 0);
    headless_keys({KEY_DOWN, KEY_DOWN, KEY_ENTER});
    EXPECT_EQ(pick_list(&pick, ""), 1);
    EXPECT_STREQ(rec.code, "C003");
}

TEST(PickList, PgUpKeepsTheCursorOnItsRecord) {
    start();
    records(6);
    Open open;
    expect_lines({"C003", "C004", "C005", "C006"}, 0);
    headless_keys({KEY_PGUP});  // two records back: C003 is still shown, on line 2
    expect_lines({"C001", "C002", "C003", "C004"}, 2);
    headless_keys({KEY_ENTER});
    EXPECT_EQ(pick_list(&pick, "C003"), 1);
    EXPECT_STREQ(rec.code, "C003");
}

TEST(PickList, FollowsTheFilesCurrentKey) {
    start();
    put("A001", "Zed", "1");
    put("B002", "Alpha", "2");
    put("C003", "Mid", "3");
    Open open;
    test_file.key_num = 1;
    expect_lines({"B002", "C003", "A001", "    "}, 0);
    headless_keys({KEY_ESC});
    pick_list(&pick, "");
}

TEST(PickList, MovesWithTheArrowsWhenScrollLockIsOn) {
    start();
    records(3);
    Open open;
    headless_keys({KEY_RIGHT});  // Left and Right always move the window
    headless_then([] {
        EXPECT_EQ(pick.col, 11);
        EXPECT_EQ(headless_row(7, 13, 4), "C001");
    });
    headless_then([] { kbd_flags |= KF_SCROLL; });
    headless_keys({KEY_DOWN});
    headless_then([] {
        EXPECT_EQ(pick.row, 5);
        EXPECT_EQ(current_line(), 0);
        kbd_flags &= ~KF_SCROLL;
    });
    headless_keys({KEY_DOWN, KEY_ENTER});
    EXPECT_EQ(pick_list(&pick, ""), 1);
    EXPECT_STREQ(rec.code, "C002");
    EXPECT_EQ(pick.col, 11);  // it reopens where it was left
    EXPECT_EQ(pick.row, 5);
}

TEST(PickList, DuplicateKeyReturnsToTheRememberedRecord) {
    start();
    records(3);
    Open open;
    rec_len = TR_LEN;
    ASSERT_EQ(db_call(B_GET_LAST, &test_file), 0);  // C003 is current
    ASSERT_EQ(remember_position(&test_file), 0);
    uint32_t c003 = remembered_position;
    EXPECT_NE(c003, 0u);

    // The record being edited: a new code typed over C003's.
    std::strcpy(rec.code, "C001");
    std::strcpy(rec.name, "Typed");
    test_file.key_num = 1;
    expect_box("Duplicate code");
    entered_backwards = 1;
    EXPECT_EQ(check_duplicate_key(&test_file, "C001", 0, TR_LEN, "Duplicate code"), 1);
    EXPECT_EQ(entered_backwards, 0);
    EXPECT_STREQ(rec.name, "Typed");  // the buffer is untouched
    EXPECT_EQ(test_file.key_num, 1);
    EXPECT_EQ(rec_len, TR_LEN);
    // The file is back on C003, although the check found C001.
    EXPECT_EQ(remember_position(&test_file), 0);
    EXPECT_EQ(remembered_position, c003);

    EXPECT_EQ(check_duplicate_key(&test_file, "C009", 0, TR_LEN, "Duplicate code"), 0);
    EXPECT_STREQ(rec.name, "Typed");
    EXPECT_EQ(test_file.key_num, 1);
}

TEST(PickList, RememberPositionWithoutCurrentRecord) {
    start();
    Open open;
    remembered_position = 7;
    EXPECT_NE(remember_position(&test_file), 0);
    EXPECT_EQ(remembered_position, 0u);
}

// From the top line with a whole page before it, PgUp shows that page and
// lands on its top line.
TEST(PickList, PgUpFromTheTopLineLandsOnTheNewTopLine) {
    start();
    records(10);
    Open open;
    expect_lines({"C005", "C006", "C007", "C008"}, 0);
    headless_keys({KEY_PGUP});
    expect_lines({"C001", "C002", "C003", "C004"}, 0);
    headless_keys({KEY_ENTER});
    EXPECT_EQ(pick_list(&pick, "C005"), 1);
    EXPECT_STREQ(rec.code, "C001");
}
