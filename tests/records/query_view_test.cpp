// View scenarios: the sentence box, the scopes, conditions typed through the
// dialog, the result window and the bound on the result buffer.
#include "record_screen_fixture.h"

using namespace rs_test;

namespace {

// Five records, A001 .. E005, amounts 1 .. 5.
void five_records() {
    // The codes rise while the names do not, so code order differs from name order, and "Mid"
    // occurs twice so that one condition on Name can match two records.
    put("A001", "Zed", "1");
    put("B002", "Mid", "2");
    put("C003", "Mid", "3");
    put("D004", "Alpha", "4");
    put("E005", "Beta", "5");
}

// The sentence on the box's middle row, up to its block cursor.
std::string sentence() {
    std::string row = headless_row(19, 3, 73);
    // The block cursor is one cell on screen but three bytes of UTF-8 in the row.
    size_t at = row.find("\xE2\x96\x88");
    return at == std::string::npos ? row : row.substr(0, at);
}

// The codes listed in the result window, top to bottom (grid rows from row 8).
std::vector<std::string> listed() {
    std::vector<std::string> out;
    // Eleven rows are read however many records are expected, so a surplus record shows up as an
    // extra entry. Rows with nothing but bars and blanks are skipped.
    for (int row = 8; row < 8 + 11; ++row) {
        std::string line = headless_row(row, q_grid.col, 49);
        size_t at = line.find_first_not_of("| ");
        if (at == std::string::npos) continue;
        out.push_back(line.substr(at, 4));
    }
    return out;
}

// Main list: Down to "Specify the command scopes", then a scope.
void choose_scope(int index) {
    // This counts on the main list standing on its first entry, as it does when the View has just
    // opened. The index counts scopes from 0: 1 asks for a number of records, 2 takes the rest of
    // the file.
    headless_keys({KEY_DOWN, KEY_ENTER});
    for (int i = 0; i < index; ++i) headless_keys({KEY_DOWN});
    headless_keys({KEY_ENTER});
}

// The list stays on the entry last used, so Home is needed to reach "Execute the command".
void execute() { headless_keys({KEY_HOME, KEY_ENTER}); }

}  // namespace

TEST(QueryView, SentenceBoxAndList) {
    start();
    five_records();
    // Keys and checks are queued in order and take effect once run() plays them, so a check sees
    // the screen as the keys before it left it.
    headless_keys({'V'});
    headless_then([] {
        EXPECT_EQ(headless_row(18, 32, 14), " View Command ");
        EXPECT_EQ(headless_row(19, 3, 6), "View \xE2\x96\x88");  // the block cursor
        // headless_attr takes the column before the row, the reverse of headless_row. Column 8 is
        // 3 plus the five characters of "View ", and 0x80 is the blink bit of a text attribute.
        EXPECT_EQ(headless_attr(8, 19), 0x57 | 0x80);
        EXPECT_TRUE(on_screen(" Execute the command"));
        EXPECT_TRUE(on_screen(" Specify the command scopes"));
        EXPECT_TRUE(on_screen(" Specify search conditions"));
    });
    headless_keys({KEY_ESC});  // leaves the View
    headless_then([] {
        EXPECT_FALSE(on_screen("View Command"));
        EXPECT_EQ(shown_code(), "A001    ");
    });
    headless_keys({'E'});
    run();
    EXPECT_EQ(after_calls.back(), RS_VIEW);
}

TEST(QueryView, AllRecordsAreListedInKeyOrder) {
    start();
    five_records();
    // Moving to C003 first shows that a View without a scope starts at the first record, not at
    // the current one.
    headless_keys({'N', 'N', 'V'});
    execute();
    headless_then([] {
        EXPECT_EQ(headless_row(3, 31, 14), "Database Query");
        EXPECT_EQ(headless_attr(31, 3), 0x20);
        EXPECT_EQ(listed(), std::vector<std::string>({"A001", "B002", "C003", "D004", "E005"}));
        EXPECT_TRUE(on_screen("10.00"));  // E005's computed double amount
    });
    headless_keys({KEY_ESC});
    headless_then([] { EXPECT_EQ(shown_code(), "C003    "); });  // the record before the View
    headless_keys({'N'});
    headless_then([] { EXPECT_EQ(shown_code(), "D004    "); });  // and the file is on it
    headless_keys({'E'});
    run();
    EXPECT_EQ(query_conditions, nullptr);
}

TEST(QueryView, ScopeMinusThreeReadsTheCurrentRecordAndTheTwoBefore) {
    start();
    five_records();
    headless_keys({'N', 'N', 'N', 'V'});  // D004
    choose_scope(1);
    headless_then([] { EXPECT_TRUE(on_screen("Enter data")); });
    headless_type("-3");
    headless_keys({KEY_ENTER});
    headless_then([] { EXPECT_EQ(sentence(), "View Start from current to -3 Records "); });
    execute();
    headless_then([] { EXPECT_EQ(listed(), std::vector<std::string>({"D004", "C003", "B002"})); });
    headless_keys({KEY_ESC});
    headless_then([] { EXPECT_EQ(shown_code(), "D004    "); });
    headless_keys({'E'});
    run();
    // The sign of the count gives the direction, and both values can still be read after the
    // screen has ended.
    EXPECT_EQ(query_scope, QS_COUNT);
    EXPECT_EQ(query_count, -3);
}

TEST(QueryView, ScopeForwardCountRefusesZero) {
    start();
    five_records();
    headless_keys({'N', 'V'});  // B002
    choose_scope(1);
    headless_type("0");
    // The checks run inside run(), later than this line, so they capture the counter by reference;
    // it must stay alive until run() returns.
    int bells_before = 0;
    headless_then([&] { bells_before = headless_bells(); });
    headless_keys({KEY_ENTER});
    headless_then([&] {
        EXPECT_EQ(headless_bells(), bells_before + 1);
        EXPECT_TRUE(on_screen("Enter data"));
    });
    headless_keys({KEY_CTRL_Y});
    headless_type("2");
    headless_keys({KEY_ENTER});
    execute();
    headless_then([] { EXPECT_EQ(listed(), std::vector<std::string>({"B002", "C003"})); });
    headless_keys({KEY_ESC, 'E'});
    run();
}

TEST(QueryView, ScopeToTheRestOfTheFile) {
    start();
    five_records();
    headless_keys({'N', 'N', 'V'});  // C003
    choose_scope(2);
    headless_then([] { EXPECT_EQ(sentence(), "View To the rest of database file "); });
    execute();
    headless_then([] { EXPECT_EQ(listed(), std::vector<std::string>({"C003", "D004", "E005"})); });
    headless_keys({KEY_ESC, 'E'});
    run();
}

TEST(QueryView, ConditionsTypedThroughTheDialog) {
    start();
    five_records();
    headless_keys({'V', KEY_DOWN, KEY_DOWN, KEY_ENTER});  // Specify search conditions
    headless_keys({KEY_DOWN, KEY_ENTER});                 // Name
    headless_keys({KEY_ENTER});                           // =
    headless_type("Mid");
    headless_keys({KEY_ENTER});
    headless_keys({KEY_DOWN, KEY_DOWN, KEY_ENTER});            // Or
    headless_keys({KEY_HOME, KEY_ENTER});                      // Code (the list stood on Name)
    headless_keys({KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER});  // >
    headless_type("D");
    headless_keys({KEY_ENTER});
    headless_then([] {
        EXPECT_EQ(sentence(), "View For Name = \"Mid\" Or Code > \"D\" ");
        EXPECT_TRUE(on_screen(" Combine with 'AND'"));
    });
    headless_keys({KEY_ENTER});  // No more condition
    execute();
    // B002 and C003 pass by name, D004 and E005 by code: "D" is a prefix of "D004", and the
    // shorter text sorts first. A001 fails both conditions.
    headless_then([] {
        EXPECT_EQ(listed(), std::vector<std::string>({"B002", "C003", "D004", "E005"}));
    });
    headless_keys({KEY_ESC, 'E'});
    run();
}

TEST(QueryView, ConditionOnAComputedNumberColumn) {
    start();
    five_records();
    headless_keys({'V', KEY_DOWN, KEY_DOWN, KEY_ENTER});
    headless_keys({KEY_END, KEY_ENTER});                                 // Double
    headless_keys({KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER});  // >=
    headless_type("6");
    headless_keys({KEY_ENTER});
    headless_then([] { EXPECT_EQ(sentence(), "View For Double >= 6.00 "); });
    headless_keys({KEY_ENTER});
    execute();
    // Double is twice the amount, so C003 gives 6.00 and just qualifies. E005's 10.00 qualifies by
    // value; compared as text it would sort before 6.00.
    headless_then([] { EXPECT_EQ(listed(), std::vector<std::string>({"C003", "D004", "E005"})); });
    headless_keys({KEY_ESC, 'E'});
    run();
}

// A condition on a stored column: the worked-out column is worked out for the
// records kept only, and they show it.
TEST(QueryView, AColumnNoConditionTestsIsWorkedOutForKeptRecordsOnly) {
    start();
    five_records();
    headless_keys({'V', KEY_DOWN, KEY_DOWN, KEY_ENTER});
    headless_keys({KEY_ENTER});                                // Code
    headless_keys({KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER});  // >
    headless_type("C");
    headless_keys({KEY_ENTER, KEY_ENTER});  // No more condition
    execute();
    headless_then([] {
        EXPECT_EQ(listed(), std::vector<std::string>({"C003", "D004", "E005"}));
        EXPECT_TRUE(on_screen("6.00"));
        EXPECT_TRUE(on_screen("8.00"));
        EXPECT_TRUE(on_screen("10.00"));
        // A001 and B002 fail on Code, so their Double is not computed; a count of five would mean
        // the column was worked out before the condition was tested.
        EXPECT_EQ(doubles_worked_out, 3);
    });
    headless_keys({KEY_ESC, 'E'});
    run();
}

TEST(QueryView, EscInTheConditionsDropsThemAndKeepsTheScope) {
    start();
    five_records();
    headless_keys({'N', 'N', 'N', 'V'});
    choose_scope(2);                        // D004 on
    headless_keys({KEY_ENTER});             // the list stands on the conditions entry now
    headless_keys({KEY_ENTER, KEY_ENTER});  // Code =
    headless_type("D004");
    headless_keys({KEY_ENTER});
    headless_keys({KEY_DOWN, KEY_ENTER});  // And
    // Esc in the second condition discards the whole chain, the finished Code = "D004" included.
    // That is why E005 is listed below: the scope alone decides.
    headless_keys({KEY_ESC});              // dropped
    headless_then([] { EXPECT_EQ(sentence(), "View To the rest of database file "); });
    execute();
    headless_then([] { EXPECT_EQ(listed(), std::vector<std::string>({"D004", "E005"})); });
    headless_keys({KEY_ESC, 'E'});
    run();
}

TEST(QueryView, NoMatchShowsNoCloseMatch) {
    start();
    five_records();
    headless_keys({'V', KEY_DOWN, KEY_DOWN, KEY_ENTER, KEY_ENTER, KEY_ENTER});
    headless_type("ZZZ");
    headless_keys({KEY_ENTER, KEY_ENTER});
    execute();
    expect_box("No close-match found.");
    headless_then([] { EXPECT_EQ(shown_code(), "A001    "); });
    headless_keys({'E'});
    run();
}

TEST(QueryView, EmptyFileShowsBlankDatabaseFile) {
    start();
    headless_keys({'V'});
    // On an empty file the View still opens; the message comes when the command is executed.
    execute();
    expect_box("Blank database file.");
    headless_keys({'E'});
    run();
}

// A column computed per record and 30000 bytes long: the buffer holds two rows.
FieldDesc q_big{FT_TEXT, 0, 0, 0, 30000, 10, nullptr, nullptr};
FieldDesc* big_columns[] = {&q_code, &q_big, nullptr};
const char* const big_items[] = {"Code", "Big", nullptr};
PopupList big_names = {40, 2, 12, 4, big_items, all_on};
const char* const big_header[] = {"+----------+------------+", "|   Code   |    Big     |",
                                  "+----------+------------+", nullptr};
const char* const big_footer[] = {"+----------+------------+", nullptr};
// A width counts the column's cells and one bar: 10 + 1 and 12 + 1. With the closing bar that
// makes the 25 characters of the header lines.
const int16_t big_widths[] = {11, 13};
// The row size is the sum of the stored column sizes, length plus terminator: 8 + 1 for Code and
// 30000 + 1 for Big, 30010 bytes in total. Two rows take 60020 bytes and a third would need 90030.
GridDesc big_grid = {4,          5,          25, 15, big_header, "|          |            |",
                     big_footer, big_widths, 2,  0,  0,          9 + 30001,
                     nullptr,    big_columns};
// Column 0 is left alone because it is a stored field, read through q_code; column 1 has no data
// of its own and gets its text here.
void fill_big(int column, char* out) {
    if (column == 1) std::strcpy(out, "big");
}
QueryDesc big_query = {&big_names, &big_grid, fill_big};

TEST(QueryView, FullBufferShowsNotEnoughMemoryAndWhatItFound) {
    start();
    put("A001", "Zed", "1");
    put("B002", "Mid", "2");
    put("C003", "Mid", "3");
    view_file.query = &big_query;
    headless_keys({'V'});
    execute();
    expect_box("Not enough memory.");
    headless_then([] {
        EXPECT_EQ(listed(), std::vector<std::string>({"A001", "B002"}));
        EXPECT_TRUE(on_screen("big"));
    });
    headless_keys({KEY_ESC, 'E'});
    run();
    // The descriptors are globals, so a pointer or row size left changed would outlive this run.
    EXPECT_EQ(q_big.data, nullptr);  // the columns are put back
    EXPECT_EQ(q_code.data, static_cast<void*>(rec.code));
    EXPECT_EQ(big_grid.row_size, 9 + 30001);
}

TEST(QueryView, LongSentenceScrollsLeft) {
    start();
    // The box is driven directly here, without run(), so the checks act at once. The first
    // argument selects the step: 1 opens the box, 3 appends text, 2 goes back to the bare "View "
    // and 0 takes the box away.
    view_line(1, nullptr);
    std::string text;
    // Ten words of six characters make 60. With "View " the first append gives 65 characters,
    // which still fit in the 72 cells before the cursor; the second gives 125, so the first 53
    // scroll out on the left.
    for (int i = 0; i < 10; ++i) text += "word" + std::to_string(i) + " ";
    view_line(3, text.c_str());
    view_line(3, text.c_str());
    std::string whole = "View " + text + text;
    // The last 72 characters end at column 74, the cursor on column 75.
    EXPECT_EQ(headless_row(19, 3, 72), whole.substr(whole.size() - 72));
    EXPECT_EQ(headless_char(75, 19), 0xDB);
    EXPECT_EQ(headless_char(76, 19), 0xB3);  // the frame
    view_line(2, nullptr);
    EXPECT_EQ(headless_row(19, 3, 8), "View \xE2\x96\x88  ");
    view_line(0, nullptr);
    EXPECT_EQ(headless_char(3, 19), 0xB0);
}
