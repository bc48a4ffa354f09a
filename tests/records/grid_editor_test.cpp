// The grid editor on a small grid: an editable text and number column, a
// shown-only text column kept in an array of its own, and a totals footer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless.h"
#include "records/form_editor.h"
#include "shell/keyboard.h"
#include "shell/screen.h"

namespace {

struct Row {
    char code[7];      // picture "!!!!!!"
    char qty[10];      // number, 9 wide, "99,999.99"
    char received[5];  // not a column: must travel with its row
};

constexpr int MAX_ROWS = 5;
Row rows[MAX_ROWS];
char desc[MAX_ROWS][21];  // shown-only column array
char total_line[45];

FieldDesc c_code{FT_TEXT, 1, 0, 0, 6, 6, "!!!!!!", rows[0].code};
FieldDesc c_qty{FT_NUMBER, 1, 0, 0, 9, 2, "99,999.99", rows[0].qty};
FieldDesc c_desc{FT_TEXT, 0, 0, 0, 20, 20, nullptr, desc[0]};
FieldDesc* const COLUMNS[] = {&c_code, &c_qty, &c_desc, nullptr};

const char* const HEADER[] = {
    "+--------+-----------+---------------------+",
    "|  Code  |    Qty    |     Description     |",
    "+--------+-----------+---------------------+",
    nullptr,
};
const char BLANK[] = "|        |           |                     |";
const char RULE[] = "+--------+-----------+---------------------+";
const char* const FOOTER[] = {RULE, total_line, nullptr};
const int16_t WIDTHS[] = {9, 12, 22};

// Grid at column 2, row 3: rows on screen rows 6..8, footer on 9 and 10.
GridDesc grid{2,      3, 44,       8, HEADER,      BLANK,   FOOTER,
              WIDTHS, 3, MAX_ROWS, 0, sizeof(Row), nullptr, COLUMNS};

constexpr int CODE_X = 4;   // 2 + 1 + (9 - 6) / 2
constexpr int QTY_X = 13;   // 2 + 9 + 1 + (12 - 9) / 2
constexpr int DESC_X = 25;  // 2 + 21 + 1 + (22 - 20) / 2
constexpr int FIRST_ROW_Y = 6;

void set_row(int i, const char* code, const char* qty, const char* received, const char* text) {
    snprintf(rows[i].code, sizeof rows[i].code, "%-6s", code);
    strcpy(rows[i].qty, qty);
    strcpy(rows[i].received, received);
    strcpy(desc[i], text);
}

void start(int nrows) {
    headless_start();
    screen_init();
    fill_rect(0, 0, 80, 25, 0x70);
    memset(rows, 'g', sizeof rows);  // garbage beyond the rows in use
    memset(desc, 'g', sizeof desc);
    for (int i = 0; i < MAX_ROWS; ++i)
        desc[i][20] = rows[i].code[6] = rows[i].qty[9] = rows[i].received[4] = 0;
    const char* names[] = {"R0", "R1", "R2", "R3", "R4"};
    for (int i = 0; i < nrows; ++i) set_row(i, names[i], "1", "0", names[i]);
    strcpy(total_line, "|  Total |           |                     |");
    grid.nrows = static_cast<int16_t>(nrows);
    grid.view_width = 44;
    grid.check = nullptr;
    grid_can_grow = grid_exit_at_edges = grid_editable = 1;
    grid_footer_lines = 0;
    form_backwards = 0;
}

// The cell shown in the edit attribute, as "code:column" of its row.
std::string current() {
    for (int y = FIRST_ROW_Y; y < FIRST_ROW_Y + 3; ++y)
        for (int x = 2; x < 2 + grid.view_width; ++x)
            if (headless_attr(x, y) == 0x4F) {
                int col = x >= DESC_X ? 2 : x >= QTY_X ? 1 : 0;
                std::string code = headless_row(y, CODE_X, 2);
                return code + ":" + std::to_string(col);
            }
    return "none";
}

TEST(GridEditor, DrawsRowsCentredWithBlankLinesAndFooter) {
    start(2);
    set_row(1, "AB", "1234.5", "0", "Second item");
    std::string screen;
    headless_then([&] {
        screen = headless_screen();
        EXPECT_EQ(headless_attr(CODE_X, FIRST_ROW_Y), 0x4F);  // the current cell, value cells only
        EXPECT_EQ(headless_attr(CODE_X + 6, FIRST_ROW_Y), 0x17);
        EXPECT_EQ(headless_attr(2, 3), 0x17);
    });
    headless_keys({KEY_ESC});
    EXPECT_EQ(edit_grid(&grid), KEY_ESC);
    const char* expected[] = {
        "  +--------+-----------+---------------------+",
        "  |  Code  |    Qty    |     Description     |",
        "  +--------+-----------+---------------------+",
        "  | R0     |      1.00 | R0                  |",
        "  | AB     |  1,234.50 | Second item         |",
        "  |        |           |                     |",
        "  +--------+-----------+---------------------+",
        "  |  Total |           |                     |",
    };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(screen.substr((3 + i) * 81, 46), expected[i]) << "row " << 3 + i;
    EXPECT_EQ(headless_attr(CODE_X, FIRST_ROW_Y), 0x17);  // at rest after leaving
}

// Down from a filled last row opens an empty row; leaving it untouched
// removes it again.
TEST(GridEditor, NewRowLeftUntouchedGoesAway) {
    start(1);
    headless_keys({KEY_DOWN});
    headless_then([] {
        EXPECT_EQ(grid.nrows, 2);
        EXPECT_EQ(headless_row(FIRST_ROW_Y + 1, 2, 23), "|        |      0.00 | ");
        EXPECT_EQ(headless_attr(CODE_X, FIRST_ROW_Y + 1), 0x4F);
        EXPECT_EQ(std::string(rows[1].code), "      ");
        EXPECT_EQ(rows[1].received[0], 0);  // the whole row record was cleared
    });
    headless_keys({KEY_UP});
    headless_then([] {
        EXPECT_EQ(grid.nrows, 1);
        EXPECT_EQ(headless_row(FIRST_ROW_Y + 1, 2, 44), BLANK);
    });
    headless_keys({KEY_DOWN});  // and again, this time leaving the grid from it
    headless_keys({KEY_ESC});
    EXPECT_EQ(edit_grid(&grid), KEY_ESC);
    EXPECT_EQ(grid.nrows, 1);
    EXPECT_EQ(form_changed, 0);

    // Down on an empty last row does not open another one: it leaves.
    start(0);
    headless_keys({KEY_DOWN});
    EXPECT_EQ(edit_grid(&grid), KEY_DOWN);
    EXPECT_EQ(grid.nrows, 0);
}

TEST(GridEditor, CtrlNOnAnEmptyRowBeepsAndInsertsBeforeAFilledOne) {
    start(0);
    headless_keys({KEY_CTRL_N, KEY_ESC});
    EXPECT_EQ(edit_grid(&grid), KEY_ESC);
    EXPECT_EQ(headless_bells(), 1);
    EXPECT_EQ(grid.nrows, 0);

    start(2);
    strcpy(rows[1].received, "7");
    headless_keys({KEY_DOWN, KEY_CTRL_N});
    headless_then([] {
        EXPECT_EQ(grid.nrows, 3);
        EXPECT_EQ(current(), "  :0");  // on the new empty row
        EXPECT_EQ(headless_row(FIRST_ROW_Y + 2, CODE_X, 2), "R1");
    });
    headless_keys({KEY_ESC});
    EXPECT_EQ(edit_grid(&grid), KEY_ESC);
    EXPECT_EQ(grid.nrows, 3);  // an empty row in the middle stays
    EXPECT_STREQ(rows[2].code, "R1    ");
    EXPECT_STREQ(rows[2].received, "7");
    EXPECT_STREQ(desc[2], "R1");
    EXPECT_STREQ(rows[1].code, "      ");
    EXPECT_STREQ(desc[1], "");
}

TEST(GridEditor, CtrlYOnTheOnlyRowClearsItAndKeepsOneRow) {
    start(1);
    strcpy(rows[0].received, "9");
    grid_can_grow = 0;
    headless_keys({KEY_CTRL_Y});
    headless_then([] {
        EXPECT_EQ(grid.nrows, 1);
        EXPECT_EQ(headless_row(FIRST_ROW_Y, 2, 44), "|        |      0.00 |                     |");
    });
    headless_keys({KEY_ESC});
    EXPECT_EQ(edit_grid(&grid), KEY_ESC);
    EXPECT_EQ(grid.nrows, 1);
    EXPECT_STREQ(rows[0].code, "      ");
    EXPECT_STREQ(rows[0].qty, "");
    EXPECT_EQ(rows[0].received[0], 0);
    EXPECT_EQ(form_changed, 1);
}

TEST(GridEditor, CtrlYInTheMiddleMovesTheLaterRowsUp) {
    start(3);
    strcpy(rows[2].received, "3");
    headless_keys({KEY_DOWN, KEY_CTRL_Y});
    headless_then([] {
        EXPECT_EQ(grid.nrows, 2);
        EXPECT_EQ(current(), "R2:0");
        EXPECT_EQ(headless_row(FIRST_ROW_Y + 2, 2, 44), BLANK);
    });
    headless_keys({KEY_ESC});
    EXPECT_EQ(edit_grid(&grid), KEY_ESC);
    EXPECT_EQ(grid.nrows, 2);
    EXPECT_STREQ(rows[1].code, "R2    ");
    EXPECT_STREQ(rows[1].received, "3");
    EXPECT_STREQ(desc[1], "R2");
    EXPECT_EQ(rows[2].received[0], 0);  // the slot left behind is cleared
}

TEST(GridEditor, DigitOnANumberCellStartsTheEditWithIt) {
    start(1);
    strcpy(rows[0].qty, "12.5");
    headless_keys({KEY_RIGHT});
    headless_type("7");
    headless_then([] { EXPECT_EQ(headless_row(FIRST_ROW_Y, QTY_X, 9), "7   12.50"); });
    headless_keys({KEY_ENTER});  // Enter ends the edit and moves right
    headless_then([] { EXPECT_EQ(current(), "R0:2"); });
    headless_keys({KEY_ESC});
    EXPECT_EQ(edit_grid(&grid), KEY_ESC);
    EXPECT_STREQ(rows[0].qty, "7");
    EXPECT_EQ(form_changed, 1);
    EXPECT_EQ(headless_row(FIRST_ROW_Y, QTY_X, 9), "     7.00");
}

// Enter in a cell whose value fills its picture: the digit under the cursor
// goes with the rest, so the cell holds what was typed.
TEST(GridEditor, EnterInANumberCellStoresWhatWasTyped) {
    start(1);
    strcpy(rows[0].qty, "12345.50");
    headless_keys({KEY_RIGHT, KEY_ENTER});
    headless_type("7");
    headless_then([] { EXPECT_EQ(headless_row(FIRST_ROW_Y, QTY_X, 9), "72,345.50"); });
    headless_keys({KEY_ENTER, KEY_ESC});
    EXPECT_EQ(edit_grid(&grid), KEY_ESC);
    EXPECT_EQ(std::string(rows[0].qty, sizeof rows[0].qty), "7" + std::string(9, '\0'));
}

TEST(GridEditor, EscInACellPutsItBackAndTheGridGoesOn) {
    start(1);
    headless_keys({KEY_ENTER, KEY_CTRL_Y});
    headless_type("XY");
    headless_keys({KEY_ESC});
    headless_then([] { EXPECT_EQ(current(), "R0:0"); });
    headless_keys({KEY_ESC});
    EXPECT_EQ(edit_grid(&grid), KEY_ESC);
    EXPECT_STREQ(rows[0].code, "R0    ");
    EXPECT_EQ(form_changed, 0);
}

struct CheckCall {
    int key, row, col, pos;
};
std::vector<CheckCall> calls;

// F2 in the code column "picks" an item and moves on, as a pick list would.
bool pick_check(void*, void* value, int row, int col, int pos, int* key) {
    calls.push_back({*key, row, col, pos});
    if (*key == KEY_F2 && col == 0) {
        memcpy(value, "PICKED", 6);
        *key = KEY_RIGHT;
    }
    return 1;
}

TEST(GridEditor, F2InACellReachesTheCheck) {
    start(2);
    grid.check = pick_check;
    calls.clear();
    headless_keys({KEY_DOWN, KEY_F2});
    headless_then([] { EXPECT_EQ(current(), "PI:1"); });
    headless_keys({KEY_ESC});
    EXPECT_EQ(edit_grid(&grid), KEY_ESC);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].key, KEY_F2);
    EXPECT_EQ(calls[0].row, 1);
    EXPECT_EQ(calls[0].col, 0);
    EXPECT_EQ(calls[0].pos, ((FIRST_ROW_Y + 1) << 16) | CODE_X);
    EXPECT_STREQ(rows[1].code, "PICKED");
    EXPECT_EQ(grid.nrows, 2);
}

TEST(GridEditor, CheckSeesInsertAndDeleteFirst) {
    start(2);
    grid.check = [](void*, void*, int row, int, int, int* key) -> bool {
        calls.push_back({*key, row, 0, 0});
        return *key != KEY_CTRL_Y;  // deletions refused
    };
    calls.clear();
    headless_keys({KEY_CTRL_Y, KEY_CTRL_N, KEY_ESC});
    EXPECT_EQ(edit_grid(&grid), KEY_ESC);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].key, KEY_CTRL_Y);
    EXPECT_EQ(calls[1].key, KEY_CTRL_N);
    EXPECT_EQ(headless_bells(), 1);  // the refused deletion
    EXPECT_EQ(grid.nrows, 3);
    EXPECT_STREQ(rows[1].code, "R0    ");
}

TEST(GridEditor, NotEditableMovesRightInstead) {
    start(2);
    grid_editable = 0;
    headless_type("x");
    headless_then([] { EXPECT_EQ(current(), "R0:1"); });
    headless_keys({KEY_ENTER});
    headless_then([] { EXPECT_EQ(current(), "R0:2"); });
    headless_keys({KEY_CTRL_Y, KEY_CTRL_N, KEY_ESC});
    EXPECT_EQ(edit_grid(&grid), KEY_ESC);
    EXPECT_EQ(headless_bells(), 2);
    EXPECT_STREQ(rows[0].code, "R0    ");
    EXPECT_EQ(grid.nrows, 2);
}

// Backspace on a cell's first position: the cell before it loses its last
// character, as in a form.
TEST(GridEditor, BackspaceAtACellsFirstPositionDeletesInTheCellBefore) {
    start(2);
    headless_keys({KEY_DOWN, KEY_RIGHT, KEY_ENTER, KEY_BACKSPACE});
    headless_then([] { EXPECT_EQ(headless_row(FIRST_ROW_Y + 1, CODE_X, 6), "R     "); });
    headless_keys({KEY_ENTER});
    headless_then([] { EXPECT_EQ(current(), "R :1"); });
    headless_keys({KEY_ESC});
    EXPECT_EQ(edit_grid(&grid), KEY_ESC);
    EXPECT_STREQ(rows[1].code, "R     ");
    EXPECT_STREQ(rows[1].qty, "1");

    // From the first cell of the grid the Del goes with the cursor to the caller.
    start(1);
    headless_keys({KEY_ENTER, KEY_BACKSPACE});
    EXPECT_EQ(edit_grid(&grid), KEY_LEFT);
    EXPECT_EQ(entered_backwards, 1);
    EXPECT_EQ(get_key(), KEY_DEL);
}

// The key table, with edges beeping instead of leaving.
TEST(GridEditor, MovingKeys) {
    start(5);
    grid_exit_at_edges = 0;
    grid_can_grow = 0;
    struct Step {
        int key;
        const char* at;
    } steps[] = {
        {KEY_PGDN, "R3:0"},      {KEY_PGDN, "R4:0"},
        {KEY_PGDN, "R4:0"},  // beep
        {KEY_PGUP, "R1:0"},      {KEY_PGUP, "R0:0"},
        {KEY_PGUP, "R0:0"},                                // beep
        {KEY_CTRL_PGDN, "R4:0"}, {KEY_CTRL_PGDN, "R4:0"},  // beep
        {KEY_CTRL_PGUP, "R0:0"}, {KEY_CTRL_PGUP, "R0:0"},  // beep
        {KEY_END, "R0:2"},       {KEY_HOME, "R0:0"},
        {KEY_CTRL_END, "R0:2"},  {KEY_CTRL_HOME, "R0:0"},
        {KEY_LEFT, "R0:0"},      {KEY_UP, "R0:0"},  // beep, beep
        {KEY_RIGHT, "R0:1"},     {KEY_RIGHT, "R0:2"},
        {KEY_RIGHT, "R1:0"},  // on to the next row
        {KEY_LEFT, "R0:2"},      {KEY_DOWN, "R1:2"},
        {KEY_DOWN, "R2:2"},      {KEY_DOWN, "R3:2"},
        {KEY_DOWN, "R4:2"},      {KEY_DOWN, "R4:2"},  // beep
        {KEY_RIGHT, "R4:2"},                          // beep
        {KEY_TAB, "R4:2"},                            // beep
    };
    std::vector<std::string> seen;
    for (const Step& s : steps) {
        headless_keys({s.key});
        headless_then([&] { seen.push_back(current()); });
    }
    headless_keys({KEY_ESC});
    EXPECT_EQ(edit_grid(&grid), KEY_ESC);
    ASSERT_EQ(seen.size(), std::size(steps));
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], steps[i].at) << "step " << i;
    EXPECT_EQ(headless_bells(), 9);
    EXPECT_EQ(grid_last_row, 4);
}

// Moves past an edge leave the grid with the key that made them.
TEST(GridEditor, LeavingAtTheEdges) {
    struct Case {
        std::vector<int> before;
        int key;
        int grow;
        int last_row;
    } cases[] = {
        {{}, KEY_UP, 1, 0},
        {{}, KEY_LEFT, 1, 0},
        {{}, KEY_PGUP, 1, 0},
        {{}, KEY_CTRL_PGUP, 1, 0},
        {{KEY_CTRL_PGDN}, KEY_CTRL_PGDN, 1, 4},
        {{KEY_CTRL_PGDN}, KEY_PGDN, 1, 4},
        {{KEY_CTRL_PGDN}, KEY_DOWN, 0, 4},
        {{KEY_CTRL_PGDN, KEY_CTRL_END}, KEY_RIGHT, 0, 4},
        {{KEY_DOWN}, KEY_F10, 1, 1},
    };
    for (const Case& c : cases) {
        start(5);
        grid_can_grow = static_cast<int16_t>(c.grow);
        for (int k : c.before) headless_keys({k});
        headless_keys({c.key});
        EXPECT_EQ(edit_grid(&grid), c.key) << std::hex << c.key;
        EXPECT_EQ(grid_last_row, c.last_row) << std::hex << c.key;
        EXPECT_EQ(headless_bells(), 0);
        // Redrawn from the first row on leaving.
        EXPECT_EQ(headless_row(FIRST_ROW_Y, CODE_X, 2), "R0");
        EXPECT_EQ(c_code.data, rows[0].code);  // the columns point to row 0 again
        EXPECT_EQ(c_desc.data, desc[0]);
    }
}

TEST(GridEditor, StartsOnTheLastRowAfterAFormLeftBackwards) {
    start(5);
    form_backwards = 1;
    headless_then([] {
        EXPECT_EQ(current(), "R4:0");
        EXPECT_EQ(headless_row(FIRST_ROW_Y, CODE_X, 2), "R2");  // the last row at the bottom
        EXPECT_EQ(form_backwards, 0);
    });
    headless_keys({KEY_ESC});
    EXPECT_EQ(edit_grid(&grid), KEY_ESC);
}

// A view narrower than the rows scrolls sideways by whole columns.
TEST(GridEditor, WideRowsScrollSideways) {
    start(2);
    grid.view_width = 30;  // code and qty fit; the description needs a scroll
    std::vector<std::string> heads;
    std::vector<int> cursor_x;
    auto look = [&] {
        heads.push_back(headless_row(4, 2, 30));
        int x = -1;
        for (int i = 2; i < 32 && x < 0; ++i)
            if (headless_attr(i, FIRST_ROW_Y) == 0x4F) x = i;
        cursor_x.push_back(x);
    };
    const int keys[] = {KEY_END,       KEY_CTRL_RIGHT, KEY_CTRL_RIGHT, KEY_CTRL_RIGHT,
                        KEY_CTRL_LEFT, KEY_CTRL_HOME,  KEY_CTRL_END,   KEY_HOME};
    headless_then(look);
    for (int k : keys) {
        headless_keys({k});
        headless_then(look);
    }
    headless_keys({KEY_ESC});
    EXPECT_EQ(edit_grid(&grid), KEY_ESC);
    const std::vector<std::string> want_heads = {
        "|  Code  |    Qty    |     Des",  // start
        "|  Code  |    Qty    |     Des",  // End: qty, the rightmost column fully shown
        "|    Qty    |     Description ",  // ^Right: code scrolled off, cursor on qty
        "|     Description     |       ",  // ^Right: only the description, cursor on it
        "|     Description     |       ",  // ^Right: no further (beep)
        "|    Qty    |     Description ",  // ^Left: the cursor back on a shown column
        "|  Code  |    Qty    |     Des",  // ^Home
        "|     Description     |       ",  // ^End: scrolled to show it
        "|     Description     |       ",  // Home: leftmost shown column
    };
    EXPECT_EQ(heads, want_heads);
    const std::vector<int> want_x = {4, 13, 4, 4, 4, 4, 4, 4, 4};
    EXPECT_EQ(cursor_x, want_x);
    EXPECT_EQ(headless_bells(), 1);
    EXPECT_EQ(headless_row(4, 2, 30), want_heads[0]);  // redrawn from the first column on exit
}

// The row check keeps a total in a footer line; with grid_footer_lines 1 it
// is written again after every change, on the grid's last row.
bool total_check(void*, void*, int row, int, int, int* key) {
    double total = 0;
    for (int i = 0; i < grid.nrows; ++i)
        if (*key != KEY_CTRL_Y || i != row) total += atof(rows[i].qty);  // a deleted row no more
    char text[16];
    snprintf(text, sizeof text, "%.2f", total);
    memcpy(total_line + 11, format_number(9, 2, "99,999.99", text), 9);
    return 1;
}

TEST(GridEditor, FooterLinesFollowTheChanges) {
    start(2);
    grid.check = total_check;
    grid_footer_lines = 1;
    headless_keys({KEY_RIGHT});
    headless_type("5");
    headless_keys({KEY_ENTER});
    headless_then([] { EXPECT_EQ(headless_row(10, 2, 22), "|  Total |      6.00 |"); });
    headless_keys({KEY_DOWN, KEY_CTRL_Y});  // the check takes the row off first
    headless_then([] {
        EXPECT_EQ(grid.nrows, 2);  // the last row is cleared, not removed...
        EXPECT_EQ(headless_row(10, 2, 22), "|  Total |      5.00 |");
    });
    headless_keys({KEY_UP});
    headless_then([] { EXPECT_EQ(grid.nrows, 1); });  // ...until the cursor leaves it
    headless_keys({KEY_ESC});
    EXPECT_EQ(edit_grid(&grid), KEY_ESC);
}

TEST(GridEditor, HelpWindowListsTheGridKeys) {
    start(1);
    std::string before;
    headless_then([&] { before = headless_screen(); });
    headless_keys({KEY_F1});
    headless_then([] {
        EXPECT_EQ(headless_row(6, 34, 13), "Help Messages");  // box at 10, 5: title 24 in
        EXPECT_EQ(headless_row(9, 12, 28), "^\u2190     : Scroll left      ^\u2192");
        EXPECT_EQ(headless_row(15, 12, 30), "^Y     : Delete item      ^N  ");
        EXPECT_EQ(headless_attr(12, 9), 0x40);
    });
    headless_keys({KEY_DOWN});  // beeps: Scroll Lock is off
    headless_keys({KEY_ESC});
    headless_then([&] { EXPECT_EQ(headless_screen(), before); });
    headless_keys({KEY_ESC});
    EXPECT_EQ(edit_grid(&grid), KEY_ESC);
    EXPECT_EQ(headless_bells(), 1);
}

}  // namespace
