// The period reports' tables, built from their column widths.
#include "reports/period_tables.h"

#include <cstdint>
#include <cstring>

#include "records/data_screen.h"

namespace {

// Builds the boxed table lines of three reports from lists of column widths and titles. Each table
// function has its own static storage, filled by build on the first call and returned again later.
// grid_lines makes the ordinary lines and ruled the special rules around totals. A width includes
// the column's left rule, so a line is the sum of the widths plus one; the reports' print formats
// depend on these sums.
constexpr int MAX_COLUMNS = 12;

// The pointers in table lead into the arrays beside it, so a Built has to outlive its users and a
// copy would still point at the first one.
struct Built {
    char top[GRID_LINE_MAX], title[GRID_LINE_MAX], rule[GRID_LINE_MAX], blank[GRID_LINE_MAX],
        bottom[GRID_LINE_MAX], totals_rule[GRID_LINE_MAX], between[GRID_LINE_MAX],
        totals_bottom[GRID_LINE_MAX];
    PeriodTable table;
};

// A rule over the columns: left corner, a joint between the columns (0:
// the rule runs on), last_joint before the last column, right corner.
void ruled(char* out, const int16_t* widths, int n, unsigned char left, unsigned char joint,
           unsigned char last_joint, unsigned char right) {
    int at = 0;
    for (int c = 0; c < n; ++c) {
        // Widths 3 and 4 give left, two dashes, last_joint, three dashes and right: 8 characters.
        unsigned char j = c == 0 ? left : (c == n - 1 ? last_joint : joint);
        out[at++] = static_cast<char>(j ? j : 0xC4);
        std::memset(out + at, 0xC4, static_cast<size_t>(widths[c] - 1));
        at += widths[c] - 1;
    }
    out[at++] = static_cast<char>(right);
    out[at] = '\0';
}

const PeriodTable& build(Built& b, const int16_t* widths, int n, const char* const* titles) {
    grid_lines(widths, n, titles, b.top, b.title, b.rule, b.blank, b.bottom);
    // The other columns end at this rule, while the amount column runs on through the totals.
    ruled(b.totals_rule, widths, n, 0xC3, 0xC1, 0xC5, 0xB4);
    ruled(b.between, widths, n, 0xC3, 0xC2, 0xC5, 0xB4);
    // Just the amount column comes down to this line, so the other joints are plain rule.
    ruled(b.totals_bottom, widths, n, 0xC0, 0, 0xC1, 0xD9);
    b.table = {b.top,    b.title,       b.rule,    b.blank,
               b.bottom, b.totals_rule, b.between, b.totals_bottom};
    return b.table;
}

const char* const ITEM_TITLES[] = {"Item Code#", "Description", "Quantity", "Unit",
                                   "Price",      "Discount",    "Amount"};

}  // namespace

const PeriodTable& receiving_table() {
    // The first five widths add up to 87, where the report cuts its blank rows; the twelve add up
    // to 235, for a line of 236.
    static const int16_t widths[] = {9, 11, 15, 43, 9, 19, 43, 16, 18, 17, 14, 21};
    static const char* const titles[] = {"R/R",          "Date",         "Vendor Code",
                                         "Vendor Name",  "P/O No.",      ITEM_TITLES[0],
                                         ITEM_TITLES[1], ITEM_TITLES[2], ITEM_TITLES[3],
                                         ITEM_TITLES[4], ITEM_TITLES[5], ITEM_TITLES[6]};
    static Built b;
    static const PeriodTable& t = build(b, widths, MAX_COLUMNS, titles);
    return t;
}

const PeriodTable& sales_table() {
    // The first five add up to 91 and the twelve to 239, for a line of 240.
    static const int16_t widths[] = {10, 11, 16, 43, 11, 19, 43, 16, 18, 17, 14, 21};
    static const char* const titles[] = {"D/O No.",       "Date",         "Customer Code",
                                         "Customer Name", "Due Date",     ITEM_TITLES[0],
                                         ITEM_TITLES[1],  ITEM_TITLES[2], ITEM_TITLES[3],
                                         ITEM_TITLES[4],  ITEM_TITLES[5], ITEM_TITLES[6]};
    static Built b;
    static const PeriodTable& t = build(b, widths, MAX_COLUMNS, titles);
    return t;
}

const PeriodTable& outstanding_table() {
    // The first five add up to 91, so the report's cut at 92 takes in the rule that closes them.
    static const int16_t widths[] = {11, 16, 43, 10, 11, 19, 43, 16, 18, 17, 16, 16};
    static const char* const titles[] = {"Date",     "Customer Code", "Customer Name", "P/O No.",
                                         "Delivery", "Item Code#",    "Description",   "Ordered",
                                         "Unit",     "Price",         "Shipped",       "Balance"};
    static Built b;
    static const PeriodTable& t = build(b, widths, MAX_COLUMNS, titles);
    return t;
}
