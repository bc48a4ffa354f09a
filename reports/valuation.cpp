// "Inventory valuation": the value side of the period per item, with a TOTAL
// block per group code (or warehouse) and the GRAND TOTAL.
#include <cstdio>
#include <cstring>

#include "records/field_editor.h"
#include "records/layouts/product.h"
#include "reports/report_frame.h"
#include "reports/report_lines.h"
#include "reports/reports.h"
#include "shell/message_box.h"
#include "shell/printer.h"
#include "shell/screen.h"
#include "stock/stock.h"

namespace {

// 18 characters long with 2 decimals, the same figures money passes to format_number; change them
// together.
constexpr const char* VALUE_PICTURE = "$99,999,999,999.99";
constexpr int COLUMNS = 9;  // Beginning .. Gross Margin
constexpr int ORDER_BY_GROUP = 2;

// print_item adds only to the group sums. print_group_total carries them into grand_totals, so an
// item enters the grand total when its group closes.
double group_totals[COLUMNS];
double grand_totals[COLUMNS];
bool at_grand_total;  // the last page closes under the GRAND TOTAL

const char* money(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.2f", v);
    return format_number(18, 2, VALUE_PICTURE, text);
}

void valuation_top(int page) {
    const TableLines& l = listing_lines();
    const TableLines& v = value_piece();
    report_page_header(0, 265, page, "Inventory valuation");
    // The width and precision of 94 cut or pad the listing line to the cells left of the first
    // value column, and the value piece continues from there.
    printer_printf("%94.94s%s\n", l.top, v.top);
    printer_printf("%94.94s%s\n", l.title, v.title);
    printer_printf("%94.94s%s\n", l.rule, v.rule);
}

void valuation_closing() {
    // The GRAND TOTAL row is printed without a line break, so its closing line starts with one. It
    // has no column ticks within the 92 cells, as that row has no dividers there.
    if (at_grand_total)
        printer_printf("\n\xC0%s\xC1%s\n", repeat_char(0xC4, 92), value_piece().bottom);
    else
        printer_printf("%94.94s%s\n", listing_lines().bottom, value_piece().bottom);
}

ReportFrame valuation_frame = {48, valuation_top, valuation_closing, 0, 0, 0};

// Reads the record now in product_rec. After product_scan_next this is the next item, which is how
// the loop sees a group change before printing it.
const char* break_field() {
    return report_order == ORDER_BY_GROUP ? product_rec.group : product_rec.warehouse;
}

void print_item() {
    Onhand h = compute_onhand();
    const ProductRecord& p = product_rec;
    double sales = text_value(p.totals[MV_SALES].value);
    double cogs = text_value(p.cogs);
    double columns[COLUMNS] = {text_value(p.begin_value)};
    // Movement kinds fill the slots from 1, and slots 6 to 8 are set by hand below, so MV_KINDS
    // must be 5 to leave neither gap nor overlap.
    for (int k = 0; k < MV_KINDS; k++) columns[1 + k] = text_value(p.totals[k].value);
    columns[6] = h.value;
    columns[7] = cogs;
    columns[8] = sales - cogs;
    for (int c = 0; c < COLUMNS; c++) group_totals[c] += columns[c];

    ReportFrame* f = &valuation_frame;
    report_printf(f, "\xB3 %s \xB3 %-41s\xB3 %s \xB3 %s \xB3%s\xB3", p.code, p.description, p.group,
                  p.warehouse, money(columns[0]));
    for (int c = 1; c < COLUMNS - 1; c++) report_printf(f, "%s\xB3", money(columns[c]));
    report_printf(f, "%s\xB3\n", money(columns[COLUMNS - 1]));
}

// The TOTAL block of the group just ended (its line break still to come).
void print_group_total() {
    ReportFrame* f = &valuation_frame;
    // The + 1 drops the line's first cell, which \xC3 replaces; with 92 cells and \xC5 the width
    // is again 94.
    report_printf(f, "\xC3%92.92s\xC5%s\n", listing_lines().bottom + 1, value_piece().rule);
    report_printf(f, "\xB3%34s* * *   T O T A L   * * *%33s\xB3", "", "");
    for (int c = 0; c < COLUMNS; c++) {
        report_printf(f, "%s\xB3", money(group_totals[c]));
        // Carry over first, then clear: groups of 100.00 and 250.00 leave 350.00 here, and the
        // next group starts from zero.
        grand_totals[c] += group_totals[c];
        group_totals[c] = 0;
    }
}

void print_grand_total() {
    ReportFrame* f = &valuation_frame;
    report_printf(f, "\n\xC3%s\xC5%s\n", repeat_char(0xC4, 92), value_piece().rule);
    report_printf(f, "\xB3%28s* * *   G R A N D   T O T A L   * * *%27s\xB3", "", "");
    for (int c = 0; c < COLUMNS; c++) report_printf(f, "%s\xB3", money(grand_totals[c]));
    // Must be set before report_end_page, so that the page's closing line is the one that fits
    // under this row.
    at_grand_total = true;
    report_end_page(f);
}

}  // namespace

void run_valuation() {
    ReportFrame* f = &valuation_frame;
    if (!report_start(f, report_job_title("Inventory valuation"))) return;
    wait_box_open();
    // The sums and the flag outlive a run, so a second report would otherwise start from the first
    // one's figures.
    std::memset(group_totals, 0, sizeof group_totals);
    std::memset(grand_totals, 0, sizeof grand_totals);
    at_grand_total = false;
    char current[41] = "";  // the group (or warehouse) being printed
    int status = product_scan_first();
    // Taking the first item's code here keeps the first row from counting as a break.
    if (status == 0) text_copy_n(current, break_field(), sizeof current - 1);
    long read = 0;
    bool printed = false;
    while (status == 0 && product_in_scope()) {
        wait_box_progress(++read, 0);
        print_item();
        printed = true;
        // The order matters: an abort skips the read, and the scope is tested only on a record
        // that was read. When end is true, break_field is not consulted.
        bool end = printer_aborted || (status = product_scan_next()) != 0 || !product_in_scope();
        int block = 0;
        if (end || std::strcmp(break_field(), current) != 0) {
            print_group_total();
            if (end) {
                print_grand_total();
                break;
            }
            // The leading line break ends the TOTAL row. With the rule above that row and this
            // separator, a break adds the 3 lines counted in block.
            report_printf(f, "\n\xC3%92.92s\xC5%s\n", listing_lines().top + 1, value_piece().rule);
            text_copy_n(current, break_field(), sizeof current - 1);
            block = 3;
        }
        report_count(f, 1 + block);
    }
    wait_box_close();
    // An aborted print is not reported as an empty selection.
    if (!printed && !printer_aborted) error_box("No close-match found.");
}

int inventory_valuation_report() {
    product_file.key_num = 0;
    // The file name travels in key_buf, so it must be there before B_OPEN.
    std::strcpy(static_cast<char*>(product_file.key_buf), "PRODUCT.MST");
    if (db_call_err(B_OPEN, &product_file) != 0) return 0;
    // Only by group code or by warehouse: the breaks follow the order.
    inventory_order_enabled[0] = inventory_order_enabled[1] = 0;
    // Whether a scope is chosen or not, both orders are enabled again afterwards, because the
    // flags outlast this call.
    if (choose_report_scope(&inventory_scope)) run_valuation();
    inventory_order_enabled[0] = inventory_order_enabled[1] = 1;
    db_call(B_CLOSE, &product_file);
    return 0;
}
