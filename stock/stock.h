// Stock accounting: the stock card of every item (STKCARD.MST), the cost
// layers and movement totals of its PRODUCT record (records/layouts/product.h), the
// posting of receipts and issues into both. The stock ledger window and its
// printout are reports/stock_ledger.h's.
//
// Every quantity, cost and value in a record is a NUL-terminated decimal
// text, written "%.2f" (quantities, money) or "%.4f" (unit costs) and read
// back as a double; only Movement::amount is held as a number.
//
// STKCARD.MST is opened by the screens that post: copy "STKCARD.MST" into
// stock_file.key_buf (the key buffer holds an item code after any other
// call), db_call_err(B_OPEN, &stock_file), and B_CLOSE when done. Every
// operation here expects it open, and expects PRODUCT.MST open in
// product_file (records/layouts/product.h), opened the same way.
//
// An operation that writes returns a status: the record manager's (0:
// success), or PS_NUMBER_TOO_LARGE below; never 1 for "it worked".
#pragma once

#include <cstdint>

#include "records/dbfile.h"
#include "records/layouts/product.h"
#include "records/layouts/stock_card.h"

// ---- The stock card ---------------------------------------------------------------

// STKCARD.MST's file control and its record buffer; stock_card_len is the
// data length word. The card operations below load the card they work on
// into stock_card.
extern DbFile stock_file;
extern StockCard stock_card;
extern uint16_t stock_card_len;

// ---- Movements ----------------------------------------------------------------------

// A posting request, filled by the caller. A reversal gives the quantity as
// "-" followed by the line quantity and the amount negated.
struct Movement {
    char date[9];          // stored date of the document
    char quantity[14];     // decimal text
    char unit_cost[15];    // decimal text ("%.4f" for receipts)
    double amount;         // the line value
    const char* document;  // the document number, up to 6 characters
    // MovementKind for post_movement and unpost_movement; for the stock card
    // operations the direction (SC_IN or SC_OUT).
    uint8_t kind;
};

// The one posting request of the program, and the working values of the last
// posting: the quantity being processed and the cost of the stock the last
// issue took out.
extern Movement movement;
extern double posting_qty;
extern double issue_cost;

// The status of a posting refused because a value it would write (a total,
// a lot, a balance, or a text of the line) does not fit its field; nothing
// is written. Not a record manager status.
inline constexpr int PS_NUMBER_TOO_LARGE = 1000;

// ---- Stock card operations -----------------------------------------------------------

// Reads the card of code into stock_card and stock_card_len by key 0 (the
// error box shows a failure when with_message is set). Returns the status.
int stock_card_read(const char* code, int with_message);

// A new card for the PRODUCT record in product_rec: its item code, its
// beginning quantity as the balance forward, no entries. Returns the Insert
// status (a failure is shown in the error box).
int stock_card_create();

// Deletes the card of the item in product_rec, when there is one; a missing
// card is passed over silently. Returns 0, or the status of the Delete that
// failed (shown in the error box).
int stock_card_delete();

// Gives the card of old_code the code new_code. Returns the status of the
// read (nothing written, no message, when the card is missing) or of the
// Update (shown in the error box on failure).
int stock_card_rename(const char* old_code, const char* new_code);

// Adds one entry (m->date, m->document, m->quantity, direction m->kind) to
// the card of code, after every entry of the same or an earlier date. A full
// card first folds its oldest entry into the balance forward. Returns the
// status of the read (nothing written) or of the Update; both shown in the
// error box on failure. PS_NUMBER_TOO_LARGE, nothing written and nothing
// shown, when the folded balance would not fit.
int stock_card_add(const char* code, const Movement* m);

// Takes a reversal (m->quantity negative) off the latest entry of the card of
// code with document m->document and direction m->kind: the entry keeps the
// difference, or goes when that is exactly 0. Without such an entry (it was
// folded) the balance forward changes instead. A missing card is passed over
// silently and returns 0; else returns the Update status (shown on failure),
// or PS_NUMBER_TOO_LARGE (nothing written or shown) when the new quantity
// would not fit.
int stock_card_remove(const char* code, const Movement* m);

// ---- Posting into the PRODUCT record -------------------------------------------------------
//
// All of these work on product_rec with product_layers layers (set by the
// caller from the length of the read) and keep product_len right.

// Adds posting_qty and m->amount to the totals of kind m->kind.
void add_to_kind_totals(const Movement* m);

// A receipt of posting_qty at m->unit_cost becomes a layer, placed after
// every layer dated on or before m->date. With five layers present it is
// averaged instead into the last layer dated on or before m->date (layer 0
// when there is none), which becomes an "AVGCST" layer of kind CL_AVERAGE.
// Either way the layer takes m->date.
void insert_cost_layer(const Movement* m);

// Takes posting_qty (> 0) out of the layers oldest first, removing the used-up
// ones, and sets issue_cost to the cost of what was taken. A quantity beyond
// all layers is costed at the unit cost of the last layer (0 without layers).
void consume_cost_layers();

// What an issue would take, worked out before it is made: the stock the
// item's lots hold (to the cent) and the cost of the goods that make up the
// quantity asked for (of all the stock when it falls short).
struct StockWalk {
    double found;
    double cost;
};

// Goods a change of an issuing document gives back before it issues again:
// the quantity its old line took, at the unit cost that line recorded, dated
// at the old document. The texts are the caller's.
struct GoodsBack {
    const char* date;
    const char* quantity;
    const char* unit_cost;
};

// The issue of need from an item's cost layers (item.layers[0..layers-1])
// previewed on a copy, nothing written: the goods given back (when back is
// not nullptr) are first put back as unpost_movement puts them (an "UPDATE"
// lot after every layer dated on or before their date, or averaged into one
// when five are present), then need is taken oldest first as
// consume_cost_layers takes it, with the same rounding. So the cost is the
// issue_cost of a post_movement of that quantity, to the cent.
StockWalk stock_walk(const ProductRecord& item, int layers, double need, const GoodsBack* back);

// Takes a reversed receipt (posting_qty < 0) off the latest layer of document
// m->document; a layer left with nothing (or less) goes. Without such a layer
// (used up or merged) the layers stay. Returns 1 when a layer was found.
int return_cost_layer(const Movement* m);

// Posts m: the totals of its kind, then a receipt adds a layer, an issue
// (kinds 1 and 2, or a negative quantity of kinds 0, 3, 4) consumes layers
// and its cost goes to the cost of goods sold (sales) or the kind's value
// total (taken off it for an adjustment). A claim receipt (goods a customer
// returned) also lowers the cost of goods sold by m->amount. An issue's negative quantity text is
// rewritten positive. Returns the Update status of the PRODUCT record (shown on failure); 1 without
// writing when m->kind is not a MovementKind; PS_NUMBER_TOO_LARGE without
// writing or showing anything when a value would not fit its field (the
// buffer in product_rec is then partly posted: read the item again).
int post_movement(Movement* m);

// Reverses a posting (m->quantity and m->amount the negation of the
// posted ones): the totals go back; a receipt (kinds 0, 3, 4 posted with a
// positive quantity) comes off its layer, a claim's cost going back to the
// cost of goods sold; an issue puts the stock back as an "UPDATE" lot at
// cost (the unit cost recorded on the line) and takes that cost off where
// the issue put it (the cost of goods sold, or the kind's value total),
// leaving m changed to that lot. cost may be nullptr for a receipt. Returns the Update status
// (shown on failure); 1 without writing when m->kind is not a MovementKind; PS_NUMBER_TOO_LARGE as
// post_movement.
int unpost_movement(Movement* m, const char* cost);

// ---- The posting unit of a document --------------------------------------------------------

enum : uint8_t {
    PL_POST = 0,     // post the line
    PL_REVERSE = 1,  // reverse a line posted before
};

// One line of a document to post or reverse. The texts are the caller's
// (normally fields of the document record) and must stay valid for the call;
// nullptr reads as an empty text.
struct PostingLine {
    uint8_t op;    // PL_POST or PL_REVERSE
    uint8_t kind;  // MovementKind: MV_PURCHASE for receipts, MV_SALES for sales
    // Stock card direction: SC_IN receipts, SC_OUT issues. SC_OUT with a kind
    // that takes stock in (an adjustment's shortage) posts the quantity
    // negated, so the goods go out.
    uint8_t direction;
    const char* item_code;  // the line's item
    const char* date;       // the document's stored date
    const char* document;   // the document number
    const char* quantity;   // the line quantity as the line holds it (no "-" added)
    const char* unit_cost;  // the unit cost text of the movement
    double amount;          // the line value as the line holds it (not negated)
    const char* cost;       // PL_REVERSE of an issue: the unit cost the line recorded
};

// Posts or reverses every line, each as the calling order asks: the item is
// read into product_rec (Get Equal, shown on failure), then a post is
// post_movement + stock_card_add, a reversal stock_card_remove +
// unpost_movement (quantity "-" + the line quantity, amount negated). Posts
// run in list order; a run of consecutive reversals runs last line first, so
// that lines of one item and document, given in the order they were posted,
// each take back their own entry and lot.
//
// All or nothing: the lines run in one transaction (run_in_transaction,
// records/transaction.h), joining the caller's when one is open. Inside the
// caller's, a failure also writes back the records the call had changed, so
// the caller may still commit its own writes; it should abort anyway, since
// the write-back may fail too.
//
// Returns 0 when every line was posted, else the first failing status (shown
// in the error box when it came from a record call). A value too large for
// its field anywhere in the list fails the whole list with
// PS_NUMBER_TOO_LARGE and "Number too large." in the error box (held until
// the caller's transaction is over, when there is one).
int post_lines(const PostingLine* lines, int count);
