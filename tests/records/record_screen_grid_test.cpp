// The record screen over a document with item rows: DOC.DAT, a fixed part
// (number, then a rate edited after the rows) and up to three rows stored
// in the record's variable part.
#include "record_screen_fixture.h"

using namespace rs_test;

namespace {

constexpr int DOC_FIXED = 13;
constexpr int DOC_ROW = 10;
constexpr int DOC_MAX = DOC_FIXED + 3 * DOC_ROW;

const FileSpec doc_spec = {DOC_FIXED, FS_PAGE_SIZE, 1, FS_VARIABLE, {{1, 7, KS_MOD}, {0, 0, 0}}};
const FileSpecEntry doc_entry = {&doc_spec, "DOC.DAT"};

uint8_t doc[DOC_MAX];
uint16_t doc_len;
char doc_key[KEY_BUF_SIZE];
DbFile doc_file = make_db_file(doc, &doc_len, doc_key);

FieldDesc d_no{FT_TEXT, 1, 20, 5, 6, 6, nullptr, doc};
FieldDesc d_rate{FT_TEXT, 1, 20, 18, 5, 5, nullptr, doc + 7};
FieldDesc* d_fields[] = {&d_no, &d_rate, nullptr};

FieldDesc g_item{FT_TEXT, 1, 0, 0, 9, 9, nullptr, doc + DOC_FIXED};
FieldDesc* g_columns[] = {&g_item, nullptr};
const char* const g_header[] = {"+----------+", "|   Item   |", "+----------+", nullptr};
const char* const g_footer[] = {"+----------+", nullptr};
const int16_t g_widths[] = {11};
GridDesc grid = {2,        8, 12, 7, g_header, "|          |", g_footer,
                 g_widths, 1, 3,  0, DOC_ROW,  nullptr,        g_columns};
GridLink link = {DOC_FIXED, &grid};

const char* const d_key_items[] = {"Number", nullptr};
PopupList d_key_names = {52, 2, 14, 3, d_key_items, all_on};
FieldDesc* d_key0[] = {&d_no, nullptr};
FieldDesc** d_key_fields[] = {d_key0};
KeyChoice d_keys = {&d_key_names, d_key_fields};

std::vector<std::pair<int, int>> checks;  // field index, in_after_grid
bool check(void*, int* index, void*, int*) {
    checks.push_back({*index, in_after_grid});
    return 1;
}
std::vector<int> rows_seen;  // grid rows as after_command(3) finds them
void doc_after(void*, int command) {
    if (command == RS_NEXT) rows_seen.push_back(grid.nrows);
}

ViewFile doc_view_file = {"DOC.DAT", DOC_MAX, &doc_file, &d_keys, nullptr};
ViewDesc doc_view = {draw, nullptr, doc_after, check, 1, d_fields};

int run_doc() { return record_screen(&doc_view_file, &doc_view, &link); }

std::string cell(int row) { return headless_row(grid.row + 3 + row, grid.col + 2, 9); }

struct Stored {
    int len = 0;
    std::string no, rate;
    std::vector<std::string> items;
};
Stored stored_first() {
    Probe p("DOC.DAT");
    Stored s;
    if (p.call(B_GET_FIRST) != 0) return s;
    s.len = p.len;
    s.no = reinterpret_cast<char*>(p.buf);
    s.rate = reinterpret_cast<char*>(p.buf + 7);
    for (int off = DOC_FIXED; off + DOC_ROW <= s.len; off += DOC_ROW)
        s.items.push_back(reinterpret_cast<char*>(p.buf + off));
    return s;
}

}  // namespace

TEST(RecordScreenGrid, AppendRunsThreePhasesAndStoresTheRowsInUse) {
    start();
    ASSERT_EQ(make_file(&doc_entry), 0);
    headless_keys({'A'});
    headless_type("000001");
    headless_keys({KEY_ENTER});  // into the rows
    headless_type("X1");
    headless_keys({KEY_ENTER});  // a second row opens
    headless_type("X2");
    headless_keys({KEY_ENTER, KEY_DOWN});  // leaving the empty third row drops it
    headless_type("7.5");
    headless_keys({KEY_ENTER});                              // past the last phase: saved
    headless_then([] { EXPECT_EQ(cell(0), "         "); });  // a blank record follows
    headless_keys({KEY_ESC});
    headless_then([] {
        EXPECT_EQ(cell(0), "X1       ");
        EXPECT_EQ(cell(1), "X2       ");
    });
    headless_keys({'E'});
    run_doc();
    Stored s = stored_first();
    EXPECT_EQ(s.len, DOC_FIXED + 2 * DOC_ROW);
    EXPECT_EQ(s.no, "000001");
    EXPECT_EQ(s.rate, "7.5");
    EXPECT_EQ(s.items, std::vector<std::string>({"X1", "X2"}));
    // The number is checked outside the rows, the rate after them.
    ASSERT_FALSE(checks.empty());
    EXPECT_EQ(checks.front(), std::make_pair(0, 0));
    EXPECT_EQ(checks.back(), std::make_pair(0, 1));
    EXPECT_EQ(in_after_grid, 0);
}

TEST(RecordScreenGrid, RowsComeFromTheDataLengthAndUpReentersTheRowsAtTheEnd) {
    start();
    ASSERT_EQ(make_file(&doc_entry), 0);
    {
        Probe p("DOC.DAT");
        std::memset(p.buf, 0, DOC_MAX);
        std::strcpy(reinterpret_cast<char*>(p.buf), "000007");
        std::strcpy(reinterpret_cast<char*>(p.buf + 7), "1");
        std::strcpy(reinterpret_cast<char*>(p.buf + DOC_FIXED), "A");
        std::strcpy(reinterpret_cast<char*>(p.buf + DOC_FIXED + DOC_ROW), "B");
        p.len = DOC_FIXED + 2 * DOC_ROW;
        ASSERT_EQ(btrieve_call(B_INSERT, p.f.pos_block, p.buf, &p.len, p.key, 0), 0);
    }
    headless_then([] {
        EXPECT_EQ(grid.nrows, 2);
        EXPECT_EQ(cell(0), "A        ");
        EXPECT_EQ(cell(1), "B        ");
        EXPECT_EQ(cell(2), "         ");
    });
    headless_keys({'U', KEY_PGDN});       // phase 0 to the rows
    headless_keys({KEY_PGDN, KEY_PGDN});  // to the last row, then past it
    headless_keys({KEY_UP});              // before the rate: back into the rows, on their last
    headless_keys({KEY_CTRL_Y});          // the last row is cleared
    headless_then([] { EXPECT_EQ(cell(1), "         "); });
    headless_keys({KEY_UP, 'C', KEY_ENTER});  // row 0 gets C
    headless_keys({KEY_F10});
    headless_keys({'E'});
    run_doc();
    Stored s = stored_first();
    EXPECT_EQ(s.items, std::vector<std::string>({"C"}));  // the emptied last row was dropped
    EXPECT_EQ(s.rate, "1");
    EXPECT_EQ(rows_seen.front(), 2);
}

TEST(RecordScreenGrid, EmptyFileShowsAnEmptyGrid) {
    start();
    ASSERT_EQ(make_file(&doc_entry), 0);
    headless_then([] {
        EXPECT_EQ(headless_row(grid.row, grid.col, 12), "+----------+");
        EXPECT_EQ(headless_row(grid.row + 1, grid.col, 12), "|   Item   |");
        EXPECT_EQ(headless_row(grid.row + 3, grid.col, 12), "|          |");
        EXPECT_EQ(headless_row(grid.row + 6, grid.col, 12), "+----------+");
        EXPECT_EQ(grid.nrows, 0);
        EXPECT_EQ(doc_len, DOC_FIXED);
    });
    headless_keys({'U'});
    expect_box("Blank database file.");
    headless_keys({'E'});
    run_doc();
}
