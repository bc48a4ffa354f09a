// Customer bookings: ORDER.TRN, its "ORDER ENTRIES" screen (Transaction menu,
// "Order entries"), the booking pick list and the booking grid the delivery
// order takes bookings from.
//
// The record layout of ORDER.TRN is in records/layouts/order.h.
//
// Invariant kept by every save and every shipment: due_in = 1 exactly when
// some line has qty > shipped. A line's shipped quantity is written only by
// the delivery order; once above 0 the line keeps its item, cannot be deleted
// and its qty cannot fall below it, and the booking cannot be deleted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/dbfile.h"
#include "records/form_editor.h"
#include "records/layouts/order.h"
#include "records/pick_list.h"

// Key numbers of ORDER.TRN.
enum : int16_t {
    OK_DATE = 0,
    OK_CUSTOMER = 1,
    OK_PO_NO = 2,
    OK_DUE_IN = 3,
    OK_CUSTOMER_DATE = 4,
    OK_CUSTOMER_PO = 5,
    OK_DUE_DATE = 6,
    OK_DUE_CUSTOMER_DATE = 7,
};

// ORDER.TRN's file control, the booking record buffer and its length word,
// shared with the delivery order, which reads and updates bookings through
// them. The order screen opens and closes the file itself; the delivery
// order opens it (name in the key buffer, B_OPEN) while its screen runs.
extern DbFile order_file;
extern OrderRecord order_rec;
extern uint16_t order_len;

// The lines of a booking record of the returned length (0..20).
inline int order_line_count(int returned_len) {
    int n = (returned_len - OR_HEADER_LEN) / OR_LINE_LEN;
    return n < 0 ? 0 : (n > OR_MAX_LINES ? OR_MAX_LINES : n);
}
// 1 when some of the first n lines has qty > shipped.
int order_due(const OrderRecord& r, int n);

// Columns Date, Customer Code, P/O No., Delivery, Due In at column 14,
// row 7, 8 lines, over order_file: a chosen booking is in order_rec.
extern PickDesc order_pick;

// The booking grid of the order screen over order_rec (column 0, row 7,
// 80 x 16); show_booking shows it over the delivery order.
extern GridDesc order_grid;

// Menu command "Order entries". Returns 0.
int order_entries();

// The record screen's callbacks of the order screen (order_entries.cpp and
// order_check.cpp).
void ord_draw_screen(void*);
bool ord_before_command(void*, int command);
void ord_after_command(void* context, int command);  // context: an OrderScreen
bool ord_check_field(void*, int* index, void* value, int* key);
bool ord_check_row(void*, void* value, int row, int col, int pos, int* key);
void ord_list_column(int column, char* out);

// The booking of customer (a 12-character code) with the P/O number po_no in
// the booking grid over the screen (rows 7..22 saved and restored), browsed
// only. ORDER.TRN must be open with key number OK_CUSTOMER_PO. Returns the
// row the user chose with Enter (the booking is then in order_rec, with
// order_len its length), or -1 after Esc or when there is no usable booking:
// "No close-match found." for none, "No pre-booking from customer" for one
// without lines, "Complete shipment as booking" when nothing is due on it.
int show_booking(const char* customer, const char* po_no);
