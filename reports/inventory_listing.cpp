// The six inventory listings: one engine, a selection rule per member.
#include <cstdio>
#include <cstring>

#include "records/field_editor.h"
#include "records/layouts/product.h"
#include "reports/report_frame.h"
#include "reports/report_lines.h"
#include "reports/reports.h"
#include "shell/message_box.h"
#include "shell/printer.h"
#include "stock/stock.h"

namespace {

// The length of a picture is also the width its number is formatted to (13, 14, 16 and 18
// characters), so a changed picture moves the columns and needs the frame lines changed too.
constexpr const char* QTY_PICTURE = "99,999,999.99";
constexpr const char* PRICE_PICTURE = "$99,999,999.99";
constexpr const char* COST_PICTURE = "$99,999,999.9999";
constexpr const char* VALUE_PICTURE = "$99,999,999,999.99";

enum : int {
    M_DEAD_STOCK = LISTING_DEAD_STOCK,
    M_REORDER = LISTING_REORDER,
    M_OVERSTOCK = LISTING_OVERSTOCK,
    M_PRICE_LIST = LISTING_PRICE_LIST,
    M_PHYSICAL = LISTING_PHYSICAL,
};

// Indexed by member, like WIDTHS, so both must follow the order of the LISTING_ numbers.
const char* const TITLES[6] = {"Inventory listing", "Dead-stock listing", "Reorder listing",
                               "Overstock listing", "Price list",         "Physical inventory"};
const int WIDTHS[6] = {168, 168, 168, 168, 80, 206};

int member;  // the listing being printed

// One of the table's frame or title lines in the member's format.
void table_line(const char* TableLines::*line) {
    // The price list and the physical inventory share the left columns of the full listing: its
    // line is cut after 63 or 94 characters and their own piece is joined on. print_item must
    // print columns to match.
    const TableLines& all = listing_lines();
    if (member == M_PRICE_LIST)
        printer_printf("%63.63s%s\n", all.*line, price_piece().*line);
    else if (member == M_PHYSICAL)
        printer_printf("%94.94s%s\n", all.*line, movement_piece().*line);
    else
        printer_printf("%s\n", all.*line);
}

void listing_top(int page) {
    report_page_header(0, WIDTHS[member], page, TITLES[member]);
    table_line(&TableLines::top);
    table_line(&TableLines::title);
    table_line(&TableLines::rule);
}

void listing_closing() { table_line(&TableLines::bottom); }

ReportFrame listing_frame = {48, listing_top, listing_closing, 0, 0, 0};

// A value computed here: "%.2f" or "%.4f" first, then the picture.
const char* computed(double v, int decimals, const char* picture) {
    // format_number works on text, so the value is rounded to text first: 1234.5 with 2 decimals
    // becomes "1234.50", which QTY_PICTURE then lays into 13 characters.
    char text[40];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return format_number(static_cast<int>(std::strlen(picture)), decimals, picture, text);
}

const char* stored(const char* text, const char* picture) {
    return format_number(static_cast<int>(std::strlen(picture)), 2, picture, text);
}

// Judges the item now in product_rec. An item whose stock card cannot be read is left out of the
// dead-stock listing.
bool selected(const Onhand& h) {
    switch (member) {
        case M_DEAD_STOCK:
            // A card that holds only its header: nothing moved this period.
            return stock_card_read(product_rec.code, 0) == 0 && stock_card_len == SC_HEADER_LEN;
        // Strictly below the minimum: with a minimum of 10, 9.50 on hand is listed and 10 is not.
        // The overstock test is strict in the same way.
        case M_REORDER:
            return text_value(product_rec.min_qty) > h.quantity;
        case M_OVERSTOCK:
            return h.quantity > text_value(product_rec.max_qty);
        default:
            return true;
    }
}

void print_item(const Onhand& h, int stock_columns, int with_group_columns) {
    ReportFrame* f = &listing_frame;
    const ProductRecord& p = product_rec;
    report_printf(f, "\xB3 %s \xB3 %-41s\xB3 ", p.code, p.description);
    if (with_group_columns) report_printf(f, "%s \xB3 %s \xB3 ", p.group, p.warehouse);
    if (stock_columns) {
        report_printf(f, "%s \xB3 %-16s\xB3 ", computed(h.quantity, 2, QTY_PICTURE), p.unit);
        report_printf(f, "%s \xB3 ", computed(h.average_cost, 4, COST_PICTURE));
        report_line(f, "%s \xB3\n", computed(h.value, 2, VALUE_PICTURE));
    } else if (member == M_PHYSICAL) {
        report_printf(f, "%s \xB3 ", stored(p.begin_qty, QTY_PICTURE));
        for (int k = 0; k < MV_KINDS; k++)
            report_printf(f, "%s \xB3 ", stored(p.totals[k].quantity, QTY_PICTURE));
        auto q = [&](int k) { return text_value(p.totals[k].quantity); };
        // Worked out from the columns just printed, not from h: a beginning of 10, purchases 5,
        // claims 0, adjustments -1, returns 2 and sales 3 give 9.00.
        double ending = text_value(p.begin_qty) + q(MV_PURCHASE) + q(MV_CLAIM) + q(MV_ADJUST) -
                        (q(MV_RETURN) + q(MV_SALES));
        report_line(f, "%s \xB3\n", computed(ending, 2, QTY_PICTURE));
    } else {
        report_line(f, "%s \xB3\n", stored(p.price, PRICE_PICTURE));
    }
}

}  // namespace

Onhand compute_onhand() {
    Onhand h{product_onhand_qty(product_rec, product_layers),
             product_onhand_value(product_rec, product_layers), 0};
    // With nothing on hand the average stays 0 instead of dividing by zero; 20 on hand worth 250
    // gives 12.5.
    if (h.quantity != 0) h.average_cost = h.value / h.quantity;
    return h;
}

void run_listing(int index, int stock_columns, int with_group_columns) {
    // Set before the report starts, because the page callbacks depend on it and are handed at most
    // a page number.
    member = index;
    if (!report_start(&listing_frame, report_job_title(TITLES[index]))) return;
    wait_box_open();
    long read = 0;
    int printed = 0;
    // Ends at the first product out of scope, so the scan must deliver the products of the scope
    // together.
    for (int status = product_scan_first(); status == 0 && product_in_scope();
         status = product_scan_next()) {
        wait_box_progress(++read, 0);
        Onhand h = compute_onhand();
        if (selected(h)) {
            print_item(h, stock_columns, with_group_columns);
            printed++;
        }
        if (printer_aborted) break;
    }
    wait_box_close();
    // With no item printed there is no page to end, so a message is shown instead, unless the user
    // aborted the printer.
    if (printed)
        report_end_page(&listing_frame);
    else if (!printer_aborted)
        error_box("No close-match found.");
}

int inventory_listing_report(int index) {
    if (index < 0 || index > M_PHYSICAL) index = 0;
    product_file.key_num = 0;
    std::strcpy(static_cast<char*>(product_file.key_buf), "PRODUCT.MST");
    if (db_call_err(B_OPEN, &product_file) != 0) return 0;
    std::strcpy(static_cast<char*>(stock_file.key_buf), "STKCARD.MST");
    if (db_call_err(B_OPEN, &stock_file) == 0) {
        // Listings 0 to 3 get the stock and the group columns, the price list neither, and the
        // physical inventory the group columns only.
        if (choose_report_scope(&inventory_scope))
            run_listing(index, index < M_PRICE_LIST, index != M_PRICE_LIST);
        db_call(B_CLOSE, &stock_file);
    }
    db_call(B_CLOSE, &product_file);
    return 0;
}
