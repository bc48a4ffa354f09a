// The inventory master's query: the fields a View may test and the result
// grid, four of whose columns are worked out per record.
#include <cstdio>

#include "masters/inventory_internal.h"
#include "records/data_screen.h"
#include "records/layouts/product.h"
#include "stock/stock.h"

namespace {

ProductRecord& r = product_rec;

const char* const QP_QTY = "99,999,999.99";
const char* const QP_VALUE = "$99,999,999,999.99";

// Columns in query order; a computed column has no data of its own.
enum : int {
    QC_AVERAGE = 4,
    QC_ENDING_QTY = 18,
    QC_ENDING_VALUE = 19,
    QC_MARGIN = 21,
    QC_COUNT = 22,
};

// clang-format off
FieldDesc q_code = {FT_TEXT, 0, 0, 0, 16, 16, "!!!!!!!!!!!!!!!!", r.code};
FieldDesc q_description = {FT_TEXT, 0, 0, 0, 40, 40, nullptr, r.description};
FieldDesc q_group = {FT_TEXT, 0, 0, 0, 10, 10, "!!!!!!!!!!", r.group};
FieldDesc q_warehouse = {FT_TEXT, 0, 0, 0, 15, 15, "!!!!!!!!!!!!!!!", r.warehouse};
FieldDesc q_average = {FT_NUMBER, 0, 0, 0, 16, 4, "$99,999,999.9999", nullptr};
FieldDesc q_price = {FT_NUMBER, 0, 0, 0, 14, 2, "$99,999,999.99", r.price};
FieldDesc q_begin_qty = {FT_NUMBER, 0, 0, 0, 13, 2, QP_QTY, r.begin_qty};
FieldDesc q_begin_value = {FT_NUMBER, 0, 0, 0, 18, 2, QP_VALUE, r.begin_value};
FieldDesc q_kind_qty[MV_KINDS] = {
    {FT_NUMBER, 0, 0, 0, 13, 2, QP_QTY, r.totals[MV_PURCHASE].quantity},
    {FT_NUMBER, 0, 0, 0, 13, 2, QP_QTY, r.totals[MV_RETURN].quantity},
    {FT_NUMBER, 0, 0, 0, 13, 2, QP_QTY, r.totals[MV_SALES].quantity},
    {FT_NUMBER, 0, 0, 0, 13, 2, QP_QTY, r.totals[MV_CLAIM].quantity},
    {FT_NUMBER, 0, 0, 0, 13, 2, QP_QTY, r.totals[MV_ADJUST].quantity},
};
FieldDesc q_kind_value[MV_KINDS] = {
    {FT_NUMBER, 0, 0, 0, 18, 2, QP_VALUE, r.totals[MV_PURCHASE].value},
    {FT_NUMBER, 0, 0, 0, 18, 2, QP_VALUE, r.totals[MV_RETURN].value},
    {FT_NUMBER, 0, 0, 0, 18, 2, QP_VALUE, r.totals[MV_SALES].value},
    {FT_NUMBER, 0, 0, 0, 18, 2, QP_VALUE, r.totals[MV_CLAIM].value},
    {FT_NUMBER, 0, 0, 0, 18, 2, QP_VALUE, r.totals[MV_ADJUST].value},
};
FieldDesc q_ending_qty = {FT_NUMBER, 0, 0, 0, 13, 2, QP_QTY, nullptr};
FieldDesc q_ending_value = {FT_NUMBER, 0, 0, 0, 18, 2, QP_VALUE, nullptr};
FieldDesc q_cogs = {FT_NUMBER, 0, 0, 0, 18, 2, QP_VALUE, r.cogs};
FieldDesc q_margin = {FT_NUMBER, 0, 0, 0, 18, 2, QP_VALUE, nullptr};

FieldDesc* q_columns[QC_COUNT + 1] = {
    &q_code,          &q_description,   &q_group,          &q_warehouse,      &q_average,
    &q_price,         &q_begin_qty,     &q_begin_value,    &q_kind_qty[0],    &q_kind_value[0],
    &q_kind_qty[1],   &q_kind_value[1], &q_kind_qty[2],    &q_kind_value[2],  &q_kind_qty[3],
    &q_kind_value[3], &q_kind_qty[4],   &q_kind_value[4],  &q_ending_qty,     &q_ending_value,
    &q_cogs,          &q_margin,        nullptr,
};

const char* const q_items[QC_COUNT + 1] = {
    "Item Code#",           "Description",            "Group Code",
    "Warehouse",            "Average Cost",           "Selling Price",
    "Beginning QTY.",       "Beginning Value",        "Purchase QTY.",
    "Purchase Value",       "Back to Supplier QTY.",  "Back to Supplier Value",
    "Sales/Distribute QTY.", "Sales/Distribute Value", "Claim/Returns QTY.",
    "Claim/Returns Value",  "Adjustment QTY.",        "Adjustment Value",
    "Ending QTY.",          "Ending Value",           "Cost of Goods Sold",
    "Gross Margin",         nullptr,
};
// clang-format on
const uint8_t all_on[QC_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
PopupList q_names = {40, 0, 26, QC_COUNT + 2, q_items, all_on};

// Each column as wide as its title or value, whichever is wider, with a
// blank on either side.
const int16_t q_widths[QC_COUNT] = {19, 43, 13, 18, 19, 17, 17, 21, 16, 21, 24,
                                    25, 24, 25, 21, 22, 18, 21, 16, 21, 21, 21};
char q_top[GRID_LINE_MAX], q_title[GRID_LINE_MAX], q_rule[GRID_LINE_MAX], q_blank[GRID_LINE_MAX],
    q_bottom[GRID_LINE_MAX];
const char* q_header[] = {q_top, q_title, q_rule, nullptr};
const char* q_footer[] = {q_bottom, nullptr};

// One result row: the stored sizes of the columns add up to 386 bytes.
GridDesc q_grid = {3,        5,        72, 15, q_header, q_blank, q_footer,
                   q_widths, QC_COUNT, 0,  0,  386,      nullptr, q_columns};

// A computed value into its column: "%.2f" or "%.4f", or, when that would
// not fit the column, the value in exponent form, which still shows as too
// wide and still compares by its value in a condition.
void put_column(char* out, int size, double v, int decimals) {
    if (!put_decimal(out, size_t(size), v, decimals)) std::snprintf(out, size_t(size), "%.3e", v);
}

// The computed columns of the record in product_rec.
void column_value(int column, char* out) {
    int layers = counted_layers();
    double qty = product_onhand_qty(r, layers);
    double value = product_onhand_value(r, layers);
    switch (column) {
        case QC_AVERAGE:
            put_column(out, 17, qty != 0 ? value / qty : 0.0, 4);
            break;
        case QC_ENDING_QTY:
            put_column(out, 14, qty, 2);
            break;
        case QC_ENDING_VALUE:
            put_column(out, 19, value, 2);
            break;
        case QC_MARGIN:
            put_column(out, 19, text_value(r.totals[MV_SALES].value) - text_value(r.cogs), 2);
            break;
        default:
            break;
    }
}

}  // namespace

QueryDesc inventory_query = {&q_names, &q_grid, column_value};

void inventory_query_lines() {
    if (q_top[0] == '\0')
        grid_lines(q_widths, QC_COUNT, q_items, q_top, q_title, q_rule, q_blank, q_bottom);
}
