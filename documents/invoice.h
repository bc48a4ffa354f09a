// Delivery orders: INVOICE.TRN, its "DELIVERY ORDER" screen (Transaction
// menu, "Commercial invoice"), the stock walk that limits every quantity, and
// the posting of a saved D/O as sales and shipments against the customer's
// bookings (documents/orders.h).
//
// The record layout of INVOICE.TRN is in records/layouts/invoice.h.
//
// A line whose item code is blank is a free line: its amount is its price
// (quantity counting as 1) and it is never posted. Every other line with a
// quantity other than 0 is posted: a sale of qty at cost unit_cost, the cost
// of the goods it took from the oldest cost layers.
//
// Invariant after every save and delete: the posted lines of the D/Os on file
// are what the stock cards show as issued under their numbers and what the
// bookings of their customers show as shipped (oldest booking first).
#pragma once

#include <cstddef>
#include <cstdint>

#include "documents/doc_posting.h"
#include "documents/orders.h"
#include "records/dbfile.h"
#include "records/form_editor.h"
#include "records/layouts/invoice.h"
#include "stock/stock.h"

// INVOICE.TRN's file control, the D/O record buffer and its length word.
extern DbFile invoice_file;
extern InvoiceRecord invoice_rec;
extern uint16_t invoice_len;

// During an Update: the D/O as it was read, and its number of lines; the
// command being carried out (RS_APPEND or RS_UPDATE) for the stock checks.
extern InvoiceRecord do_before;
extern int do_before_lines;
extern int doc_command;
// The number of the D/O being appended (documents/doc_posting.h).
extern DocNumber do_number;

// The lines of a D/O record of the returned length (0..20).
inline int invoice_line_count(int returned_len) {
    int n = (returned_len - IV_HEADER_LEN) / IV_LINE_LEN;
    return n < 0 ? 0 : (n > IV_MAX_LINES ? IV_MAX_LINES : n);
}
// 1 when the line goes to stock: an item code and a quantity other than 0.
int do_line_posted(const InvoiceLine& line);

// The D/O's grid (column 0, row 8, 80 x 15, the document grid's look) and
// the header fields, NULL-terminated; the grid comes in at DO_SPLIT.
extern GridDesc do_grid;
extern FieldDesc* do_fields[10];
inline constexpr int DO_SPLIT = 7;

// Menu command "Commercial invoice". Returns 0.
int commercial_invoice();

// The record screen's callbacks (invoice_screen.cpp, invoice_check.cpp).
void do_draw_screen(void*);
bool do_before_command(void*, int command);
void do_after_command(void*, int command);
// The save step: the posting of a saved D/O (do_post), the reversal of one
// about to be deleted (do_reverse_for_delete).
bool do_save(void* context, int command);
bool do_check_field(void*, int* index, void* value, int* key);
bool do_check_row(void*, void* value, int row, int col, int pos, int* key);
void do_list_column(int column, char* out);

// The stock walk behind every D/O quantity (stock_walk of stock/stock.h):
// the item read (a missing item has no stock) and need walked over its cost
// layers. With before (an Update: the D/O as it was read, of before_lines
// lines), its posted line of the same item is given back first (those goods
// go back to stock when the old D/O is reversed).
StockWalk do_stock_walk(const char* item, double need, const InvoiceRecord* before,
                        int before_lines);

// Fills D/O row `row` from booking line b: its balance (qty - shipped), or
// the stock on hand when that is less (after the message "Item Code#: %s
// Balance: %s Onhand: %s"), at the booking's price, without discount, at the
// cost the stock walk found. Returns 1 when the line was taken, 0 when
// nothing is due, nothing is on hand, or the total would grow too large.
int do_take_booking_line(int row, const OrderLine& b);

// ---- Posting (invoice_post.cpp) ------------------------------------------------
//
// Each runs inside the transaction of the save or Delete that calls it and
// returns 0 on failure (shown), after which the caller aborts all of it.

// After the Insert or Update of the D/O in the buffer (doc_command): an
// Update first reverses do_before (stock and shipments); then every posted
// line is checked against the stock on hand read again now ("Quantity greater
// than onhand amount" refuses the save), its unit cost set to the cost of
// the goods it takes, posted, and shipped against the customer's bookings.
int do_post();
// Before the Delete of the D/O in the buffer: reverses its stock postings
// and its shipments.
int do_reverse_for_delete();

// A test's fault: when set, called at each step of a posting (the D/O
// written, each line posted, each booking updated); a non-zero result fails
// the posting there as a failed write would.
enum : int { DP_WRITTEN = 0, DP_LINE = 1, DP_BOOKING = 2 };
extern int (*do_post_fault)(int step);

// Ships the quantities of the first n lines of d against the customer's
// bookings that are due, oldest first (ORDER.TRN key 7). d is not changed.
// Returns the first failing status, else 0.
int ship_bookings(const InvoiceRecord& d, int n);
// Takes the quantities of the first n lines of d back from every booking of
// the customer, newest first (key 4). Returns the first failing status, else 0.
int unship_bookings(const InvoiceRecord& d, int n);
