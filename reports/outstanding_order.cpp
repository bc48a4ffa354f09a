// "Outstanding order": the booking lines still to ship, by order date or by
// customer code.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "documents/documents.h"
#include "documents/orders.h"
#include "masters/party.h"
#include "platform/keys.h"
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

// Prints the booking lines that still have something to ship, in date or customer order.
// outstanding_order_report opens the customer file, lets the user choose order and scope, and
// positions ORDER.TRN on the first due-in booking. outstanding_listing then starts the print job
// and alternates print_booking with read_booking, so one record is printed before the next
// replaces it in the shared booking buffer. Page breaks come from outstanding_frame, which calls
// back for the header and the closing line.
constexpr const char* QTY_PICTURE = "99,999,999.99";
constexpr const char* PRICE_PICTURE = "$99,999,999.99";
// An index into orders and ranges that also selects the key, so reordering the choices changes the
// key that is scanned.
constexpr int ORDER_BY_CUSTOMER = 1;
constexpr int FIRST_DUE_IN_KEY = 6;  // 6: due-in + date, 7: due-in + customer + date

OrderRecord booking;
uint16_t booking_len;
char booking_key[KEY_BUF_SIZE];
DbFile booking_file = make_db_file(&booking, &booking_len, booking_key);

// ---- The scope ---------------------------------------------------------------------

const char* const orders[] = {"Order by order date", "Order by customer code", nullptr};
PopupList order_list = {2, 2, 26, 4, orders, nullptr};

// The date and customer fields edit the same two buffers, range_begin and range_end; report_order
// tells which kind of text they hold.
FieldDesc date_begin = {FT_DATE, 1, 12, 19, 8, 8, nullptr, range_begin};
FieldDesc date_end = {FT_DATE, 1, 12, 20, 8, 8, nullptr, range_end};
FieldDesc customer_begin = {FT_TEXT, 1, 12, 19, 12, 12, "!!!!!!!!!!!!", range_begin};
FieldDesc customer_end = {FT_TEXT, 1, 12, 20, 12, 12, "!!!!!!!!!!!!", range_end};
FieldDesc* const date_range[] = {&date_begin, &date_end, nullptr};
FieldDesc* const customer_range[] = {&customer_begin, &customer_end, nullptr};
FieldDesc* const* const ranges[] = {date_range, customer_range};

// F2 in a customer code: the customer pick list from the typed text.
bool range_check(void*, int* index, void* value, int* key) {
    if (*key != KEY_F2 || report_order != ORDER_BY_CUSTOMER) return true;
    const FieldDesc* f = customer_range[*index];
    customer_file.key_num = 0;
    if (pick_list(&customer_pick, static_cast<const char*>(value))) {
        char* text = static_cast<char*>(value);
        // Clears the whole 41-byte buffer, not just the field's 12 characters, because
        // read_booking compares range_end as a terminated string.
        std::memset(text, 0, sizeof range_begin);
        text_copy_n(text, customer_rec.code, f->length);
        show_field(12, f->row, 0x17, f);
        // define_scope asks for at least one changed field, so a picked code has to count as an
        // edit.
        field_changed = 1;
        *key = KEY_ENTER;
    }
    return true;
}

ReportScope order_scope = {&order_list, 1, ranges, range_check};

// The field of the booking the scope runs over.
const char* order_field() {
    return report_order == ORDER_BY_CUSTOMER ? booking.h.customer_code : booking.h.date;
}

// A due-in booking in the scope: 0; else non-zero.
int read_booking(int op) {
    std::memset(&booking, 0, sizeof booking);
    // Goes in as the buffer's capacity and comes back as the record's length, from which
    // print_booking counts the lines; hence the reset before each read.
    booking_len = OR_MAX_LEN;
    int status = db_call(op, &booking_file);
    // Both keys begin with due-in, so the first booking with another value ends the scan.
    if (status != 0 || booking.h.due_in != 1) return 1;
    // The end is inclusive but compared as whole text: with an end of AB, code AB is in and ABC is
    // out.
    return report_partial && std::strcmp(order_field(), range_end) > 0;
}

// ---- The listing ---------------------------------------------------------------------

void outstanding_top(int page) {
    const PeriodTable& t = outstanding_table();
    report_page_header(0, 237, page, "Outstanding order");
    for (const char* line : {t.top, t.title, t.rule})
        printer_printf("%92.92s%s\n", line, line + 92);
}

void outstanding_closing() {
    const char* bottom = outstanding_table().bottom;
    printer_printf("%92.92s%s\n", bottom, bottom + 92);
}

// A page holds 48 item rows; the header and the rules are not counted.
ReportFrame outstanding_frame = {48, outstanding_top, outstanding_closing, 0, 0, 0};

const char* quantity(const char* text) { return format_number(13, 2, QTY_PICTURE, text); }

void print_booking() {
    ReportFrame* f = &outstanding_frame;
    const OrderHeader& h = booking.h;
    bool first = true;
    int n = order_line_count(booking_len);
    for (int i = 0; i < n && !printer_aborted; i++) {
        const OrderLine& l = booking.lines[i];
        double balance = text_value(l.qty) - text_value(l.shipped);
        // A line shipped in full or beyond is skipped: ordered 10 and shipped 4 prints a balance
        // of 6, ordered 10 and shipped 12 prints nothing.
        if (!(text_value(l.shipped) < text_value(l.qty))) continue;
        if (first) {
            doc_read_party(&customer_file, h.customer_code);
            report_printf(f, "\xB3 %-8s \xB3 %-12s  \xB3 %-41s\xB3 %-6s  \xB3",
                          date_to_display(h.date), h.customer_code, customer_rec.name,
                          h.cust_po_no);
            report_printf(f, " %-8s \xB3", date_to_display(h.delivery));
            first = false;
        } else {
            report_printf(f, "%92.92s", outstanding_table().blank);
        }
        doc_read_item(l.item_code);
        report_printf(f, " %-16s \xB3 %-41s\xB3 %s \xB3 %-16s\xB3", l.item_code,
                      product_rec.description, quantity(l.qty), product_rec.unit);
        report_printf(f, " %s \xB3", format_number(14, 2, PRICE_PICTURE, l.price));
        report_printf(f, " %s \xB3", quantity(l.shipped));
        char text[40];
        doc_put_amount(text, sizeof text, balance);
        report_line(f, " %s \xB3\n", quantity(text));
    }
}

}  // namespace

void outstanding_listing() {
    ReportFrame* f = &outstanding_frame;
    if (!report_start(f, report_job_title("Outstanding order"))) return;
    wait_box_open();
    product_file.key_num = 0;
    if (open_data_file(&product_file, "PRODUCT.MST")) {
        long read = 0;
        // The caller has already read the first booking, so it is printed before the next is
        // fetched.
        do {
            wait_box_progress(++read, 0);
            print_booking();
        } while (!printer_aborted && read_booking(B_GET_NEXT) == 0);
        // Does nothing if no row was printed or the last row just filled its page.
        report_end_page(f);
        db_call(B_CLOSE, &product_file);
    }
    wait_box_close();
}

int outstanding_order_report() {
    // Opened before the scope is asked, because F2 in a customer code lists from this file.
    if (!open_data_file(&customer_file, "CUSTOMER.MST")) return 0;
    if (choose_report_scope(&order_scope) && open_data_file(&booking_file, "ORDER.TRN")) {
        booking_file.key_num = static_cast<int16_t>(report_order + FIRST_DUE_IN_KEY);
        // Bookings fully shipped (due-in 0) lie before the first due-in key.
        std::memset(booking_key, 0, sizeof booking_key);
        booking_key[0] = 1;
        // For the entire database the bytes after due-in stay zero, so the scan starts at the
        // lowest due-in key.
        if (report_partial)
            std::memcpy(booking_key + 1, range_begin,
                        report_order == ORDER_BY_CUSTOMER ? sizeof booking.h.customer_code
                                                          : sizeof booking.h.date);
        // Also non-zero when the first booking found lies past range_end.
        if (read_booking(B_GET_GE) != 0)
            error_box("No close-match found.");
        else
            outstanding_listing();
        db_call(B_CLOSE, &booking_file);
    }
    db_call(B_CLOSE, &customer_file);
    return 0;
}
