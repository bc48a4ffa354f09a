// A booking as the delivery order sees it: the booking pick list, and one
// booking browsed in the booking grid so that the user can take a line.
#include <cstring>

#include "documents/order_internal.h"
#include "records/form_editor.h"
#include "records/layouts/product.h"
#include "records/record_screen.h"
#include "shell/message_box.h"
#include "shell/screen.h"

namespace {

// Lets the user choose a line of a customer's booking from another screen. show_booking finds the
// booking by customer and P/O No., turns away empty or fully shipped ones, and browses the rest in
// the order screen's own grid. It loads the shared order_rec and the display arrays, and puts the
// covered part of the screen back afterwards. The result is the chosen row, or -1.
OrderHeader& h = order_rec.h;

FieldDesc p_date = {FT_DATE, 0, 0, 0, 8, 8, nullptr, h.date};
FieldDesc p_customer = {FT_TEXT, 0, 0, 0, 12, 12, nullptr, h.customer_code};
FieldDesc p_po_no = {FT_TEXT, 0, 0, 0, 6, 6, nullptr, h.cust_po_no};
FieldDesc p_delivery = {FT_DATE, 0, 0, 0, 8, 8, nullptr, h.delivery};
FieldDesc p_due_in = {FT_LOGICAL, 0, 0, 0, 1, 1, nullptr, &h.due_in};
FieldDesc* p_columns[] = {&p_date, &p_customer, &p_po_no, &p_delivery, &p_due_in, nullptr};
const char* const p_headings[] = {"Date", "Customer Code", "P/O No.", "Delivery", "Due In"};

}  // namespace

PickDesc order_pick = {14, 7, 8, OR_MAX_LEN, p_headings, &order_file, p_columns};

int show_booking(const char* customer, const char* po_no) {
    char* key = static_cast<char*>(order_file.key_buf);
    std::memset(key, 0, sizeof h.customer_code + sizeof h.cust_po_no);
    copy_field_text(key, sizeof h.customer_code, customer);
    copy_field_text(key + sizeof h.customer_code, sizeof h.cust_po_no, po_no);
    order_len = OR_MAX_LEN;
    // Get Greater or Equal may land on the next booking in key order, so both fields are compared
    // before it is accepted.
    if (db_call(B_GET_GE, &order_file) != 0 ||
        std::strncmp(h.customer_code, customer, sizeof h.customer_code) != 0 ||
        std::strncmp(h.cust_po_no, po_no, sizeof h.cust_po_no) != 0) {
        error_box("No close-match found.");
        return -1;
    }
    int n = order_line_count(order_len);
    if (n == 0) {
        error_box("No pre-booking from customer");
        return -1;
    }
    if (h.due_in == 0) {
        error_box("Complete shipment as booking");
        return -1;
    }

    int cursor = cursor_get();
    SavedRect saved = save_rect(0, 7, 80, 16);
    // With customer_shown off, the customer is neither read nor drawn over the other screen.
    // RS_NEXT makes ord_after_command fill the grid's rows, which it skips for append and update.
    OrderScreen over_another{.customer_shown = false};
    ord_after_command(&over_another, RS_NEXT);
    order_grid.nrows = static_cast<int16_t>(n);
    grid_draw(&order_grid);
    int end = grid_browse(&order_grid, grid_attr, GB_ONCE);
    restore_rect(0, 7, 80, 16, saved);
    free_rect(saved);
    cursor_restore(cursor);
    return end == KEY_ESC ? -1 : grid_last_row;
}
