// The amounts every document shares: discounts, sales tax, line amounts, and
// the totals box they fill.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "documents/documents.h"
#include "platform/headless.h"
#include "shell/screen.h"

namespace {

// Checks the money arithmetic the documents share, first function by function and then together in
// the footer text. The discount table drives apply_discount, and the next two tests call the tax
// and line amount functions directly. The last one starts the screen, sets up the grid lines,
// shows the totals and reads slices of the global footer lines back through footer.
struct DiscountCase {
    double amount;
    const char* discount;
    double expected;
};

const DiscountCase discount_cases[] = {
    {200.00, "10%+5%", 171.00},  // 10 % off, then 5 % off the rest
    {200.00, "10%+5", 171.00},   // a term without its own "%" is a percentage too
    {200.00, "10", 190.00},      // a plain amount
    {200.00, "", 200.00},        // nothing off
    {10.00, "33.333%", 6.67},    // rounded to cents
    {100.00, "50%+50%+50%", 12.50}, {100.00, "abc", 100.00},  // no number: nothing off
};

// Copies exactly width bytes without stopping at a terminator, so col plus width must stay inside
// the line.
std::string footer(int line, int col, int width) {
    return std::string(doc_footer_text[line] + col, static_cast<size_t>(width));
}

}  // namespace

TEST(DocTotals, DiscountTable) {
    for (const DiscountCase& c : discount_cases) {
        // apply_discount changes its argument in place; the copy keeps c.amount intact for the
        // failure message.
        double amount = c.amount;
        apply_discount(c.discount, &amount);
        EXPECT_DOUBLE_EQ(amount, c.expected) << c.amount << " less " << c.discount;
    }
}

TEST(DocTotals, SalesTaxIsRoundedToCents) {
    EXPECT_DOUBLE_EQ(sales_tax("7.00", 1234.56), 86.42);
    EXPECT_DOUBLE_EQ(sales_tax("", 1234.56), 0.0);
    // 5.25 % of 0.10 is 0.00525, which rounds up to a whole cent.
    EXPECT_DOUBLE_EQ(sales_tax("5.25", 0.10), 0.01);
}

TEST(DocTotals, LineAmountIsQuantityTimesPriceLessDiscount) {
    EXPECT_DOUBLE_EQ(compute_line_amount("3", "10.00", "10%"), 27.00);
    // The result is also left in the global line_amount.
    EXPECT_DOUBLE_EQ(line_amount, 27.00);
    EXPECT_DOUBLE_EQ(compute_line_amount("", "10.00", ""), 0.0);
    char text[19];
    // A negative amount that rounds to zero must show no minus sign.
    doc_put_amount(text, sizeof text, -0.001);
    EXPECT_STREQ(text, "0.00");
}

TEST(DocTotals, TotalsBoxShowsTotalTaxShippingGrandAndWords) {
    headless_start();
    screen_init();
    doc_grid_lines();
    // A header's rate and shipping stand 6 bytes apart.
    char rate_and_shipping[21] = "7.00";
    std::strcpy(rate_and_shipping + DOC_SHIPPING_AFTER_RATE, "15.00");
    DocTotals totals{nullptr, 1234.56};
    show_totals(totals, rate_and_shipping);
    show_rate_and_shipping(totals, rate_and_shipping);

    EXPECT_EQ(footer(DOC_FOOT_TOTAL, DOC_AMOUNT_COL, 18), "         $1,234.56");
    EXPECT_EQ(footer(DOC_FOOT_TAX, DOC_AMOUNT_COL, 18), "            $86.42");
    EXPECT_EQ(footer(DOC_FOOT_SHIPPING, DOC_AMOUNT_COL, 18), "            $15.00");
    // 1,234.56 + 86.42 + 15.00 = 1,335.98, on the same footer line as the tax rate.
    EXPECT_EQ(footer(DOC_FOOT_RATE, DOC_AMOUNT_COL, 18), "         $1,335.98");
    EXPECT_EQ(footer(DOC_FOOT_TOTAL, DOC_WORDS_COL, 10), "(ONE THOUS");
    // The words spell the grand total (98 cents), though they stand on the Total line.
    std::string words = footer(DOC_FOOT_TOTAL, DOC_WORDS_COL, DOC_WORDS_WIDTH);
    EXPECT_NE(words.find("NINETY-EIGHT CENTS)"), std::string::npos) << words;
    EXPECT_EQ(footer(DOC_FOOT_RATE, 0, 64),
              "\xB3  Sales Tax Rate:  7.00%        Shipping Charge:         $15.00");
    EXPECT_EQ(footer(DOC_FOOT_TOTAL, 109, 40), "            Total \xB3          $1,234.56 \xB3");
    for (int i = 0; i < DOC_FOOT_LINES; ++i)
        EXPECT_EQ(std::strlen(doc_footer_text[i]), size_t(DOC_GRID_WIDTH)) << i;
    EXPECT_EQ(std::strlen(doc_grid_header[0]), size_t(DOC_GRID_WIDTH));
    EXPECT_EQ(std::strlen(doc_blank_line), size_t(DOC_GRID_WIDTH));
}
