// The six inventory listings, printed from a small fixture and compared with
// their expected printouts byte for byte.
#include <map>
#include <sstream>

#include "app/app.h"
#include "platform/keys.h"
#include "records/layouts/product.h"
#include "reports/report_frame.h"
#include "reports/reports.h"
#include "tests/reports/reports_fixture.h"

namespace {

// Three items of two groups: one without layers (minimum 5), one with two
// layers and a card with entries, one whose on-hand equals both its minimum
// and maximum.
void three_items() {
    mt::start();
    rt::set_company("ACME TRADING COMPANY");
    ProductRecord a = mt::make_item("A100", "TOOLS");
    mt::put_text_field(a.min_qty, "5.00");
    mt::put_text_field(a.max_qty, "10.00");
    mt::put_text_field(a.price, "12.50");
    mt::put_item(a, 0);
    ProductRecord b =
        mt::make_item("B200", "PARTS", {{"3.00", "2.0000", 0}, {"4.00", "2.5000", 0}});
    mt::put_text_field(b.begin_qty, "2.00");
    mt::put_text_field(b.totals[0].quantity, "7.00");
    mt::put_text_field(b.totals[2].quantity, "2.00");
    mt::put_text_field(b.max_qty, "6.00");
    mt::put_text_field(b.price, "1234.5");
    mt::put_text_field(b.unit, "BOX");
    mt::put_item(b, 2);
    ProductRecord c = mt::make_item("C300", "TOOLS", {{"8.00", "1.2500", 0}});
    mt::put_text_field(c.min_qty, "8.00");
    mt::put_text_field(c.max_qty, "8.00");
    mt::put_item(c, 1);
    // B200 moved this period; A100 and C300 did not.
    StockCard card{};
    mt::put_text_field(card.code, mt::padded("B200", 16));
    mt::put_text_field(card.entries[0].date, "93/01/02");
    mt::put_text_field(card.entries[0].document, "000001");
    mt::put_text_field(card.entries[0].quantity, "7.00");
    Probe s("STKCARD.MST");
    ASSERT_EQ(s.find(card.code, 17), 0);
    std::memcpy(s.buf, &card, SC_HEADER_LEN + SC_ENTRY_LEN);
    s.len = SC_HEADER_LEN + SC_ENTRY_LEN;
    ASSERT_EQ(btrieve_call(B_UPDATE, s.f.pos_block, s.buf, &s.len, s.key, 0), 0);
}

// Order by item code#, entire database.
void run_entire(int index) {
    headless_keys({KEY_ENTER, KEY_ENTER});
    inventory_listing_report(index);
    EXPECT_EQ(headless_pending(), 0);
}

struct ListingCase {
    int index;
    const char* file;
};

const ListingCase LISTINGS[] = {
    {0, "inventory_listing.txt"}, {1, "dead_stock_listing.txt"}, {2, "reorder_listing.txt"},
    {3, "overstock_listing.txt"}, {4, "price_list.txt"},         {5, "physical_inventory.txt"},
};

TEST(InventoryListing, EveryListingAsExpected) {
    three_items();
    for (const ListingCase& c : LISTINGS) {
        headless_printer_clear();
        run_entire(c.index);
        EXPECT_EQ(rt::utf8(headless_printer()), rt::utf8(rt::expected(c.file))) << c.file;
    }
    EXPECT_EQ(headless_printer_titles(),
              (std::vector<std::string>{
                  "Inventory listing 20261220-1030", "Dead-stock listing 20261220-1030",
                  "Reorder listing 20261220-1030", "Overstock listing 20261220-1030",
                  "Price list 20261220-1030", "Physical inventory 20261220-1030"}));
}

// n items I001.. of one group, each with one layer of 1 @ 1.0000.
void many_items(int n) {
    mt::start();
    for (int i = 1; i <= n; i++) {
        char code[16];
        std::snprintf(code, sizeof code, "I%03d", i);
        mt::put_item(mt::make_item(code, "G", {{"1.00", "1.0000", 0}}), 1, false);
    }
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) n++;
    return n;
}

TEST(InventoryListing, FortyEightItemsFillOnePageTheFortyNinthStartsTheNext) {
    many_items(49);
    run_entire(0);
    std::vector<std::string> pages = rt::pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(count_of(pages[0], "│ I0"), 48);
    EXPECT_NE(pages[0].find("Page:   1\n"), std::string::npos);
    EXPECT_EQ(count_of(pages[0], "└"), 1);
    EXPECT_EQ(count_of(pages[1], "│ I0"), 1);
    EXPECT_EQ(pages[1].find("Date: 12/20/26"), 0u);
    EXPECT_NE(pages[1].find("Page:   2\n"), std::string::npos);
    EXPECT_NE(pages[1].find("│ I049 "), std::string::npos);
    EXPECT_EQ(count_of(pages[1], "└"), 1);
}

// An exact multiple of 48: the closing line and form feed once, no empty page.
TEST(InventoryListing, ExactlyFortyEightItemsOnePage) {
    many_items(48);
    run_entire(0);
    std::string all = rt::utf8(headless_printer());
    EXPECT_EQ(count_of(all, "\f"), 1);
    EXPECT_EQ(count_of(all, "└"), 1);
    EXPECT_EQ(all.back(), '\f');
}

// Order by item code#, partial: Begin and End typed into "Define Scope".
// With none_found, "No close-match found." is expected instead of a printout.
void run_partial(int index, const char* begin, const char* end, bool none_found = false) {
    headless_keys({KEY_ENTER, KEY_DOWN, KEY_ENTER});
    headless_type(begin);
    headless_keys({KEY_ENTER});
    headless_type(end);
    headless_keys({KEY_ENTER});
    if (none_found) mt::expect_box("No close-match found.");
    inventory_listing_report(index);
    EXPECT_EQ(headless_pending(), 0);
}

// The item codes of the printed rows ("│ A100 ..."; the title row starts
// with blanks).
std::string printed_codes() {
    std::string out;
    std::stringstream all(rt::utf8(headless_printer()));
    for (std::string line; std::getline(all, line);)
        if (line.rfind("│ ", 0) == 0 && line[4] != ' ') out += line.substr(4, 4) + " ";
    return out;
}

struct ScopeCase {
    const char* begin;
    const char* end;
    const char* codes;
};

const ScopeCase SCOPES[] = {
    {"B", "C300", "B200 C300 "},
    {"A100", "B", ""},  // "B200" is longer than "B": it ends the scan
    {"A", "C", "A100 B200 "},
};

TEST(InventoryListing, PartialScopeComparesTheEndAsText) {
    three_items();
    for (const ScopeCase& c : SCOPES) {
        headless_printer_clear();
        // Only A100 is in the second scope: the overstock listing does not
        // select it, so nothing is printed.
        if (*c.codes == '\0')
            run_partial(3, c.begin, c.end, true);
        else
            run_partial(0, c.begin, c.end);
        EXPECT_EQ(printed_codes(), c.codes) << c.begin << ".." << c.end;
    }
}

TEST(InventoryListing, BeginBeyondEveryKeyPrintsNothing) {
    three_items();
    run_partial(0, "Z", "ZZ", true);
    EXPECT_EQ(headless_printer(), "");
}

// An empty End: only items whose key is empty; there are none.
TEST(InventoryListing, EmptyEndSelectsOnlyEmptyKeys) {
    three_items();
    headless_keys({KEY_DOWN, KEY_DOWN, KEY_ENTER, KEY_DOWN, KEY_ENTER});  // by group code
    headless_type("A");
    headless_keys({KEY_ENTER, KEY_ENTER});
    mt::expect_box("No close-match found.");
    inventory_listing_report(0);
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(headless_printer(), "");
}

// F2 in Begin: the item pick list in the chosen order; the chosen item's
// code goes into the field.
TEST(InventoryListing, PickListFillsTheBeginField) {
    three_items();
    headless_keys({KEY_ENTER, KEY_DOWN, KEY_ENTER});
    headless_type("B");
    headless_keys({KEY_F2});
    headless_then([] { EXPECT_TRUE(mt::on_screen("Item B200")) << headless_screen(); });
    headless_keys({KEY_DOWN, KEY_ENTER});  // C300
    headless_then([] {
        EXPECT_EQ(headless_row(19, 12, 16), "C300            ");
        EXPECT_EQ(headless_attr(12, 19), 0x1F);
    });
    headless_type("C999");
    headless_keys({KEY_ENTER});
    inventory_listing_report(0);
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(printed_codes(), "C300 ");
}

// Enter in "Define Scope" without a change refuses the partial choice: the
// scope list stays; Esc there goes back to the order list.
TEST(InventoryListing, UnchangedScopeIsRefusedEscLeaves) {
    three_items();
    headless_keys({KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ENTER, KEY_ENTER});
    headless_then([] { EXPECT_TRUE(mt::on_screen("Partial database report")); });
    headless_keys({KEY_ESC});
    headless_then([] { EXPECT_TRUE(mt::on_screen("Order by warehouse")); });
    headless_keys({KEY_ESC});
    inventory_listing_report(0);
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(headless_printer(), "");
}

TEST(InventoryListing, AbortAtThePrinterStopsTheReport) {
    many_items(5);
    headless_printer_write_fails(0x18);  // goes off line in the first line
    headless_keys({KEY_ENTER, KEY_ENTER});
    headless_then([] { EXPECT_TRUE(mt::on_screen("Printer is off line.")); });
    headless_keys({'A'});
    inventory_listing_report(0);
    EXPECT_EQ(headless_pending(), 0);
    // The refused first byte is all there was: no line, no closing, no box.
    EXPECT_EQ(headless_printer(), "");
}

// An item without a stock card is never dead stock.
TEST(InventoryListing, NoCardNoDeadStock) {
    three_items();
    mt::put_item(mt::make_item("D400", "TOOLS"), 0, false);
    run_entire(1);
    EXPECT_EQ(printed_codes(), "A100 C300 ");
}

}  // namespace

// The physical inventory's ending quantity: the beginning, plus purchases,
// claims/returns and adjustments, less returns to vendors and sales; one
// movement kind at a time, each with 3.00 over a beginning of 10.00.
TEST(InventoryListing, PhysicalEndingCountsEveryMovementKindItsWay) {
    struct {
        int kind;
        const char* ending;
    } cases[] = {
        {MV_PURCHASE, "13.00"}, {MV_RETURN, "7.00"},  {MV_SALES, "7.00"},
        {MV_CLAIM, "13.00"},    {MV_ADJUST, "13.00"},
    };
    mt::start();
    rt::set_company("ACME TRADING COMPANY");
    for (const auto& c : cases) {
        char code[8];
        std::snprintf(code, sizeof code, "K%d", c.kind);
        ProductRecord p = mt::make_item(code, "G");
        mt::put_text_field(p.begin_qty, "10.00");
        mt::put_text_field(p.totals[c.kind].quantity, "3.00");
        mt::put_item(p, 0, false);
    }
    headless_printer_clear();
    run_entire(LISTING_PHYSICAL);
    std::istringstream printed(rt::utf8(headless_printer()));
    std::map<std::string, std::string> ending;
    for (std::string line; std::getline(printed, line);) {
        if (line.rfind("\u2502 K", 0) != 0) continue;
        std::string code = line.substr(4, line.find(' ', 4) - 4);
        size_t last = line.rfind("\u2502", line.size() - 4);  // the ending column's left rule
        std::string cell = line.substr(last + 3);
        cell = cell.substr(cell.find_first_not_of(' '));
        ending[code] = cell.substr(0, cell.find(' '));
    }
    for (const auto& c : cases)
        EXPECT_EQ(ending["K" + std::to_string(c.kind)], c.ending)
            << movement_kind_text[c.kind] << "\n"
            << rt::utf8(headless_printer());
}

// The Report menu's items name their listings: each of the first six, chosen
// from the menu's own table, prints the listing of its label.
TEST(InventoryListing, TheReportMenuItemsRunTheirListings) {
    three_items();
    PullDown* report = main_menu_bar[4].pulldown;
    ASSERT_NE(report, nullptr);
    std::vector<std::string> labels;
    for (int i = 0; i < 6; ++i) {
        const MenuItem& item = report->items[i];
        labels.push_back(std::string(item.label) + " 20261220-1030");
        headless_keys({KEY_ENTER, KEY_ENTER});  // by item code#, the entire database
        ASSERT_NE(item.action, nullptr) << item.label;
        EXPECT_EQ(item.action(), 0) << item.label;
        EXPECT_EQ(headless_pending(), 0) << item.label;
    }
    EXPECT_EQ(headless_printer_titles(), labels);
}
