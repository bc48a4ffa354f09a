// "Receiving" and "Sales/Distribution": every receiving report or delivery
// order dated in a period, with its lines and its four totals lines, and the
// grand total of the period.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "documents/documents.h"
#include "documents/invoice.h"
#include "masters/party.h"
#include "records/data_screen.h"
#include "records/dates.h"
#include "records/field_editor.h"
#include "records/layouts/product.h"
#include "reports/period_tables.h"
#include "reports/report_frame.h"
#include "reports/reports.h"
#include "shell/message_box.h"
#include "shell/printer.h"
#include "shell/screen.h"

namespace {

// Prints a period's receiving reports or delivery orders with their rows, totals and a grand
// total. period_document_report asks for the period, starts the print job and opens the product
// file; run_period_listing then selects a Listing and scans its file by date. The shared code
// reaches the record through that Listing's callbacks, which look into the static doc buffer, so
// listing must be set before a read, and the texts they return hold until the next read. Page
// breaks are decided here by line count, not by the frame.
constexpr const char* QTY_PICTURE = "99,999,999.99";
constexpr const char* PRICE_PICTURE = "$99,999,999.99";
constexpr const char* DISCOUNT_PICTURE = "$999,999.99";
constexpr const char* AMOUNT_PICTURE = "$99,999,999,999.99";
constexpr int PAGE_FULL = 45;      // a page ends once it holds more lines
// A document of 10 rows counts 17 lines with its totals, so another may follow on that page; one
// of 32 rows counts 39 and ends it.
constexpr int ROOM_FOR_NEXT = 39;  // below this a next document starts on the same page
constexpr int BLOCK_LINES = 7;     // the count of a document's totals block

// What tells the two listings apart.
struct Listing {
    const char* file_name;
    const char* title;
    int width;
    int record_length;
    // With line_length, turns the length of the record read into its number of lines.
    int header_length;
    int line_length;
    int document_columns;  // characters of the document columns, their closing rule included
    const char* empty_message;
    const char* totals_format;
    const char* grand_format;
    DbFile* party;
    const PeriodTable& (*table)();
    void (*print_document_columns)(int first_row);
    // The line's item code, quantity (as it counts), price, discount and
    // description (nullptr: the item's own).
    void (*line)(int i, const char** code, const char** qty, const char** price,
                 const char** discount, const char** description);
    // The lambdas that fill these pointers cast their result, because a returned char array would
    // otherwise make their type char*, which does not convert to this one.
    const char* (*date)();
    const char* (*party_code)();
    const char* (*rate)();
    const char* (*shipping)();
};

// One read buffer serves both files; which member is valid follows from listing.
union {
    ReceiveRecord rr;
    InvoiceRecord dor;
} doc;
uint16_t doc_len;
char doc_key[KEY_BUF_SIZE];
DbFile doc_file = make_db_file(&doc, &doc_len, doc_key);

const Listing* listing;
bool after_totals;  // the page's last line is a totals line

const char* picture(const char* value, const char* pic) {
    // The picture's own length is the width asked for: 13 for QTY_PICTURE, 14 for PRICE_PICTURE,
    // 18 for AMOUNT_PICTURE.
    return format_number(static_cast<int>(std::strlen(pic)), 2, pic, value);
}

const char* money(double v) {
    char text[40];
    doc_put_amount(text, sizeof text, v);
    return picture(text, AMOUNT_PICTURE);
}

void listing_top(int page) {
    const PeriodTable& t = listing->table();
    report_page_header(0, listing->width, page, listing->title);
    for (const char* line : {t.top, t.title, t.rule}) printer_printf("%s\n", line);
}

// Under an item row every column closes; under a totals line only the
// amount column.
void listing_closing() {
    const PeriodTable& t = listing->table();
    printer_printf("%s\n", after_totals ? t.totals_bottom : t.bottom);
}

// The limit of 1000 is out of reach: print_document ends a page after 46 lines if more rows
// follow, and a totals block adds 7, so the count stops at 53.
ReportFrame listing_frame = {1000, listing_top, listing_closing, 0, 0, 0};

// ---- Receiving --------------------------------------------------------------------

void rr_document_columns(int first_row) {
    const ReceiveHeader& h = doc.rr.h;
    if (!first_row) {
        // 87 characters of the blank row and the rule make the same 88 columns as the filled form
        // below.
        report_printf(&listing_frame, "%87.87s\xB3", listing->table().blank);
        return;
    }
    report_printf(&listing_frame, "\xB3 %-6s \xB3 %-8s \xB3 %-12s \xB3 %-41s\xB3 %-6s \xB3",
                  h.rr_no, date_to_display(h.date), h.vendor_code, vendor_rec.name, h.po_no);
}

void rr_line(int i, const char** code, const char** qty, const char** price, const char** discount,
             const char** description) {
    const ReceiveLine& l = doc.rr.lines[i];
    *code = l.item_code;
    *qty = l.qty;
    *price = l.price;
    *discount = l.discount;
    *description = nullptr;
}

// The formats must add up to the table's width: a totals line is 1 + 196 + 19 + 18 + 2 = 236
// characters. A changed column width has to be carried over to them.
const Listing RECEIVING = {
    "RECEIVE.TRN",
    "Receiving Report",
    236,
    RR_MAX_LEN,
    RR_FIXED_LEN,
    RR_LINE_LEN,
    88,
    "No receiving report in this period.",
    "\xB3%196s%19.19s%s \xB3\n",
    "\xB3%128s* * *   G R A N D   T O T A L   (%s-%s)   * * *%26s\xB3 %s \xB3\n",
    &vendor_file,
    receiving_table,
    rr_document_columns,
    rr_line,
    [] { return static_cast<const char*>(doc.rr.h.date); },
    [] { return static_cast<const char*>(doc.rr.h.vendor_code); },
    [] { return static_cast<const char*>(doc.rr.h.tax_rate); },
    [] { return static_cast<const char*>(doc.rr.h.shipping); },
};

// ---- Sales/Distribution ------------------------------------------------------------

void do_document_columns(int first_row) {
    const InvoiceHeader& h = doc.dor.h;
    if (!first_row) {
        report_printf(&listing_frame, "%91.91s\xB3", listing->table().blank);
        return;
    }
    report_printf(&listing_frame, "\xB3 %-6s  \xB3 %-8s \xB3 %-12s  \xB3 %-41s\xB3", h.do_no,
                  date_to_display(h.date), h.customer_code, customer_rec.name);
    report_printf(&listing_frame, " %-8s \xB3", date_to_display(h.due_date));
}

void do_line(int i, const char** code, const char** qty, const char** price, const char** discount,
             const char** description) {
    const InvoiceLine& l = doc.dor.lines[i];
    *code = l.item_code;
    // A free line (no item) counts once: its amount is its price.
    *qty = doc_blank_code(l.item_code) ? "1" : l.qty;
    *price = l.price;
    *discount = l.discount;
    *description = l.description;
}

// Here a totals line is 1 + 200 + 19 + 18 + 2 = 240 characters, the width of the sales table.
const Listing SALES = {
    "INVOICE.TRN",
    "Sales/Distribution Report",
    240,
    IV_MAX_LEN,
    IV_HEADER_LEN,
    IV_LINE_LEN,
    92,
    "No sales/distribution in this period.",
    "\xB3%200s%19.19s%s \xB3\n",
    "\xB3%132s* * *   G R A N D   T O T A L   (%s-%s)   * * *%26s\xB3 %s \xB3\n",
    &customer_file,
    sales_table,
    do_document_columns,
    do_line,
    [] { return static_cast<const char*>(doc.dor.h.date); },
    [] { return static_cast<const char*>(doc.dor.h.customer_code); },
    [] { return static_cast<const char*>(doc.dor.h.tax_rate); },
    [] { return static_cast<const char*>(doc.dor.h.shipping); },
};

// ---- The listing ------------------------------------------------------------------

int read_document(int op) {
    std::memset(&doc, 0, sizeof doc);
    // Reset for each read, since the call leaves the length of the record in it.
    doc_len = uint16_t(listing->record_length);
    int status = db_call(op, &doc_file);
    // Stored dates are yy/mm/dd, so text order serves as date order, and the last day of the
    // period is included. A failed read and a date past the end look alike to the callers: both
    // end the scan.
    return status == 0 && std::strcmp(listing->date(), range_end) <= 0 ? 0 : 1;
}

// One item row: the document columns, then the item columns.
double print_row(int i, bool first_row) {
    ReportFrame* f = &listing_frame;
    const char *code, *qty, *price, *discount, *description;
    listing->line(i, &code, &qty, &price, &discount, &description);
    // Fills product_rec, which supplies the unit and, for receiving, the description.
    doc_read_item(code);
    double amount = compute_line_amount(qty, price, discount);
    listing->print_document_columns(first_row);
    // A free sales line is computed with quantity 1 but shows the quantity stored in the record.
    const char* shown_qty = listing == &SALES ? doc.dor.lines[i].qty : qty;
    report_printf(f, " %-17s\xB3 %-41s\xB3", code,
                  description ? description : product_rec.description);
    report_printf(f, " %13s \xB3 %-16s\xB3", picture(shown_qty, QTY_PICTURE), product_rec.unit);
    report_printf(f, " %14s \xB3 ", picture(price, PRICE_PICTURE));
    // A percentage such as 10% is printed as stored, at the left; other text goes through the
    // money picture. Both forms take 11 characters.
    if (std::strchr(discount, '%'))
        report_printf(f, "%-11s", discount);
    else
        report_printf(f, "%11s", picture(discount, DISCOUNT_PICTURE));
    // The calls above built the row without counting it; this one ends it and counts one line.
    report_line(f, " \xB3 %18s \xB3\n", money(amount));
    return amount;
}

// The document's rows and its totals lines; returns its grand total.
double print_document() {
    ReportFrame* f = &listing_frame;
    doc_read_party(listing->party, listing->party_code());
    int n = doc_line_count(doc_len, listing->header_length, listing->line_length);
    double total = 0;
    // Item rows follow, so a page closed between them needs the bottom line that closes every
    // column.
    after_totals = false;
    for (int i = 0; i < n && !printer_aborted; i++) {
        total += print_row(i, i == 0);
        if (f->lines > PAGE_FULL && i < n - 1) report_end_page(f);
    }
    const PeriodTable& t = listing->table();
    report_printf(f, "%s\n", t.totals_rule);
    // Tax is taken on the line total alone and shipping is added afterwards: a total of 200 with
    // tax 20 and shipping 5 gives 225.
    double tax = sales_tax(listing->rate(), total);
    double shipping = text_value(listing->shipping());
    double grand = total + tax + shipping;
    const double amounts[4] = {total, tax, shipping, grand};
    const int captions[4] = {DOC_FOOT_TOTAL, DOC_FOOT_TAX, DOC_FOOT_SHIPPING, DOC_FOOT_RATE};
    for (int k = 0; k < 4; k++)
        report_printf(f, listing->totals_format, "",
                      doc_footer_text[captions[k]] + DOC_AMOUNT_COL - 19, money(amounts[k]));
    // Set before the count, because report_count can close a page and listing_closing chooses its
    // line by this flag.
    after_totals = true;
    report_count(f, BLOCK_LINES);
    return grand;
}

void print_listing() {
    ReportFrame* f = &listing_frame;
    double grand = 0;
    long read = 0;
    // The first document is already in doc, read by run_period_listing.
    for (;;) {
        wait_box_progress(++read, 0);
        grand += print_document();
        // No record is read after an abort. The last document leaves its page open, so the grand
        // total comes directly below its totals.
        bool end = printer_aborted || read_document(B_GET_NEXT) != 0;
        if (end) break;
        // The between rule opens the columns again under the totals lines; on a new page the
        // header does that.
        if (f->lines < ROOM_FOR_NEXT)
            report_printf(f, "%s\n", listing->table().between);
        else
            report_end_page(f);
    }
    // Copies let both dates stand in one call without relying on date_to_display to keep two
    // results.
    char from[9], to[9];
    text_copy_n(from, date_to_display(range_begin), 8);
    text_copy_n(to, date_to_display(range_end), 8);
    report_printf(f, listing->grand_format, "", from, to, "", money(grand));
    report_end_page(f);
}

int run_period_listing(const Listing* which) {
    listing = which;
    doc_grid_lines();
    if (!open_data_file(listing->party,
                        listing->party == &vendor_file ? "VENDOR.MST" : "CUSTOMER.MST"))
        return 0;
    if (open_data_file(&doc_file, listing->file_name)) {
        doc_file.key_num = 1;  // the date
        std::memset(doc_key, 0, sizeof doc_key);
        // Eight characters of date and the terminator.
        std::memcpy(doc_key, range_begin, 9);
        // A first document dated after range_end also counts as none found.
        if (read_document(B_GET_GE) != 0)
            error_box("%s", listing->empty_message);
        else
            print_listing();
        db_call(B_CLOSE, &doc_file);
    }
    db_call(B_CLOSE, listing->party);
    return 0;
}

}  // namespace

// Expects the period in range_begin and range_end, a started frame and an open product_file, as
// period_document_report provides.
void receiving_listing() { run_period_listing(&RECEIVING); }
void sales_listing() { run_period_listing(&SALES); }

int period_document_report(int which) {
    if (!specify_period()) return 0;
    // No page begins here: the header waits for the first text, and by then listing has been set.
    if (!report_start(&listing_frame, report_job_title(which == 0 ? RECEIVING.title : SALES.title)))
        return 0;
    wait_box_open();
    product_file.key_num = 0;
    if (open_data_file(&product_file, "PRODUCT.MST")) {
        if (which == 0)
            receiving_listing();
        else
            sales_listing();
        db_call(B_CLOSE, &product_file);
    }
    wait_box_close();
    return 0;
}
