// Purchase-order scenarios through the real screen: numbering, a P/O written
// and saved with its due date, discount and totals, the 20-line limit, every
// refusal, and the browse's computed columns.
#include "docs_fixture.h"
#include "documents/purchase.h"
#include "documents/purchase_internal.h"

using namespace dt;

namespace {

std::string po_no_shown() { return headless_row(2, 66, 6); }

int po_grid_rows() { return po_grid.nrows; }

std::string footer(int line, int col, int width) {
    return std::string(doc_footer_text[line] + col, static_cast<size_t>(width));
}

}  // namespace

TEST(PurchaseOrder, AppendOnAnEmptyFileProposes000001) {
    start_company();
    headless_keys({'A'});
    headless_then([] {
        EXPECT_EQ(po_no_shown(), "000001");
        EXPECT_EQ(headless_row(21, 19, 5), " 7.00");  // the company's rate
    });
    headless_keys({KEY_ESC, 'E'});
    EXPECT_EQ(purchase_order(), 0);
    EXPECT_EQ(dump("PURCHASE.TRN").size(), 0u);
}

TEST(PurchaseOrder, AppendProposesTheHighestPlusOneAndAnAbandonedAppendKeepsTheRecord) {
    start_company();
    put_po(make_po("000010", {{"ITEM1", "1.00", "10.00", "", ""}}), 1);
    put_po(make_po("000041", {}), 0);
    put_po(make_po("000020", {}), 0);
    headless_keys({'N'});  // 000020 is current
    headless_then([] { EXPECT_EQ(po_no_shown(), "000020"); });
    headless_keys({'A'});
    headless_then([] { EXPECT_EQ(po_no_shown(), "000042"); });
    headless_keys({KEY_ESC});
    headless_then([] { EXPECT_EQ(po_no_shown(), "000020"); });
    headless_keys({'E'});
    purchase_order();
    EXPECT_EQ(dump("PURCHASE.TRN").size(), 3u);
}

TEST(PurchaseOrder, WrittenAndSavedWithDueDateDiscountAndTotals) {
    start_company();
    headless_keys({'A', KEY_ENTER, KEY_ENTER});  // number and date as proposed
    type_field("V1");
    headless_then([] {
        EXPECT_EQ(headless_row(3, 11, 10), "Vendor One");
        EXPECT_EQ(headless_attr(11, 3), 0x1E);
    });
    headless_type("011590");  // delivery 01/15/90, filled: on to the due date
    headless_then([] { EXPECT_EQ(headless_row(5, 66, 8), "02/14/90"); });
    headless_keys({KEY_ENTER});
    type_field("NET 30");
    // The grid: item, quantity, the item's cost as price, a discount.
    type_field("ITEM1");
    headless_then([] {
        EXPECT_EQ(headless_row(10, 21, 10), "Item ITEM1");
        EXPECT_EQ(headless_row(10, 64, 13), "         0.00");  // no quantity yet
    });
    headless_keys({KEY_ENTER});  // past the description
    type_field("3");
    // Past the unit; Enter into the price and out of it, as taken.
    headless_keys({KEY_ENTER, KEY_ENTER, KEY_ENTER});
    type_field("10%");
    headless_then([] {
        // Scrolled to the amount: the row's amount, and the totals beside it.
        EXPECT_NE(headless_row(10).find("       $27.00 "), std::string::npos) << headless_screen();
        EXPECT_EQ(footer(DOC_FOOT_TOTAL, DOC_AMOUNT_COL, 18), "            $27.00");
        EXPECT_EQ(footer(DOC_FOOT_TAX, DOC_AMOUNT_COL, 18), "             $1.89");
        EXPECT_EQ(footer(DOC_FOOT_RATE, DOC_AMOUNT_COL, 18), "            $28.89");
        EXPECT_EQ(footer(DOC_FOOT_TOTAL, DOC_WORDS_COL, 50),
                  "(TWENTY-EIGHT DOLLARS AND EIGHTY-NINE CENTS)      ");
    });
    headless_keys({KEY_F10, 'E'});
    purchase_order();

    int len = 0;
    PurchaseRecord po = read_po("000001", &len);
    EXPECT_EQ(len, PO_FIXED_LEN + PO_LINE_LEN);
    EXPECT_EQ(std::string(po.h.vendor_code), padded("V1", 12));
    EXPECT_STREQ(po.h.delivery, "90/01/15");
    EXPECT_STREQ(po.h.due_date, "90/02/14");
    EXPECT_STREQ(po.h.pay_terms, "NET 30");
    EXPECT_STREQ(po.h.tax_rate, "7.00");
    EXPECT_EQ(std::string(po.lines[0].item_code), padded("ITEM1", 16));
    EXPECT_STREQ(po.lines[0].qty, "3");
    EXPECT_STREQ(po.lines[0].price, "10.00");
    EXPECT_STREQ(po.lines[0].discount, "10%");
    EXPECT_STREQ(po.lines[0].received, "");
}

TEST(PurchaseOrder, RefusalsWhileWriting) {
    start_company();
    put_po(make_po("000001", {}), 0);
    headless_keys({'A'});
    headless_type("000001");
    expect_refusal("Duplicated document number", [] { EXPECT_EQ(po_no_shown(), "000002"); });
    headless_keys({KEY_ENTER, KEY_ENTER});
    type_field("ZZ");
    expect_box("New or non-existing code. Add new one?", KEY_ESC);
    headless_then([] { EXPECT_EQ(headless_row(2, 11, 12), std::string(12, ' ')); });
    type_field("V1");
    headless_keys({KEY_ENTER, KEY_ENTER, KEY_ENTER});  // delivery, due date, pay terms
    headless_keys({KEY_RIGHT, KEY_RIGHT});             // the quantity of an empty row
    type_field("5");
    expect_refusal("Please enter item code number first");
    headless_keys({KEY_ESC, KEY_CTRL_HOME});
    type_field("ITEM1");
    headless_keys({KEY_ENTER});
    type_field("-1");
    expect_refusal("Position amount or value only",
                   [] { EXPECT_STREQ(purchase_rec.lines[0].qty, ""); });
    type_field("99999999");
    headless_keys({KEY_ENTER, KEY_ENTER});  // unit, into the price
    headless_keys({KEY_CTRL_Y});            // the price's text cleared
    type_field("99999999");                 // 9.9e15: the total would pass 1e11
    expect_refusal("Number too large.", [] { EXPECT_STREQ(purchase_rec.lines[0].price, "10.00"); });
    headless_keys({KEY_ESC, KEY_CTRL_HOME, KEY_DOWN});  // a second row
    type_field("ITEM1");
    expect_refusal("Duplicate item code number");
    headless_keys({KEY_ESC, KEY_ESC, 'E'});
    purchase_order();
    EXPECT_EQ(dump("PURCHASE.TRN").size(), 1u);  // nothing saved
}

TEST(PurchaseOrder, ReceivedGoodsLockTheirLineAndTheOrder) {
    start_company();
    PurchaseRecord po = make_po("000001", {{"ITEM1", "10.00", "10.00", "", "5.00"}});
    put_po(po, 1);
    std::string before = dump_all();
    headless_keys({'D'});
    expect_box("Do you really want to erase current record?");
    expect_box("This P/O has already received");
    headless_keys({'U'});
    for (int i = 0; i < 6; ++i) headless_keys({KEY_ENTER});  // into the rows
    type_field("ITEM2");
    expect_refusal("This item already received", [] {
        EXPECT_EQ(std::string(purchase_rec.lines[0].item_code), padded("ITEM1", 16));
    });
    headless_keys({KEY_ESC, KEY_CTRL_Y});
    expect_box("This item already received");
    headless_keys({KEY_RIGHT, KEY_RIGHT});
    type_field("3");
    expect_refusal("Purchasing quantity less than actual received");
    headless_keys({KEY_ESC, KEY_ESC, 'E'});
    purchase_order();
    EXPECT_EQ(dump_all(), before);
}

TEST(PurchaseOrder, TaxRateOrShippingBeginningWithMinusIsRefused) {
    start_company();
    put_po(make_po("000001", {{"ITEM1", "1.00", "10.00", "", ""}}), 1);
    headless_keys({'U'});
    for (int i = 0; i < 6; ++i) headless_keys({KEY_ENTER});
    headless_keys({KEY_PGDN});  // past the rows to the tax rate
    headless_keys({KEY_CTRL_Y});
    type_field("-5");
    expect_refusal("Position amount or value only",
                   [] { EXPECT_STREQ(purchase_rec.h.tax_rate, "7.00"); });
    headless_keys({KEY_ESC, 'E'});
    purchase_order();
}

TEST(PurchaseOrder, TheTwentyFirstLineCannotBeAdded) {
    start_company();
    std::vector<Line> lines;
    for (int i = 0; i < DOC_MAX_LINES; ++i) {
        std::string code = "I" + std::to_string(i);
        put_item(make_item(code, "FOOD"), 0);
        lines.push_back({code, "1.00", "1.00", "", ""});
    }
    put_po(make_po("000001", lines), DOC_MAX_LINES);
    static int bells;
    headless_keys({'U'});
    for (int i = 0; i < 6; ++i) headless_keys({KEY_ENTER});
    headless_then([] { bells = headless_bells(); });
    headless_keys({KEY_CTRL_N});  // no room for an inserted row
    headless_then([] {
        EXPECT_EQ(headless_bells(), bells + 1);
        EXPECT_EQ(po_grid_rows(), DOC_MAX_LINES);
    });
    headless_keys({KEY_CTRL_PGDN, KEY_DOWN});  // Down from the last row leaves the rows
    headless_then([] { EXPECT_EQ(po_grid_rows(), DOC_MAX_LINES); });
    headless_keys({KEY_F10, 'E'});
    purchase_order();
    int len = 0;
    read_po("000001", &len);
    EXPECT_EQ(len, PO_MAX_LEN);
}

TEST(PurchaseOrder, BrowseColumnsVendorNameAmountAndDueIn) {
    start_company();
    std::strcpy(static_cast<char*>(vendor_file.key_buf), "VENDOR.MST");
    ASSERT_EQ(db_call(B_OPEN, &vendor_file), 0);
    struct Case {
        Line line;
        const char* amount;
        int due_in;
    };
    const Case cases[] = {
        {{"ITEM1", "10.00", "10.00", "10%", "4.00"}, "111.30", 1},  // 90 + 6.30 tax + 15 shipping
        {{"ITEM1", "10.00", "10.00", "", "10.00"}, "122.00", 0},
    };
    for (const Case& c : cases) {
        purchase_rec = make_po("000001", {c.line});
        std::strcpy(purchase_rec.h.shipping, "15.00");
        purchase_len = PO_FIXED_LEN + PO_LINE_LEN;
        char name[41] = {}, amount[19] = {}, due[1] = {9};
        po_list_column(3, name);
        po_list_column(7, amount);
        po_list_column(8, due);
        EXPECT_STREQ(name, "Vendor One");
        EXPECT_STREQ(amount, c.amount);
        EXPECT_EQ(due[0], c.due_in);
    }
    db_call(B_CLOSE, &vendor_file);
}

// The row checks at their limits: the duplicate check reaches the last row
// from row 0 and row 0 from the last, a quantity equal to what was received
// is enough, and a quantity or a price of 0 is a value like any other.
TEST(PurchaseOrder, RowChecksAtTheirLimits) {
    start_company();
    put_item(make_item("ITEM3", "FOOD"), 0);
    put_po(make_po("000001", {{"ITEM1", "10", "10.00", "", ""},
                              {"ITEM2", "10", "10.00", "", "5.00"},
                              {"ITEM3", "10", "10.00", "", ""}}),
           3);
    std::string before = dump_all();
    auto into_the_rows = [] {
        headless_keys({'U'});
        for (int i = 0; i < 6; ++i) headless_keys({KEY_ENTER});
    };
    struct {
        const char* name;
        std::vector<int> to_the_row;
        const char* item;
    } duplicates[] = {
        {"row 0 takes the last row's item", {}, "ITEM3"},
        {"the last row takes row 0's", {KEY_DOWN, KEY_DOWN}, "ITEM1"},
    };
    for (const auto& d : duplicates) {
        into_the_rows();
        for (int k : d.to_the_row) headless_keys({k});
        type_field(d.item);
        expect_refusal("Duplicate item code number");
        headless_keys({KEY_ESC, KEY_ESC, 'E'});
        purchase_order();
        EXPECT_EQ(dump_all(), before) << d.name;
    }
    into_the_rows();
    headless_keys({KEY_DOWN, KEY_RIGHT, KEY_RIGHT});
    type_field("5");  // exactly what was received
    headless_keys({KEY_UP, KEY_LEFT});
    type_field("0");  // row 0's quantity
    headless_keys({KEY_ENTER});
    type_field("0");  // and its price
    headless_keys({KEY_F10, 'E'});
    purchase_order();
    PurchaseRecord po = read_po("000001");
    EXPECT_STREQ(po.lines[0].qty, "0");
    EXPECT_STREQ(po.lines[0].price, "0");
    EXPECT_STREQ(po.lines[1].qty, "5");
    EXPECT_STREQ(po.lines[1].received, "5.00");
}

// The document total may come up to DOC_TOTAL_LIMIT but not reach it.
TEST(PurchaseOrder, ATotalOfExactlyTheLimitIsTooLarge) {
    start_company();
    put_po(make_po("000001", {{"ITEM1", "1", "1.00", "", ""}}), 1);
    struct {
        const char* price;  // at a quantity of 10000
        bool refused;
    } cases[] = {
        {"10000000", true},     // 100,000,000,000.00
        {"9999999.99", false},  // 99,999,999,900.00
    };
    for (const auto& c : cases) {
        headless_keys({'U'});
        for (int i = 0; i < 6; ++i) headless_keys({KEY_ENTER});
        headless_keys({KEY_RIGHT, KEY_RIGHT});
        type_field("10000");
        headless_keys({KEY_ENTER});  // past the unit
        type_field(c.price);
        if (c.refused) {
            expect_refusal("Number too large.");
            headless_keys({KEY_ESC, KEY_ESC, 'E'});
        } else {
            headless_keys({KEY_F10, 'E'});
        }
        purchase_order();
        PurchaseRecord po = read_po("000001");
        EXPECT_STREQ(po.lines[0].price, c.refused ? "1.00" : c.price) << c.price;
    }
}
