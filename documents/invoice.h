// Delivery orders: INVOICE.TRN, its "DELIVERY ORDER" screen (Transaction
// menu, "Commercial invoice"), the stock walk that limits every quantity, and
// the posting of a saved D/O as sales and shipments against the customer's
// bookings (documents/orders.h).
//
// INVOICE.TRN record, variable length: a 110-byte header and n lines of 114
// bytes, n = 0..20, record length 110 + 114 x n (at most 2390).
//
//   offset        bytes  field
//        0            7  D/O number, "%06ld"                       (key 0, unique)
//        7            9  date, stored                              (key 1)
//       16           13  customer code, 12 characters upper case   (key 2)
//       29            9  payment due date, stored
//       38           13  pay terms, free text
//       51            7  the customer's P/O number (the booking's)
//       58           31  salesman, free text
//       89            6  sales tax rate in percent, "%.2f"
//       95           15  shipping charge, "%.2f"
//  110 + 114 i      114  line i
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

#include "documents/orders.h"
#include "records/dbfile.h"
#include "records/form_editor.h"

struct InvoiceHeader {
    char do_no[7];
    char date[9];
    char customer_code[13];
    char due_date[9];
    char pay_terms[13];
    char cust_po_no[7];
    char salesman[31];
    char tax_rate[6];
    char shipping[15];
};

struct InvoiceLine {
    char item_code[17];
    char description[41];
    char qty[14];        // "%.2f"
    char price[15];      // "%.2f"
    char discount[12];   // the discount text of the document screens
    char unit_cost[15];  // cost of one unit of the goods taken, "%.4f"
};

inline constexpr int IV_HEADER_LEN = 110;
inline constexpr int IV_LINE_LEN = 114;
inline constexpr int IV_MAX_LINES = 20;
inline constexpr int IV_MAX_LEN = IV_HEADER_LEN + IV_LINE_LEN * IV_MAX_LINES;  // 2390

struct InvoiceRecord {
    InvoiceHeader h;
    InvoiceLine lines[IV_MAX_LINES];
};

static_assert(sizeof(InvoiceHeader) == IV_HEADER_LEN);
static_assert(sizeof(InvoiceLine) == IV_LINE_LEN);
static_assert(sizeof(InvoiceRecord) == IV_MAX_LEN);
static_assert(offsetof(InvoiceHeader, date) == 7);
static_assert(offsetof(InvoiceHeader, customer_code) == 16);
static_assert(offsetof(InvoiceHeader, due_date) == 29);
static_assert(offsetof(InvoiceHeader, pay_terms) == 38);
static_assert(offsetof(InvoiceHeader, cust_po_no) == 51);
static_assert(offsetof(InvoiceHeader, salesman) == 58);
static_assert(offsetof(InvoiceHeader, tax_rate) == 89);
static_assert(offsetof(InvoiceHeader, shipping) == 95);
static_assert(offsetof(InvoiceLine, description) == 17);
static_assert(offsetof(InvoiceLine, qty) == 58);
static_assert(offsetof(InvoiceLine, price) == 72);
static_assert(offsetof(InvoiceLine, discount) == 87);
static_assert(offsetof(InvoiceLine, unit_cost) == 99);

// INVOICE.TRN's file control, the D/O record buffer and its length word.
extern DbFile invoice_file;
extern InvoiceRecord invoice_rec;
extern uint16_t invoice_len;

// During an Update: the D/O as it was read, and its number of lines; the
// command being carried out (RS_APPEND or RS_UPDATE) for the stock checks.
extern InvoiceRecord do_before;
extern int do_before_lines;
extern int doc_command;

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
void do_draw_screen();
int do_before_command(int command);
int do_after_command(int command);
int do_check_field(int* index, void* value, int* key);
int do_check_row(void* value, int row, int col, int pos, int* key);
void do_list_column(int column, char* out);

// What a stock walk found: the stock counted and the cost of the goods that
// make up the quantity asked for (of all of it when the stock falls short).
struct StockWalk {
    double found;
    double cost;
};

// Reads the item (a missing item has no stock) and walks its cost layers
// oldest first until need is covered. During an Update, the old D/O's line
// of the same item counts as one more lot, dated at the old D/O's date and
// costed at its unit cost, standing before the first layer dated later (its
// goods go back to stock when the old D/O is reversed).
StockWalk stock_walk(const char* item, double need);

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
