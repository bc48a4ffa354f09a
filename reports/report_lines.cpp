// The report tables' lines, built from their column widths.
#include "reports/report_lines.h"

#include <cstdint>

#include "records/data_screen.h"

namespace {

// Holds the ready-made frame lines and column titles of the tables that reports print. Each
// accessor keeps its own width list and line buffers in statics, has build draw the frame from the
// widths on its first call, and returns the same TableLines by reference from then on. The titles
// are literals laid out by hand, so a changed width needs its title changed to match.
struct Built {
    char top[GRID_LINE_MAX], rule[GRID_LINE_MAX], blank[GRID_LINE_MAX], bottom[GRID_LINE_MAX];
    TableLines lines;
};

// widths count each column's left rule; piece: the lines without their first
// character.
TableLines build(Built& b, const int16_t* widths, int n, const char* title, bool piece) {
    grid_lines(widths, n, nullptr, b.top, nullptr, b.rule, b.blank, b.bottom);
    // A piece continues a table whose closing rule is already there, so its first joint is
    // skipped. The title is not shifted, because a piece's literal already starts after that rule.
    int from = piece ? 1 : 0;
    return {b.top + from, title, b.rule + from, b.blank + from, b.bottom + from};
}

}  // namespace

const TableLines& listing_lines() {
    // Each entry is the inner width plus one, 18 + 1 = 19 for the first column. The eight add up
    // to 167, and the closing rule makes 168.
    static const int16_t widths[] = {19, 43, 13, 18, 16, 18, 19, 21};
    static Built b;
    static const TableLines lines = build(
        b, widths, 8,
        "\xB3    Item Code#    \xB3                Description               \xB3 Group/Type \xB3"
        "    Warehouse    \xB3     Onhand    \xB3      Unit       \xB3   Average Cost   \xB3"
        "       Amount       \xB3",
        false);
    return lines;
}

const TableLines& price_piece() {
    static const int16_t widths[] = {17};
    static Built b;
    static const TableLines lines = build(b, widths, 1, "  Selling Price \xB3", true);
    return lines;
}

const TableLines& movement_piece() {
    static const int16_t widths[] = {16, 16, 16, 16, 16, 16, 16};
    static Built b;
    static const TableLines lines = build(b, widths, 7,
                                          "   Beginning   \xB3    Purchase   \xB3    Returns    "
                                          "\xB3     Sales     \xB3     Claim     \xB3"
                                          "   Adjustment  \xB3     Ending    \xB3",
                                          true);
    return lines;
}

const TableLines& value_piece() {
    // Nine times 19 is 171; the closing rule adds one character and the dropped first one takes it
    // away again.
    static const int16_t widths[] = {19, 19, 19, 19, 19, 19, 19, 19, 19};
    static Built b;
    static const TableLines lines = build(
        b, widths, 9,
        "     Beginning    \xB3     Purchase     \xB3      Returns     \xB3       Sales      \xB3"
        "       Claim      \xB3    Adjustment    \xB3      Ending      \xB3 Cost of Good Sold\xB3"
        "   Gross Margin   \xB3",
        true);
    return lines;
}

const TableLines& group_lines() {
    static const int16_t widths[] = {13, 43};
    static Built b;
    static const TableLines lines = build(
        b, widths, 2, "\xB3 Group Code \xB3                Group Name                \xB3", false);
    return lines;
}
