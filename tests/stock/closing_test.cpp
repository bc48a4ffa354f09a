// End of period and year-end closing: the stock cards and items closed into
// the next period, the summary records, and all of it or nothing.
#include "stock/closing.h"

#include "platform/keys.h"
#include "records/layouts/summary.h"
#include "shell/keyboard.h"
#include "tests/stock/stock_fixture.h"
#include "tests/support/failing_write.h"

using namespace stock_test;

namespace {

// The stock files and SUMMARY.DAT, created empty; the run opens them itself.
void set_up() {
    set_up_stock_files();
    ASSERT_EQ(create_catalogue_file(FS_SUMMARY), 0);
}

void add_item_in(const char* code, const char* group, const std::vector<Layer>& layers,
                 const char* begin_qty = "") {
    build_product(code, layers, begin_qty);
    set_text(product_rec.group, group);
    product_file.key_num = 0;
    ASSERT_EQ(db_call(B_INSERT, &product_file), 0);
    ASSERT_EQ(stock_card_create(), 0);
}

// Sets the period's figures of an item already stored.
void set_totals(const char* code, const char* begin_value, const char* cogs,
                const std::vector<std::pair<const char*, const char*>>& totals) {
    ASSERT_EQ(read_item(code), 0);
    set_text(product_rec.begin_value, begin_value);
    set_text(product_rec.cogs, cogs);
    for (size_t k = 0; k < totals.size(); k++) {
        set_text(product_rec.totals[k].quantity, totals[k].first);
        set_text(product_rec.totals[k].value, totals[k].second);
    }
    ASSERT_EQ(db_call(B_UPDATE, &product_file), 0);
}

// Every SUMMARY.DAT record as "period group sums...", in key order.
std::vector<std::string> summaries() {
    std::vector<std::string> out;
    EXPECT_EQ(open_file(&summary_file, "SUMMARY.DAT"), 0);
    summary_len = SM_LEN;
    for (int st = db_call(B_GET_FIRST, &summary_file); st == 0;
         summary_len = SM_LEN, st = db_call(B_GET_NEXT, &summary_file)) {
        std::string s = std::string(summary_rec.period) + " " + summary_rec.group;
        for (int k = 0; k < SM_SUMS; k++) s += std::string(" ") + summary_rec.sums[k];
        out.push_back(s);
    }
    db_call(B_CLOSE, &summary_file);
    return out;
}

int run_close() {
    close_stock_files();
    int st = close_period();
    open_stock_files();
    return st;
}

TEST(EndOfPeriod, CardKeepsOnlyItsClosingBalance) {
    set_up();
    add_item_in("A", "G1", {});
    write_card("A", "5.00",
               {{"93/01/02", "000001", "10.00", SC_IN}, {"93/01/03", "000101", "4.00", SC_OUT}});
    add_item_in("B", "G1", {}, "3.00");
    std::string untouched = stored_card("B");
    ASSERT_EQ(run_close(), 0);
    ASSERT_EQ(read_card("A"), 0);
    EXPECT_EQ(stock_card_len, SC_HEADER_LEN);
    EXPECT_EQ(card_text(), "11.00 |");
    EXPECT_EQ(stored_card("B"), untouched);
    close_stock_files();
}

TEST(EndOfPeriod, ItemOpensTheNextPeriodWithItsOnHandFigures) {
    set_up();
    add_item_in(
        "A", "G1",
        {{"93/01/02", "000001", "3.00", "2.0000", 0}, {"93/01/05", "000002", "4.00", "2.5000", 0}});
    set_totals("A", "4.00", "1.50", {{"7.00", "16.00"}, {"", ""}, {"1.00", "2.00"}});
    ASSERT_EQ(read_item("A"), 0);
    std::string layers = layers_text();
    ASSERT_EQ(run_close(), 0);
    ASSERT_EQ(read_item("A"), 0);
    EXPECT_STREQ(product_rec.begin_qty, "7.00");
    EXPECT_STREQ(product_rec.begin_value, "16.00");
    EXPECT_EQ(layers_text(), layers);
    // Cleared to zero bytes, as an empty text is stored.
    const char* cleared = product_rec.cogs;
    EXPECT_EQ(std::string(cleared, sizeof product_rec.cogs),
              std::string(sizeof product_rec.cogs, '\0'));
    std::string totals(reinterpret_cast<const char*>(product_rec.totals),
                       sizeof product_rec.totals);
    EXPECT_EQ(totals, std::string(sizeof product_rec.totals, '\0'));
    EXPECT_EQ(product_len, PR_FIXED_LEN + 2 * PR_LAYER_LEN);
    close_stock_files();
}

int item_writes = 0;
int counting_write(int op, DbFile* f) {
    if (f == &product_file) item_writes++;
    return db_call_err(op, f);
}

// An item whose figures the closing would leave as they are is not written
// again: a second run with nothing moved writes no item at all.
TEST(EndOfPeriod, AnItemWithNothingToCloseIsNotWrittenAgain) {
    set_up();
    add_item_in("A", "G1", {{"93/01/02", "000001", "3.00", "2.0000", 0}});
    set_totals("A", "4.00", "1.50", {{"3.00", "6.00"}});
    add_item_in("B", "G1", {{"93/01/02", "000001", "3.00", "2.0000", 0}}, "3.00");
    set_totals("B", "6.00", "", {});
    std::string b_before = stored_item("B");
    closing_write = counting_write;
    item_writes = 0;
    EXPECT_EQ(run_close(), 0);
    EXPECT_EQ(item_writes, 1) << "A only";
    EXPECT_EQ(stored_item("B"), b_before);
    item_writes = 0;
    EXPECT_EQ(run_close(), 0);
    closing_write = db_call_err;
    EXPECT_EQ(item_writes, 0);
    EXPECT_EQ(summaries().size(), 2u) << "a summary for each run all the same";
    ASSERT_EQ(read_item("A"), 0);
    EXPECT_STREQ(product_rec.begin_qty, "3.00");
    EXPECT_STREQ(product_rec.begin_value, "6.00");
    close_stock_files();
}

// Three groups: three records of period 001 in group order, each with the
// sums of its items, however the groups' items lie in the file; a second
// run adds period 002 with nothing moved.
TEST(EndOfPeriod, OneSummaryRecordPerGroupAndPeriod) {
    set_up();
    add_item_in("C1", "TOOLS", {{"93/01/02", "000001", "2.00", "3.0000", 0}});
    add_item_in("B1", "PARTS", {{"93/01/02", "000001", "1.00", "10.0000", 0}});
    add_item_in("A1", "BOLTS", {});
    add_item_in("B2", "PARTS", {{"93/01/02", "000001", "1.00", "5.0000", 0}});
    set_totals("C1", "1.00", "0.50",
               {{"1", "2.00"}, {"", "0.25"}, {"", "3.00"}, {"", "0.75"}, {"", "-1.00"}});
    set_totals("B1", "10.00", "4.00", {{"", "1.00"}, {"", ""}, {"", "20.00"}});
    set_totals("B2", "2.50", "", {{"", "3.00"}});
    ASSERT_EQ(run_close(), 0);
    EXPECT_EQ(summaries(), (std::vector<std::string>{
                               "001 BOLTS 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00",
                               "001 PARTS 4.00 0.00 20.00 0.00 0.00 12.50 15.00 4.00",
                               "001 TOOLS 2.00 0.25 3.00 0.75 -1.00 1.00 6.00 0.50",
                           }));
    ASSERT_EQ(run_close(), 0);
    std::vector<std::string> all = summaries();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[3], "002 BOLTS 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00");
    EXPECT_EQ(all[4], "002 PARTS 0.00 0.00 0.00 0.00 0.00 15.00 15.00 0.00");
    EXPECT_EQ(all[5], "002 TOOLS 0.00 0.00 0.00 0.00 0.00 6.00 6.00 0.00");
    close_stock_files();
}

// Every record of the three files, as stored.
std::string all_files() {
    std::string s;
    for (const char* code : {"A", "B", "C"}) s += stored_item(code) + "|" + stored_card(code) + "|";
    for (const std::string& r : summaries()) s += r + "|";
    return s;
}

// A write that fails half-way (after the cards, inside the items): nothing
// of the run is kept, and the failure is shown once, after the abort.
TEST(EndOfPeriod, FailureHalfWayLeavesEveryFileAsItWas) {
    set_up();
    for (const char* code : {"A", "B", "C"}) {
        add_item_in(code, code, {{"93/01/02", "000001", "2.00", "3.0000", 0}});
        write_card(code, "1.00", {{"93/01/02", "000001", "2.00", SC_IN}});
        set_totals(code, "1.00", "", {{"2.00", "6.00"}});
    }
    ASSERT_EQ(run_close(), 0);  // period 001
    for (const char* code : {"A", "B", "C"}) {
        write_card(code, "3.00", {{"93/02/02", "000002", "1.00", SC_OUT}});
        set_totals(code, "6.00", "3.00", {{"", ""}, {"", ""}, {"1.00", "4.00"}});
    }
    std::string before = all_files();
    for (int fail_at : {0, 2, 4, 5, 7}) {
        failing::fail_after(fail_at);
        headless_then([] {
            EXPECT_NE(headless_screen().find("BTRIEVE error on status 18."), std::string::npos);
        });
        headless_keys({KEY_ENTER});
        EXPECT_EQ(run_close(), BS_DISK_FULL) << fail_at;
        EXPECT_EQ(headless_pending(), 0);
        EXPECT_EQ(all_files(), before) << "failing write " << fail_at;
    }
    failing::stop_failing();
    ASSERT_EQ(run_close(), 0);
    EXPECT_NE(all_files(), before);
    close_stock_files();
}

// A closing figure too wide for its field (here the new beginning value of
// 9999999999.99 at 9999999.9999) is never cut: "Number too large." and no
// file changes.
TEST(EndOfPeriod, FigureTooLargeForItsFieldLeavesEveryFileAsItWas) {
    set_up();
    add_item_in("A", "G1", {{"93/01/02", "000001", "2.00", "3.0000", 0}});
    write_card("A", "1.00", {{"93/01/02", "000001", "2.00", SC_IN}});
    add_item_in("B", "G2", {{"93/01/02", "000001", "9999999999.99", "9999999.9999", 0}});
    std::string before = all_files();
    headless_then([] {
        EXPECT_NE(headless_screen().find("Number too large."), std::string::npos)
            << headless_screen();
    });
    headless_keys({KEY_ENTER});
    EXPECT_EQ(run_close(), PS_NUMBER_TOO_LARGE);
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(all_files(), before);
    close_stock_files();
}

TEST(EndOfPeriod, ConfirmationGuardsTheRun) {
    set_up();
    add_item_in("A", "G1", {{"93/01/02", "000001", "2.00", "3.0000", 0}});
    write_card("A", "1.00", {{"93/01/02", "000001", "2.00", SC_IN}});
    std::string before = stored_item("A") + stored_card("A");
    close_stock_files();
    headless_then(
        [] { EXPECT_NE(headless_screen().find("End of Period Process"), std::string::npos); });
    headless_keys({'A'});  // ABORT in the first box
    end_of_period();
    headless_keys({'C', 'A'});  // CONTINUE, then ABORT in the verify box
    end_of_period();
    EXPECT_EQ(headless_pending(), 0);
    open_stock_files();
    EXPECT_EQ(stored_item("A") + stored_card("A"), before);
    EXPECT_TRUE(summaries().empty());
    close_stock_files();
    headless_keys({'C', 'C'});
    end_of_period();
    open_stock_files();
    EXPECT_EQ(summaries().size(), 1u);
    close_stock_files();
}

// Year-end empties SUMMARY.DAT: the next End of period writes 001 again.
TEST(YearEnd, EmptiesTheSummaryAndNumberingStartsAgain) {
    set_up();
    add_item_in("A", "G1", {});
    ASSERT_EQ(run_close(), 0);
    ASSERT_EQ(run_close(), 0);
    ASSERT_EQ(summaries().size(), 2u);
    close_stock_files();
    headless_then([] { EXPECT_NE(headless_screen().find("Year-end Process"), std::string::npos); });
    headless_keys({'C', 'C'});
    year_end_closing();
    EXPECT_EQ(headless_pending(), 0);
    open_stock_files();
    EXPECT_TRUE(summaries().empty());
    ASSERT_EQ(run_close(), 0);
    EXPECT_EQ(summaries(),
              (std::vector<std::string>{"001 G1 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00"}));
    close_stock_files();
}

}  // namespace
