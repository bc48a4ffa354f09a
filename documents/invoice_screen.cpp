// The delivery-order screen: its fields, grid, keys and query, the record
// screen callbacks that prepare, show, post and reverse a D/O, and the menu
// command.
#include <cstdio>
#include <cstring>

#include "documents/doc_posting.h"
#include "documents/documents.h"
#include "documents/invoice.h"
#include "documents/returns_internal.h"
#include "masters/party.h"
#include "records/catalogue.h"
#include "records/company.h"
#include "records/data_screen.h"
#include "records/layouts/product.h"
#include "records/pick_list.h"
#include "records/record_screen.h"
#include "shell/message_box.h"
#include "shell/screen.h"
#include "stock/stock.h"

InvoiceRecord invoice_rec;
// The length in bytes of the record in the buffer. The number of lines is derived from it, so it
// must be right before invoice_line_count is called.
uint16_t invoice_len;
// Bound to the number inside the record buffer. It is told when a number is proposed, typed, about
// to be inserted and saved, which happens in new_record, do_check_field, before_write and
// do_after_command.
DocNumber do_number = {
    &invoice_file, invoice_rec.h.do_no, sizeof invoice_rec.h.do_no, "D/O No.", false, false};

namespace {

constexpr int DS_ATTR = 0x17;   // white on blue
constexpr int DS_TITLE = 0x1F;  // bright white on blue

char invoice_key[KEY_BUF_SIZE];

InvoiceHeader& h = invoice_rec.h;

// The header fields point straight into the record buffer, so there is no separate step that
// gathers the screen into the record before a save.
FieldDesc f_do_no = {FT_TEXT, 1, 66, 2, 6, 6, "999999", h.do_no};
FieldDesc f_date = {FT_DATE, 1, 66, 3, 8, 8, nullptr, h.date};
FieldDesc f_customer = {FT_TEXT, 1, 66, 4, 12, 12, "!!!!!!!!!!!!", h.customer_code};
FieldDesc f_due_date = {FT_DATE, 1, 66, 5, 8, 8, nullptr, h.due_date};
FieldDesc f_pay_terms = {FT_TEXT, 1, 66, 6, 12, 12, nullptr, h.pay_terms};
FieldDesc f_po_no = {FT_TEXT, 1, 66, 7, 6, 6, "999999", h.cust_po_no};
FieldDesc f_salesman = {FT_TEXT, 1, 13, 7, 30, 30, nullptr, h.salesman};
FieldDesc f_tax_rate = {FT_NUMBER, 1, 19, 21, 5, 2, nullptr, h.tax_rate};
FieldDesc f_shipping = {FT_NUMBER, 1, 50, 21, 14, 2, "$99,999,999.99", h.shipping};
}  // namespace

// The order is fixed by the DF_ indexes in the checks. The tax rate and shipping come last because
// they are reached past DO_SPLIT, after the grid, and a null closes the list.
FieldDesc* do_fields[10] = {&f_do_no, &f_date,     &f_customer, &f_due_date, &f_pay_terms,
                            &f_po_no, &f_salesman, &f_tax_rate, &f_shipping, nullptr};

namespace {

// ---- The grid --------------------------------------------------------------------

InvoiceLine& l0 = invoice_rec.lines[0];
FieldDesc g_item = {FT_TEXT, 1, 0, 0, 16, 16, "!!!!!!!!!!!!!!!!", l0.item_code};
FieldDesc g_description = {FT_TEXT, 1, 0, 0, 40, 40, nullptr, l0.description};
FieldDesc g_qty = {FT_NUMBER, 1, 0, 0, 13, 2, "99,999,999.99", l0.qty};
// The unit is not part of the stored line. It points at doc_unit, which is filled from the product
// when an item is chosen or a D/O is shown.
FieldDesc g_unit = {FT_TEXT, 0, 0, 0, 15, 15, nullptr, doc_unit[0]};
FieldDesc g_price = {FT_NUMBER, 1, 0, 0, 14, 2, "$99,999,999.99", l0.price};
FieldDesc g_discount = {FT_TEXT, 1, 0, 0, 11, 11, nullptr, l0.discount};
FieldDesc g_amount = {FT_NUMBER, 0, 0, 0, 18, 2, "$99,999,999,999.99", doc_amount[0]};
// The check code finds quantity, price and discount here at positions 2, 4 and 5, so a column
// moved here needs its DC_ value moved too.
FieldDesc* g_columns[] = {&g_item,  &g_description, &g_qty,    &g_unit,
                          &g_price, &g_discount,    &g_amount, nullptr};

// ---- Keys and query ------------------------------------------------------------

const uint8_t all_on[] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
const char* const key_items[] = {"D/O No.", "Date", "Customer Code", nullptr};
PopupList key_names = {52, 2, 15, 5, key_items, all_on};
FieldDesc* key0[] = {&f_do_no, nullptr};
FieldDesc* key1[] = {&f_date, nullptr};
FieldDesc* key2[] = {&f_customer, nullptr};
// Entry for entry the same order as key_items: the name picked in the popup selects the fields to
// be asked for.
FieldDesc** key_fields[] = {key0, key1, key2};
KeyChoice keys = {&key_names, key_fields};

// The names, q_widths and q_columns run in parallel, and QC_NAME and QC_AMOUNT are positions in
// them. A new column has to go into all of them at the same place.
const char* const query_items[] = {"D/O No.",  "Date",      "Customer Code", "Customer Name",
                                   "Due Date", "Pay Terms", "P/O No.",       "Salesman",
                                   "Amount",   nullptr};
PopupList query_names = {40, 2, 15, 11, query_items, all_on};
FieldDesc q_do_no = {FT_TEXT, 0, 0, 0, 6, 6, "999999", h.do_no};
FieldDesc q_date = {FT_DATE, 0, 0, 0, 8, 8, nullptr, h.date};
FieldDesc q_customer = {FT_TEXT, 0, 0, 0, 12, 12, "!!!!!!!!!!!!", h.customer_code};
// Name and amount have no place in the D/O record, so their data pointers are null and
// do_list_column supplies the text.
FieldDesc q_name = {FT_TEXT, 0, 0, 0, 40, 40, nullptr, nullptr};
FieldDesc q_due_date = {FT_DATE, 0, 0, 0, 8, 8, nullptr, h.due_date};
FieldDesc q_pay_terms = {FT_TEXT, 0, 0, 0, 12, 12, nullptr, h.pay_terms};
FieldDesc q_po_no = {FT_TEXT, 0, 0, 0, 6, 6, "999999", h.cust_po_no};
FieldDesc q_salesman = {FT_TEXT, 0, 0, 0, 30, 30, nullptr, h.salesman};
FieldDesc q_amount = {FT_NUMBER, 0, 0, 0, 18, 2, "$99,999,999,999.99", nullptr};
FieldDesc* q_columns[] = {&q_do_no,     &q_date,  &q_customer, &q_name,   &q_due_date,
                          &q_pay_terms, &q_po_no, &q_salesman, &q_amount, nullptr};
enum : int { QC_NAME = 3, QC_AMOUNT = 8 };
// Each width is the longer of title and field plus 3: the 6-character D/O No. has a 7-character
// title and gets 10, the 40-character name gets 43.
const int16_t q_widths[] = {10, 11, 16, 43, 11, 15, 10, 33, 21};
char q_top[GRID_LINE_MAX], q_title[GRID_LINE_MAX], q_rule[GRID_LINE_MAX], q_blank[GRID_LINE_MAX],
    q_bottom[GRID_LINE_MAX];
const char* q_header[] = {q_top, q_title, q_rule, nullptr};
const char* q_footer[] = {q_bottom, nullptr};
// The long sum is the text of one row, each field's width plus one for its terminator: 6 + 1, 8 +
// 1 and so on, 149 bytes in all.
GridDesc q_grid = {3,        5,        72, 15, q_header, q_blank,
                   q_footer, q_widths, 9,  0,  0,        7 + 9 + 13 + 41 + 9 + 13 + 7 + 31 + 19,
                   nullptr,  q_columns};
QueryDesc query = {&query_names, &q_grid, do_list_column};

ViewFile view_file = {"INVOICE.TRN", IV_MAX_LEN, &invoice_file, &keys, &query};
// Inside the save's transaction: a new D/O takes its number.
bool before_write(void*, int command) {
    return command != RS_APPEND || doc_number_before_insert(do_number);
}

const char* status_message(void*, int status) { return doc_status_text(&invoice_file, status); }

ViewDesc view = {do_draw_screen, do_before_command, do_after_command, do_check_field,
                 DO_SPLIT,       do_fields,         nullptr,          nullptr,
                 before_write,   status_message};
// The grid lines start in the record right after IV_HEADER_LEN bytes, so a record of just that
// length has no lines.
GridLink grid_link = {IV_HEADER_LEN, &do_grid};

void build_lines() {
    doc_grid_lines();
    do_grid.header = doc_grid_header;
    do_grid.blank_line = doc_blank_line;
    do_grid.footer = doc_grid_footer;
    do_grid.col_widths = doc_col_widths;
    // The query's lines are built once; an empty q_top marks that this has not happened yet. The
    // lines of the D/O grid are set up again on each call.
    if (q_top[0] == '\0')
        grid_lines(q_widths, 9, query_items, q_top, q_title, q_rule, q_blank, q_bottom);
}

// Lines n..19 zero-filled and their display rows cleared.
void clear_unused_lines(int n) {
    // A full D/O has nothing to clear, and the test keeps the code from addressing a line past the
    // end of the array.
    if (n < IV_MAX_LINES)
        std::memset(&invoice_rec.lines[n], 0, sizeof(InvoiceLine) * size_t(IV_MAX_LINES - n));
    doc_clear_rows(n);
}

void new_record() {
    long number = doc_next_number(&invoice_file, IV_MAX_LEN);
    FieldDesc* header[DO_SPLIT + 3];
    // The copy takes the fields after the grid and the closing null as well, so its size, DO_SPLIT
    // + 3, must not exceed that of do_fields.
    std::memcpy(header, do_fields, sizeof header);
    clear_fields(header);
    // Six digits with leading zeros, so 42 becomes 000042. This and the tax rate must follow
    // clear_fields, which would otherwise wipe them.
    std::snprintf(h.do_no, sizeof h.do_no, "%06ld", number);
    doc_number_proposed(do_number);
    copy_field_text(h.tax_rate, company.tax_rate);
    // A length of the bare header means zero lines, which do_before_command relies on when it
    // clears the unused ones.
    invoice_len = IV_HEADER_LEN;
    do_grid.nrows = 0;
}

// The line amounts and the totals box of the D/O in the buffer.
void show_amounts(DocTotals& totals) {
    totals.total = 0;
    int n = invoice_line_count(invoice_len);
    for (int i = 0; i < n; ++i) {
        const InvoiceLine& l = invoice_rec.lines[i];
        int free_line = doc_blank_code(l.item_code);
        // Neither unit nor line amount is stored, so both are rebuilt here: the unit from the
        // product just read, the amount from quantity, price and discount. A free line gets no
        // unit and counts its price once.
        doc_read_item(l.item_code);
        copy_field_text(doc_unit[i], free_line ? "" : product_rec.unit);
        double amount = compute_line_amount(free_line ? "1" : l.qty, l.price, l.discount);
        totals.total += amount;
        doc_put_amount(doc_amount[i], sizeof doc_amount[i], amount);
    }
    doc_clear_rows(n);
    show_totals(totals, h.tax_rate);
    show_rate_and_shipping(totals, h.tax_rate);
}

}  // namespace

DbFile invoice_file = make_db_file(&invoice_rec, &invoice_len, invoice_key);

// The null header, blank line, footer and widths are filled in by build_lines, which must
// therefore run before the grid is drawn.
GridDesc do_grid = {0,       8, 80,           15, nullptr,     nullptr,      nullptr,
                    nullptr, 7, IV_MAX_LINES, 0,  IV_LINE_LEN, do_check_row, g_columns};

void do_draw_screen(void*) {
    build_lines();
    doc_clear_totals();
    fill_rect(0, 1, 80, 22, DS_ATTR);
    put_text(33, 1, DS_TITLE, "DELIVERY ORDER");
    put_text(3, 2, DS_ATTR, "Customer:");
    put_text(57, 2, DS_ATTR, "%s:", "D/O No.");
    put_text(60, 3, DS_ATTR, "%s:", "Date");
    put_text(51, 4, DS_ATTR, "%s:", "Customer Code");
    put_text(56, 5, DS_ATTR, "%s:", "Due Date");
    put_text(55, 6, DS_ATTR, "%s:", "Pay Terms");
    put_text(3, 7, DS_ATTR, "%s:", "Salesman");
    put_text(57, 7, DS_ATTR, "%s:", "P/O No.");
}

bool do_before_command(void* context, int command) {
    DoScreen& screen = do_screen(context);
    switch (command) {
        case RS_APPEND:
        case RS_UPDATE:
            // The place in the file is noted before new_record looks up the next number in the
            // same file.
            remember_position(&invoice_file);
            screen.command = command;
            if (command == RS_APPEND) {
                new_record();
            } else {
                // A full copy taken before any editing. The stock checks give its goods back, and
                // the posting reverses it and compares it with the new lines to see which postings
                // can stay.
                screen.before = invoice_rec;
                screen.before_lines = invoice_line_count(invoice_len);
            }
            // For an Update with 3 lines this clears from index 3 on; for a new D/O the count is 0
            // and the whole array is emptied.
            clear_unused_lines(invoice_line_count(invoice_len));
            return 1;
        default:
            return 1;
    }
}

void do_after_command(void* context, int command) {
    if (command == RS_APPEND) doc_number_saved(do_number, &f_do_no);
    // The booking message is held back until here, so that no box waits for a key inside the
    // save's transaction.
    if (command == RS_APPEND || command == RS_UPDATE) do_post_saved();
    if (command == RS_APPEND || command == RS_UPDATE) return;  // the saved D/O stays as shown
    // For other commands the buffer may hold a different D/O, so the customer's name and the
    // amounts, which the record does not contain, are worked out again.
    doc_read_party(&customer_file, h.customer_code);
    doc_show_party(customer_rec, 13, 2, 13, 3);
    show_amounts(do_screen(context).totals);
}

bool do_save(void* context, int command) {
    // Returns are checked first, so a D/O they hold is refused before any stock or booking is
    // touched.
    if (command == RS_DELETE)
        return not_held_by_returns(&custret_scan, h.do_no) && do_reverse_for_delete();
    const DoScreen& screen = do_screen(context);
    // For a new D/O updating() gives null, which do_post takes to mean that there is no earlier
    // image to reverse.
    return do_post(screen.updating(), screen.before_lines);
}

void do_list_column(int column, char* out) {
    if (column == QC_NAME) {
        // Runs for each row listed and overwrites customer_rec, so code that needs the customer
        // afterwards has to read it again.
        doc_read_party(&customer_file, h.customer_code);
        std::memcpy(out, customer_rec.name, sizeof customer_rec.name);
        return;
    }
    if (column != QC_AMOUNT) return;
    // The amount the screen's totals box shows: free lines count their price.
    double total = 0;
    int n = invoice_line_count(invoice_len);
    for (int i = 0; i < n; ++i) {
        const InvoiceLine& l = invoice_rec.lines[i];
        total +=
            compute_line_amount(doc_blank_code(l.item_code) ? "1" : l.qty, l.price, l.discount);
    }
    // Tax is worked on the line total alone. With lines of 200.00 and shipping of 15.00, sales_tax
    // gets 200.00 and the shipping is added untaxed.
    double grand = text_value(h.shipping) + total + sales_tax(h.tax_rate, total);
    // The 19 is the 18 characters of the amount column plus the terminator, the same 19 that ends
    // the sum in q_grid.
    doc_put_amount(out, 19, grand);
}

int commercial_invoice() {
    DoScreen screen;
    return commercial_invoice_run(screen);
}

int commercial_invoice_run(DoScreen& state) {
    static const LegendItem* const legend[] = {&LG_HELP,    &LG_PICK,   &LG_BOOKING, &LG_ANALYSIS,
                                               &LG_CONFIRM, &LG_CANCEL, &LG_PRINT,   nullptr};
    static const ScreenHotkey hotkeys[] = {{KEY_ALT_P, doc_print_do}, {0, nullptr}};
    // The files used besides INVOICE.TRN: checks and posting read or write products, stock cards,
    // customers, bookings, returns and shipments, so a new dependency there belongs in this list.
    static const ScreenFile files[] = {{&product_file, "PRODUCT.MST"},
                                       {&stock_file, "STKCARD.MST"},
                                       {&customer_file, "CUSTOMER.MST"},
                                       {&order_file, "ORDER.TRN"},
                                       {&custret_scan, CUSTRET_NAME},
                                       {&shipped_file, "SHIPPED.TRN"},
                                       {nullptr, nullptr}};
    static const DataScreen screen = {
        .window = {0, 1, 78, 22},
        .file = &view_file,
        .view = &view,
        .grid = &grid_link,
        .save = do_save,
        .legend = legend,
        .hotkeys = hotkeys,
        .files = files,
        .memo_link = nullptr,
        .memo_owner_size = 0,
        // A D/O, its postings and its shipments are written as one.
        .save_in_transaction = 1,
        .clear_on_append = 0,
        .grid_footer_lines = DOC_FOOTER_REDRAWN,
    };
    build_lines();
    // The returns that may hold a D/O: made now in an older company.
    if (ensure_data_file(FS_CUSTRET) != 0) return 0;
    // The state passed here comes back to the callbacks as their context, where do_screen turns it
    // into a DoScreen again. It has to outlive the run.
    data_screen_run(screen, &state);
    return 0;
}
