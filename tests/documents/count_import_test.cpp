// A stock count from CSV: a good file becomes count documents of twenty
// lines posted as the screen posts them; a bad one has every error listed
// and changes nothing; a dry run writes nothing; vanaux takes it with
// --date.
#include <cstdio>
#include <fstream>

#include "returns_fixture.h"

using namespace rt;

namespace {

// Feeds CSV texts to count_import and compares the books before and after. The tests share one
// company, built anew by each, and read the results as count documents, lots and stock card
// entries. They cover a good file, a file with bad rows, a dry run and the vanaux command, which
// reads the same count.csv from the current directory.
FILE* csv_file(const std::string& text) {
    {
        // The inner block closes the stream, so the whole text is on disk before the file is
        // opened for reading.
        std::ofstream out("count.csv", std::ios::binary);
        out << text;
    }
    return std::fopen("count.csv", "rb");
}

// ITEM1 with 20 on hand, and the tools T00..T21 with nothing.
void company_with_tools() {
    start_returns_company();
    receive("ITEM1", "000001", "20.00", "2.0000", "26/01/05");
    // Together with ITEM1 these make 23 lines, enough to run over the twenty that one document
    // takes.
    for (int i = 0; i < 22; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "T%02d", i);
        ProductRecord r = make_item(code, "FOOD");
        put_text_field(r.cost, "3.00");
        put_item(r, 0);
    }
}

}  // namespace

TEST(CountImport, AGoodFileBecomesCountsOfTwentyLinesPostedInOneGo) {
    company_with_tools();
    std::string text = "Counted;Item Code\r\n 18 ; item1 \r\n";  // as a spreadsheet saves it
    for (int i = 0; i < 22; ++i) {
        char row[32];
        // The comma is a decimal comma here, since the fields are parted by semicolons: 1,5 is
        // posted as 1.50.
        std::snprintf(row, sizeof row, "1,5;T%02d\r\n", i);
        text += row;
    }
    FILE* in = csv_file(text);
    CountImported done;
    std::string error;
    ASSERT_TRUE(count_import(in, "count.csv", "26/12/31", "Shelves", false, &done, &error))
        << error;
    std::fclose(in);
    EXPECT_EQ(done.documents, 2);
    EXPECT_EQ(done.lines, 23);
    EXPECT_STREQ(done.first, "I00001");
    EXPECT_STREQ(done.last, "I00002");

    int len = 0;
    CountRecord first = read_count("I00001", &len);
    EXPECT_EQ(len, SK_HEADER_LEN + 20 * SK_LINE_LEN);
    EXPECT_STREQ(first.h.date, "26/12/31");
    EXPECT_STREQ(first.h.note, "Shelves");
    EXPECT_STREQ(first.lines[0].counted, "18.00");
    EXPECT_STREQ(first.lines[0].onhand, "20.00");
    CountRecord next = read_count("I00002", &len);
    // The first document takes ITEM1 and T00 to T18, which leaves T19, T20 and T21 for this one,
    // so T21 is at index 2.
    EXPECT_EQ(len, SK_HEADER_LEN + 3 * SK_LINE_LEN);
    EXPECT_STREQ(next.lines[2].item_code, padded("T21", 16).c_str());
    EXPECT_EQ(lots("ITEM1"), "18.00@2.0000 000001");
    // A count posts only the difference: 18.00 counted against 20.00 on hand goes out as 2.00.
    EXPECT_EQ(entries("ITEM1"), "000001 in 20.00; I00001 out 2.00");
    EXPECT_EQ(lots("T00"), "1.50@3.0000 I00001");
    EXPECT_EQ(lots("T21"), "1.50@3.0000 I00002");
    // The adjustment is valued at the item's cost: 1.50 at 3.00 is 4.50.
    EXPECT_STREQ(read_item("T21").totals[MV_ADJUST].value, "4.50");
    expect_books_agree();
}

TEST(CountImport, EveryBadRowIsListedAndNothingIsWritten) {
    company_with_tools();
    std::string before = dump_books();
    FILE* in = csv_file(
        "item_code,counted\n"
        "ITEM1,5\n"
        "NOPE,1\n"     // not on file
        "ITEM1,6\n"    // twice
        "T00,-1\n"     // negative
        "T01,\n"       // no count
        "T02,1.234\n"  // three decimals
        "T03,7\n");
    CountImported done;
    std::string error;
    EXPECT_FALSE(count_import(in, "count.csv", "26/12/31", "", false, &done, &error));
    std::fclose(in);
    for (const char* at :
         {"count.csv:3:1: ", "count.csv:4:1: ", "count.csv:5:", "count.csv:6:", "count.csv:7:"})
        EXPECT_NE(error.find(at), std::string::npos) << at << "\n" << error;
    EXPECT_NE(error.find("no item NOPE on file"), std::string::npos) << error;
    EXPECT_NE(error.find("counted already on line 2"), std::string::npos) << error;
    EXPECT_EQ(error.find("count.csv:8:"), std::string::npos) << error;
    EXPECT_EQ(dump_books(), before);
}

TEST(CountImport, ADryRunChecksAndWritesNothing) {
    company_with_tools();
    std::string before = dump_books();
    FILE* in = csv_file("item_code,counted\nITEM1,5\nT00,2\n");
    CountImported done;
    std::string error;
    EXPECT_TRUE(count_import(in, "count.csv", "26/12/31", "", true, &done, &error)) << error;
    std::fclose(in);
    // The dry run still counts the lines it would post, but no document is made.
    EXPECT_EQ(done.lines, 2);
    EXPECT_EQ(done.documents, 0);
    EXPECT_EQ(dump_books(), before);
}

TEST(CountImport, VanauxTakesACountWithItsDate) {
    company_with_tools();
    // Only the file on disk is wanted here, so the handle is closed at once and vanaux opens the
    // file itself.
    std::fclose(csv_file("item_code,counted\nITEM1,19\n"));
    std::string vanaux = std::string(VANTOR_BIN_DIR) + "/vanaux import STKCOUNT.TRN count.csv";
    FILE* p = popen((vanaux + " --date 2026-12-31 2>&1").c_str(), "r");
    char out[256] = {};
    size_t n = std::fread(out, 1, sizeof out - 1, p);
    out[n] = '\0';
    EXPECT_EQ(pclose(p), 0) << out;
    EXPECT_STREQ(out, "STKCOUNT.TRN: 1 item counted on I00001\n");
    EXPECT_EQ(lots("ITEM1"), "19.00@2.0000 000001");
    EXPECT_NE(std::system((vanaux + " >/dev/null 2>&1").c_str()), 0);  // no date
    // A month of 13 must be refused, just as a missing date is.
    EXPECT_NE(std::system((vanaux + " --date 2026-13-01 >/dev/null 2>&1").c_str()), 0);
}
