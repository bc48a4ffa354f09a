// The stock ledger window (F5 of the inventory master) and its printout.
#include <cstdio>

#include "platform/keys.h"
#include "reports/stock_ledger.h"
#include "shell/keyboard.h"
#include "shell/screen.h"
#include "tests/stock/stock_fixture.h"
#include "tests/support/screen_picture.h"

using namespace stock_test;

namespace {

// Writes one raw record into a new GROUP.MST, with the code at offset 0 and the name at offset 11.
// The code may have at most 10 characters, or the name overwrites its terminator; the name has
// room for 44. It returns void because the ASSERT macros need that.
void add_group(const char* code, const char* name) {
    static uint8_t buf[56];
    static uint16_t len;
    static char key[KEY_BUF_SIZE];
    DbFile g = make_db_file(buf, &len, key);
    ASSERT_EQ(create_catalogue_file(FS_GROUP), 0);
    // The open call takes the file name from the key buffer.
    std::strcpy(key, "GROUP.MST");
    ASSERT_EQ(db_call(B_OPEN, &g), 0);
    // Clears the record so that the bytes around the two texts go to the file as zeros.
    std::memset(buf, 0, sizeof buf);
    std::strcpy(reinterpret_cast<char*>(buf), code);
    std::strcpy(reinterpret_cast<char*>(buf) + 11, name);
    len = 56;
    ASSERT_EQ(db_call(B_INSERT, &g), 0);
    ASSERT_EQ(db_call(B_CLOSE, &g), 0);
}

// WIDGET of group GRP ("Hardware") with a card of the given entries, left in
// product_rec as the inventory master would show it.
void set_up_item(const char* balance, const std::vector<Entry>& entries) {
    set_up_stock_files();
    add_group("GRP", "Hardware");
    add_item("WIDGET", {});
    write_card("WIDGET", balance, entries);
    ASSERT_EQ(read_item("WIDGET"), 0);
    // These three texts are set in memory only and are not written to the file. Another
    // read_item() after this point would replace them with the stored ones.
    set_text(product_rec.description, "Steel widget, large");
    set_text(product_rec.unit, "BOX");
    set_text(product_rec.warehouse, "NORTH");
    // A desktop to come back to.
    fill_rect(0, 0, 80, 25, 0x70);
    // Row 12 gets a shade pattern, so that the desktop is not blank all over: the picture of the
    // window shows it just right of the frame, and a row not put back on closing would show up in
    // the snapshot.
    put_text(0, 12, 0x70, "%s", repeat_char(0xB0, 80));
}

// On a balance forward of 5.00 these run to 15.00, 12.00 and 14.50, so one receipt after an issue
// is covered too.
std::vector<Entry> three_entries() {
    return {{"93/01/10", "000001", "10.00", SC_IN},
            {"93/01/15", "000101", "3.00", SC_OUT},
            {"93/02/01", "000002", "2.50", SC_IN}};
}

// Both end rows are included, and each row ends in a newline, the last one as well.
std::string rows(int from, int to, int col, int width) {
    std::string s;
    for (int r = from; r <= to; r++) s += headless_row(r, col, width) + "\n";
    return s;
}

// stock_ledger_screen() returns only when the window closes, so the checks and keys are queued
// beforehand and run in that order while it is open. The zero from headless_pending() shows that
// all of them were used.
TEST(StockLedger, ShowsTheCardWithRunningBalances) {
    set_up_item("5.00", three_entries());
    // A value other than the 0 the ledger works with, so that the test can see both the switch
    // while the window is open and the return to 3 after it.
    product_file.key_num = 3;
    std::string before = snapshot();
    headless_then([] {
        EXPECT_EQ(rows(2, 21, 3, 75),
                  "┌┬──────────────────────────────────────────────────────────────────────┐  \n"
                  "├┘                       S T O C K   L E D G E R                        │  \n"
                  "├───────────────────────────────────────────────────────────────────────┤  \n"
                  "│    Item Code#: WIDGET                                                 │  \n"
                  "│   Description: Steel widget, large                                    │  \n"
                  "│    Group Code: GRP                                                    │  \n"
                  "│    Group Name: Hardware                                               │  \n"
                  "│    Unit Count: BOX                                                    │  \n"
                  "│     Warehouse: NORTH                   Balance Forward:          5.00 │  \n"
                  "├──────────┬────────────┬───────────────┬───────────────┬───────────────┤  \n"
                  "│   Date   │  Doc. No.  │    Received   │     Issued    │    Balance    │░░\n"
                  "├──────────┼────────────┼───────────────┼───────────────┼───────────────┤  \n"
                  "│ 01/10/93 │   000001   │         10.00 │               │         15.00 │  \n"
                  "│ 01/15/93 │   000101   │               │          3.00 │         12.00 │  \n"
                  "│ 02/01/93 │   000002   │          2.50 │               │         14.50 │  \n"
                  "│          │            │               │               │               │  \n"
                  "│          │            │               │               │               │  \n"
                  "│          │            │               │               │               │  \n"
                  "└──────────┴────────────┴───────────────┴───────────────┴───────────────┘  \n"
                  "                                                                           \n");
        // headless_attr() takes the column first and then the row, the reverse of headless_row().
        // Column 28 of row 3 is the first letter of the title.
        EXPECT_EQ(headless_attr(28, 3), 0x17);
        EXPECT_EQ(headless_attr(20, 6), 0x1E);  // description
        EXPECT_EQ(headless_attr(20, 8), 0x1E);  // group name
        EXPECT_EQ(product_file.key_num, 0);
    });
    headless_keys({KEY_DOWN, KEY_DOWN, KEY_ESC});
    stock_ledger_screen();
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(product_file.key_num, 3);
    // Looking through the card and leaving must send nothing to the printer.
    EXPECT_EQ(headless_printer(), "");
    close_stock_files();
}

// No keys are queued, because the call has to return without waiting for one. The refusal is a
// single bell and an untouched screen. The flag is global, so it is cleared again at once.
TEST(StockLedger, RefusedWhileAnEntryIsOpen) {
    set_up_item("5.00", three_entries());
    std::string before = snapshot();
    int bells = headless_bells();
    product_entry_open = 1;
    stock_ledger_screen();
    product_entry_open = 0;
    EXPECT_EQ(headless_bells(), bells + 1);
    EXPECT_EQ(snapshot(), before);
    close_stock_files();
}

// The item stays and only its card is deleted, which differs from a card without entries: that one
// still opens the window.
TEST(StockLedger, NoCardNoWindow) {
    set_up_item("5.00", {});
    stock_card_delete();
    std::string before = snapshot();
    headless_then([] {
        EXPECT_NE(headless_screen().find("No close-match found."), std::string::npos);
        EXPECT_EQ(headless_screen().find("S T O C K"), std::string::npos);
    });
    headless_keys({KEY_ESC});
    stock_ledger_screen();
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(snapshot(), before);
    close_stock_files();
}

TEST(StockLedger, EmptyCardShowsOnlyTheBalanceForward) {
    set_up_item("7.25", {});
    headless_then([] {
        EXPECT_EQ(headless_row(10, 44, 31), "Balance Forward:          7.25 ");
        std::string blank =
            "│          │            │               │               │               │";
        // Rows 14 to 19 are the six entry rows of the window.
        for (int r = 14; r <= 19; r++) EXPECT_EQ(headless_row(r, 3, 73), blank) << r;
    });
    headless_keys({KEY_ESC});
    stock_ledger_screen();
    EXPECT_EQ(headless_pending(), 0);
    close_stock_files();
}

// A running balance that comes to nothing is 0.00, never "-0.00", on the
// screen and on paper.
TEST(StockLedger, BalanceThatComesToNothingHasNoSign) {
    // In doubles 0.30 - 0.10 - 0.20 comes to about -3e-17, which plain formatting with two
    // decimals would show as "-0.00".
    set_up_item("0.30",
                {{"93/01/10", "000101", "0.10", SC_OUT}, {"93/01/15", "000102", "0.20", SC_OUT}});
    headless_then([] {
        EXPECT_EQ(headless_row(15, 3, 73),
                  "│ 01/15/93 │   000102   │               │          0.20 │          0.00 │");
        EXPECT_STREQ(ledger_rows[1].balance, "0.00");
    });
    headless_keys({KEY_ALT_P, KEY_ESC});
    stock_ledger_screen();
    EXPECT_EQ(headless_printer().find("-0.00"), std::string::npos);
    // The printer receives code page 437, where the vertical line is the single byte B3, while the
    // screen rows are compared as UTF-8 text.
    EXPECT_NE(headless_printer().find("0.20 \xB3          0.00 \xB3"), std::string::npos);
    close_stock_files();
}

// A running balance too wide for its text shows as too wide, never cut to
// another number.
TEST(StockLedger, BalanceTooWideShowsAsSuch) {
    // One more makes 10000000000.99, which is 14 characters even without commas, and the column
    // has 13. It is filled with asterisks instead.
    set_up_item("9999999999.99", {{"93/01/10", "000001", "1.00", SC_IN}});
    headless_then([] {
        EXPECT_EQ(headless_row(14, 3, 73),
                  "│ 01/10/93 │   000001   │          1.00 │               │ ************* │");
    });
    headless_keys({KEY_ESC});
    stock_ledger_screen();
    close_stock_files();
}

// ---- The printout -----------------------------------------------------------------------

// The page the printout should hold, built from the format of the page.
std::string expected_page(const char* balance, const std::vector<std::string>& entries) {
    // Each line of the frame is 73 characters wide, 71 of them inside the borders. The widths in
    // the formats below add up to that, for example 14 + 2 + 55 for a label, its colon and space,
    // and the value.
    std::string p = "\x1bP\n\n\n";
    p += "┌┬";
    for (int i = 0; i < 70; i++) p += "─";
    p += "┐\n";
    char line[512];
    // printf counts bytes, and a line character takes three in UTF-8. They stand outside the
    // padded fields, so the padding still comes out right.
    std::snprintf(line, sizeof line, "├┘%46s%24s│\n", "S T O C K   L E D G E R", "");
    p += line;
    p += "├";
    for (int i = 0; i < 71; i++) p += "─";
    p += "┤\n";
    const char* labels[] = {"Item Code#", "Description", "Group Code", "Group Name", "Unit Count"};
    const char* values[] = {"WIDGET", "Steel widget, large", "GRP", "Hardware", "BOX"};
    for (int i = 0; i < 5; i++) {
        std::snprintf(line, sizeof line, "│%14s: %-55s│\n", labels[i], values[i]);
        p += line;
    }
    std::snprintf(line, sizeof line, "│%14s: %-24sBalance Forward: %13s │\n", "Warehouse", "NORTH",
                  balance);
    p += line;
    p += "├──────────┬────────────┬───────────────┬───────────────┬───────────────┤\n"
         "│   Date   │  Doc. No.  │    Received   │     Issued    │    Balance    │\n"
         "├──────────┼────────────┼───────────────┼───────────────┼───────────────┤\n";
    for (const std::string& e : entries) p += e + "\n";
    // A page has 42 entry rows whatever the card holds, so the rest is filled with empty ones: 39
    // after three entries, 41 after one.
    for (size_t i = entries.size(); i < 42; i++)
        p += "│          │            │               │               │               │\n";
    p += "└──────────┴────────────┴───────────────┴───────────────┴───────────────┘\n\f";
    // Converted only once the page is complete, since the text above is UTF-8 and the printer gets
    // one byte for each line character.
    return cp437(p);
}

// Pass the received or issued quantity already padded to 13 characters, as in "        10.00",
// because its cell is left-aligned and an empty text must give a blank cell. The balance is
// aligned here and can be passed bare.
std::string entry_line(const char* date, const char* doc, const char* in, const char* out,
                       const char* balance) {
    char line[512];
    std::snprintf(line, sizeof line, "│ %s │   %s   │ %-14s│ %-14s│ %13s │", date, doc, in, out,
                  balance);
    return line;
}

// The earlier output is cleared first, so that callers can compare everything the printer got with
// the whole expected page.
void print_from_window() {
    headless_printer_clear();
    headless_keys({KEY_ALT_P, KEY_ESC});
    stock_ledger_screen();
    EXPECT_EQ(headless_pending(), 0);
}

TEST(StockLedgerPrint, EmptyCardPrintsOnePageOfEmptyRows) {
    set_up_item("7.25", {});
    print_from_window();
    EXPECT_EQ(headless_printer(), expected_page("7.25", {}));
    close_stock_files();
}

TEST(StockLedgerPrint, EntriesAndTheirBalances) {
    set_up_item("5.00", three_entries());
    print_from_window();
    EXPECT_EQ(
        headless_printer(),
        expected_page("5.00", {entry_line("01/10/93", "000001", "        10.00", "", "15.00"),
                               entry_line("01/15/93", "000101", "", "         3.00", "12.00"),
                               entry_line("02/01/93", "000002", "         2.50", "", "14.50")}));
    close_stock_files();
}

// 43 entries: a full page, then one with the last entry, headed with the
// balance after the 42nd.
TEST(StockLedgerPrint, FortyThreeEntriesMakeTwoPages) {
    std::vector<Entry> entries;
    // One buffer for each number, six digits and the terminator. They are read again below for the
    // expected rows.
    static char docs[43][7];
    for (int i = 0; i < 43; i++) {
        std::snprintf(docs[i], sizeof docs[i], "%06d", i + 1);
        entries.push_back({"93/03/01", docs[i], "1000.00", SC_IN});
    }
    set_up_item("500.00", entries);
    print_from_window();

    std::vector<std::string> first, second;
    for (int i = 0; i < 42; i++) {
        // Worked out apart from the ledger: 1,500 after the first entry and 42,500 after the 42nd,
        // which is also the balance forward of the second page.
        double b = 500.0 + 1000.0 * (i + 1);
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", b);
        // Through the picture 99,999,999.99.
        std::string digits = text, grouped;
        for (size_t k = 0; k < digits.size(); k++) {
            // A comma goes in where the digits still to come are a multiple of three: in 42500
            // that is at k = 2, giving 42,500. The test on k keeps a number such as 500 from
            // starting with a comma.
            if (k && (digits.size() - k) % 3 == 0) grouped += ',';
            grouped += digits[k];
        }
        grouped += ".00";
        first.push_back(entry_line("03/01/93", docs[i], "     1,000.00", "", grouped.c_str()));
    }
    second.push_back(entry_line("03/01/93", "000043", "     1,000.00", "", "43,500.00"));
    // The pages are compared as one run of bytes, so a missing form feed or an extra page fails as
    // well.
    EXPECT_EQ(headless_printer(),
              expected_page("500.00", first) + expected_page("42,500.00", second));
    close_stock_files();
}

TEST(StockLedgerPrint, AbortAtThePrinterPrintsNothing) {
    set_up_item("5.00", three_entries());
    headless_printer_clear();
    // The status is set before the print key is queued, so that the attempt to print meets a
    // printer that is off and brings up the box.
    headless_printer_status(0x48);  // power off
    headless_keys({KEY_ALT_P});
    headless_then(
        [] { EXPECT_NE(headless_screen().find("Printer is power off."), std::string::npos); });
    // The A answers the printer box and the ESC closes the ledger behind it. With both keys used
    // and no output, the abort has dropped the whole printout.
    headless_keys({'A', KEY_ESC});  // ABORT, then leave the window
    stock_ledger_screen();
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(headless_printer(), "");
    close_stock_files();
}

}  // namespace
