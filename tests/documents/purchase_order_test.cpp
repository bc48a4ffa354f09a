// Purchase-order scenarios through the real screen: numbering, a P/O written
// and saved with its due date, discount and totals, the 20-line limit, every
// refusal, and the browse's computed columns.
#include "docs_fixture.h"
#include "documents/purchase.h"

using namespace dt;

namespace {

std::string po_no_shown() { return headless_row(2, 66, 6); }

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
