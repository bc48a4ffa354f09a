// The inventory valuation and the yearly summary, printed from small
// fixtures and compared with their expected printouts byte for byte.
#include <sstream>

#include "platform/keys.h"
#include "records/layouts/product.h"
#include "records/layouts/summary.h"
#include "reports/report_frame.h"
#include "reports/reports.h"
#include "tests/reports/reports_fixture.h"

namespace {

ProductRecord item(const char* code, const char* group, const char* warehouse,
                   std::vector<mt::Layer> layers = {}) {
    ProductRecord p = mt::make_item(code, group, layers);
    mt::put_text_field(p.warehouse, mt::padded(warehouse, 15));
    return p;
}

// Three items: two in TOOLS (one of them in EAST), one alone in PARTS, which
// sold 1,000.00 at a cost of 600.00.
void three_items() {
    mt::start();
    rt::set_company("ACME TRADING COMPANY");
    ProductRecord a = item("A100", "TOOLS", "WEST", {{"3.00", "2.0000", 0}, {"4.00", "2.5000", 0}});
    mt::put_text_field(a.begin_value, "10.00");
    mt::put_text_field(a.totals[0].value, "6.00");
    mt::put_item(a, 2, false);
    ProductRecord b = item("B200", "PARTS", "WEST", {{"10.00", "60.0000", 0}});
    mt::put_text_field(b.begin_value, "1200.00");
    mt::put_text_field(b.totals[0].value, "0.00");
    mt::put_text_field(b.totals[2].value, "1000.00");
    mt::put_text_field(b.cogs, "600.00");
    mt::put_item(b, 1, false);
    ProductRecord c = item("C300", "TOOLS", "EAST");
    mt::put_text_field(c.begin_value, "5.00");
    mt::put_text_field(c.totals[4].value, "5.00");
    mt::put_item(c, 0, false);
}

// The order list opens on "Order by group code": the first two cannot be
// chosen. downs: further steps down the list.
void run_valuation_report(int downs) {
    for (int i = 0; i < downs; i++) headless_keys({KEY_DOWN});
    headless_keys({KEY_ENTER, KEY_ENTER});
    inventory_valuation_report();
    EXPECT_EQ(headless_pending(), 0);
}

TEST(Valuation, ByGroupAndByWarehouseAsExpected) {
    three_items();
    run_valuation_report(0);
    EXPECT_EQ(rt::utf8(headless_printer()), rt::utf8(rt::expected("valuation_by_group.txt")));
    headless_printer_clear();
    run_valuation_report(1);
    EXPECT_EQ(rt::utf8(headless_printer()), rt::utf8(rt::expected("valuation_by_warehouse.txt")));
    // Each job named after the report and the minute it was printed (the headless clock's).
    EXPECT_EQ(headless_printer_titles(),
              (std::vector<std::string>{"Inventory valuation 20261220-1030",
                                        "Inventory valuation 20261220-1030"}));
}

// Home and Up cannot reach the first two orders; the next listing can.
TEST(Valuation, FirstTwoOrdersRefusedThenFreeAgain) {
    three_items();
    headless_keys({KEY_HOME});
    headless_then(
        [] { EXPECT_EQ(headless_attr(4, 5), 0x0C) << "Order by group code highlighted"; });
    headless_keys({KEY_UP});
    headless_then([] { EXPECT_EQ(headless_attr(4, 6), 0x0C) << "Up wrapped to warehouse"; });
    headless_keys({KEY_ESC});
    inventory_valuation_report();
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(headless_printer(), "");
    headless_keys({KEY_ENTER, KEY_ENTER});  // Order by item code#, entire
    inventory_listing_report(0);
    EXPECT_EQ(headless_pending(), 0);
    std::string out = rt::utf8(headless_printer());
    EXPECT_LT(out.find("│ A100"), out.find("│ B200"));
    EXPECT_LT(out.find("│ B200"), out.find("│ C300"));
}

TEST(Valuation, EmptyScopeShowsNoCloseMatch) {
    mt::start();
    headless_keys({KEY_ENTER, KEY_ENTER});
    mt::expect_box("No close-match found.");
    inventory_valuation_report();
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(headless_printer(), "");
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) n++;
    return n;
}

// 50 items of one group: 48 on the first page, closed by the table's
// closing line; the last two, the TOTAL block and the GRAND TOTAL on the next.
TEST(Valuation, FortyEightLinesAPage) {
    mt::start();
    for (int i = 1; i <= 50; i++) {
        char code[16];
        std::snprintf(code, sizeof code, "I%03d", i);
        mt::put_item(item(code, "TOOLS", "WEST"), 0, false);
    }
    run_valuation_report(0);
    std::vector<std::string> pages = rt::pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(count_of(pages[0], "│ I0"), 48);
    EXPECT_EQ(count_of(pages[0], "T O T A L"), 0);
    EXPECT_NE(pages[0].find("└──────────────────┴"), std::string::npos);
    EXPECT_NE(pages[1].find("Page:   2\n"), std::string::npos);
    EXPECT_EQ(count_of(pages[1], "│ I0"), 2);
    EXPECT_EQ(count_of(pages[1], "* * *   T O T A L"), 1);
    EXPECT_EQ(count_of(pages[1], "G R A N D"), 1);
}

// A group break takes three lines (the TOTAL block and the rule that opens
// the next group) of the page's 48: the first group's size decides whether
// the next group's items still start on page 1.
TEST(Valuation, AGroupBreakNearTheEndOfAPageCountsThreeLines) {
    struct {
        int first;     // items of group AAA
        int on_page1;  // items of group BBB printed on page 1
    } cases[] = {
        {43, 2},
        {44, 1},
        {45, 0},
    };
    for (const auto& c : cases) {
        mt::start();
        for (int i = 1; i <= c.first + 3; i++) {
            char code[16];
            std::snprintf(code, sizeof code, "I%03d", i);
            mt::put_item(item(code, i <= c.first ? "AAA" : "BBB", "WEST"), 0, false);
        }
        headless_printer_clear();
        run_valuation_report(0);
        std::vector<std::string> pages = rt::pages();
        ASSERT_EQ(pages.size(), 2u) << c.first;
        EXPECT_EQ(count_of(pages[0], "│ AAA"), c.first) << c.first;
        EXPECT_EQ(count_of(pages[0], "* * *   T O T A L"), 1) << c.first;
        EXPECT_EQ(count_of(pages[0], "│ BBB"), c.on_page1) << c.first << "\n" << pages[0];
        EXPECT_EQ(count_of(pages[1], "│ BBB"), 3 - c.on_page1) << c.first;
    }
}

void put_summary(const char* period, const char* group, std::vector<const char*> sums) {
    SummaryRecord r{};
    mt::put_text_field(r.period, period);
    mt::put_text_field(r.group, mt::padded(group, 10));
    for (size_t k = 0; k < sums.size(); k++) mt::put_text_field(r.sums[k], sums[k]);
    Probe p("SUMMARY.DAT");
    ASSERT_EQ(p.insert(&r, SM_LEN), 0);
}

// Two closed periods of three groups each (BOLTS has no group record).
void two_periods() {
    mt::start();
    ASSERT_EQ(create_file(&file_specs[FS_SUMMARY]), 0);
    rt::set_company("ACME TRADING COMPANY");
    mt::put_group("PARTS", "Spare parts");
    mt::put_group("TOOLS", "Hand tools");
    for (const char* period : {"001", "002"}) {
        put_summary(period, "BOLTS", {"1.00", "", "", "", "", "2.00", "3.00", ""});
        put_summary(period, "PARTS",
                    {"0.00", "0.00", "1000.00", "0.00", "0.00", "1200.00", "600.00", "600.00"});
        put_summary(period, "TOOLS",
                    {"6.00", "1.50", "20.00", "2.00", "1.00", "10.00", "16.00", "12.25"});
    }
}

TEST(YearlySummary, TwoPeriodsOfThreeGroupsAsExpected) {
    two_periods();
    yearly_summary_report();
    EXPECT_EQ(rt::utf8(headless_printer()), rt::utf8(rt::expected("yearly_summary.txt")));
    EXPECT_EQ(headless_printer_titles(), std::vector<std::string>{"Yearly summary 20261220-1030"});
}

TEST(YearlySummary, EmptyFileIsBlank) {
    mt::start();
    ASSERT_EQ(create_file(&file_specs[FS_SUMMARY]), 0);
    mt::expect_box("Blank database file.");
    yearly_summary_report();
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(headless_printer(), "");
}

// A period that changes just as a page fills: the next page begins with the
// new period's row, not with a separator under its headings.
TEST(YearlySummary, NoSeparatorAtTheTopOfAPage) {
    mt::start();
    ASSERT_EQ(create_file(&file_specs[FS_SUMMARY]), 0);
    for (int i = 1; i <= 48; i++) {
        char group[16];
        std::snprintf(group, sizeof group, "G%02d", i);
        put_summary("001", group, {});
    }
    put_summary("002", "G01", {});
    yearly_summary_report();
    std::vector<std::string> pages = rt::pages();
    ASSERT_EQ(pages.size(), 2u);
    std::string heading_rule = "├────────┼────────────┼";
    EXPECT_EQ(count_of(pages[0], heading_rule), 1);
    EXPECT_EQ(count_of(pages[1], heading_rule), 1);
    size_t rule = pages[1].find(heading_rule);
    size_t row = pages[1].find("\n", rule) + 1;
    EXPECT_EQ(pages[1].substr(row, 18), "│   002  │ G01");
}

TEST(YearlySummary, AbortAtThePrinterPrintsNothing) {
    two_periods();
    headless_printer_status(0x48);
    mt::expect_box("Printer is power off.", 'A');
    yearly_summary_report();
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(headless_printer(), "");
}

}  // namespace
