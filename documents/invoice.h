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
#include <vector>

#include "documents/doc_posting.h"
#include "documents/documents.h"
#include "documents/orders.h"
#include "records/dbfile.h"
#include "records/form_editor.h"
#include "records/layouts/invoice.h"
#include "records/layouts/shipped.h"
#include "records/record_screen.h"
#include "stock/stock.h"

// INVOICE.TRN's file control, the D/O record buffer and its length word.
extern DbFile invoice_file;
extern InvoiceRecord invoice_rec;
extern uint16_t invoice_len;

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

// The screen's working state for one run of it, handed to every callback as
// its context.
struct DoScreen {
    // The command being carried out (RS_APPEND or RS_UPDATE), for the stock
    // checks and the save.
    int command = RS_APPEND;
    // During an Update: the D/O as it was read, and its number of lines.
    InvoiceRecord before{};
    int before_lines = 0;
    DocTotals totals{&do_grid};

    // The D/O an Update started from (its goods count as stock again, its
    // postings are reversed by the save), or nullptr during an Append.
    const InvoiceRecord* updating() const { return command == RS_UPDATE ? &before : nullptr; }
};

inline DoScreen& do_screen(void* context) { return *static_cast<DoScreen*>(context); }

// Menu command "Commercial invoice": the screen over a working state of its
// own. Returns 0.
int commercial_invoice();
// The screen over the given working state (fresh, or as a test prepared it).
int commercial_invoice_run(DoScreen& screen);

// The record screen's callbacks (invoice_screen.cpp, invoice_check.cpp);
// context is the DoScreen.
void do_draw_screen(void* context);
bool do_before_command(void* context, int command);
void do_after_command(void* context, int command);
// The save step: the posting of a saved D/O (do_post), the reversal of one
// about to be deleted (do_reverse_for_delete).
bool do_save(void* context, int command);
bool do_check_field(void* context, int* index, void* value, int* key);
bool do_check_row(void* context, void* value, int row, int col, int pos, int* key);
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
// cost the stock walk found; the amount goes into screen.totals. Returns
// true when the line was taken, false when nothing is due, nothing is on
// hand, or the total would grow too large.
bool do_take_booking_line(DoScreen& screen, int row, const OrderLine& b);

// ---- Posting (invoice_post.cpp) ------------------------------------------------
//
// do_post and do_reverse_for_delete run inside the transaction of the save
// or Delete that calls them and return true when all of it worked; false
// (the reason shown) makes the caller abort all of it. ship_bookings and
// unship_bookings pass on a record-manager status (0: success).

// After the Insert or Update of the D/O in the buffer; before is the D/O
// as it was read, of before_lines lines, for an Update (nullptr for an
// Append). An
// Update of a D/O posted before the last End of period that would change
// what it posts is refused ("This document belongs to a closed period.").
// A line whose row, item, quantity, price and discount are as before keeps
// its stock posting and unit cost, as long as the D/O's number, date and
// customer are too (else every line posts again); it keeps its shipments
// while its item and quantity and the D/O's number, customer and P/O No.
// stay. The other lines of before are taken back (stock, and exactly
// what SHIPPED.TRN says they shipped; a D/O saved before that file came in
// is un-shipped by walking the customer's bookings newest first); then every
// new or changed posted line is checked against the stock on hand read again
// now ("Quantity greater than onhand amount" refuses the save), its unit
// cost set to the cost of the goods it takes, posted, and shipped: first
// against the bookings of the D/O's P/O No., then the customer's other open
// bookings oldest first. What each line shipped where goes into SHIPPED.TRN.
bool do_post(const InvoiceRecord* before, int before_lines);
// Before the Delete of the D/O in the buffer: reverses its stock postings
// and its shipments (refused for a closed period).
bool do_reverse_for_delete();
// After a save was committed: "Booking 400120 was already shipped; this D/O
// shipped nothing against it." when the D/O named a booking by its P/O No.
// that another D/O had shipped in full meanwhile (the sale stands).
void do_post_saved();

// A test's fault: when set, called at each step of a posting (the D/O
// written, each line posted, each booking updated); a non-zero result fails
// the posting there as a failed write would.
enum : int { DP_WRITTEN = 0, DP_LINE = 1, DP_BOOKING = 2 };
extern int (*do_post_fault)(int step);

// ---- What each D/O shipped (invoice_ship.cpp) ----------------------------------

// SHIPPED.TRN's file control, its record buffer and length word; the D/O
// screen opens the file (it is made on first use in an older directory).
extern DbFile shipped_file;
extern ShippedRecord shipped_rec;
extern uint16_t shipped_len;

// Reads the record of D/O do_no into shipped_rec: 0, BS_KEY_NOT_FOUND for a
// D/O saved before the file came in, or the failing status (shown).
int shipped_read(const char* do_no);
// Writes the record of the D/O of header h with the entries (Insert, or
// Update of one on file); a record under old_no (an Update that renumbered
// the D/O; nullptr for none) goes. Returns 0 or the failing status (shown).
int shipped_write(const char* old_no, const InvoiceHeader& h,
                  const std::vector<ShippedEntry>& entries);
// Deletes the record of D/O do_no when there is one. 0 or the failing status.
int shipped_delete(const char* do_no);

// What a shipping run met.
struct ShipResult {
    bool shipped_any_line;  // some line was to ship
    bool named_found;       // the customer has a booking of the D/O's P/O No.
    bool named_open;        // ... and some such booking was still due
    bool named_shipped;     // ... and this run shipped to it
};
// Ships the posted lines i of the first n lines of d with ship[i] set: first
// against the customer's bookings of d's P/O No. (key 5), then against the
// customer's other due bookings, oldest first (key 7). Every quantity that
// went to a booking line is added to out. d is not changed. Returns 0 or
// the first failing status (shown).
int ship_linked(const InvoiceRecord& d, int n, const bool* ship, std::vector<ShippedEntry>* out,
                ShipResult* result);
// Takes back the count entries from their booking lines, except those of D/O
// lines i with keep[i] set (keep may be nullptr). A booking gone since
// (cleared away) is passed over. Returns 0 or the failing status (shown).
int take_back_linked(const ShippedEntry* entries, int count, const bool* keep);

// The walk for a D/O saved before SHIPPED.TRN came in: takes the quantities of the first n lines of
// d back from every booking of the customer, newest first (key 4). Returns the first failing
// status, else 0.
int unship_bookings(const InvoiceRecord& d, int n);
