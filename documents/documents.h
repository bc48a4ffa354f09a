// The transaction documents: what every document screen shares -- the line
// amounts and
// totals, the item grid's look and totals box, the per-row display arrays,
// the document numbering, and the Alt-P hooks of the printed documents.
//
// The record layouts of PURCHASE.TRN and RECEIVE.TRN are in
// records/layouts/purchase.h.
//
// Each document screen keeps its totals box (DocTotals) in the working state
// it owns while it runs; the shared routines below are handed it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/data_screen.h"
#include "records/form_editor.h"
#include "records/layouts/purchase.h"

struct CustomerRecord;
struct DbFile;
struct PickDesc;

// The number of lines of a record of the returned length, 0..DOC_MAX_LINES.
int doc_line_count(int returned_len, int fixed_len, int line_len);

// ---- Amounts ----------------------------------------------------------------------

// A document total at or above this is refused with "Number too large.".
inline constexpr double DOC_TOTAL_LIMIT = 1e11;

// The totals box of a document screen, part of the working state the screen
// owns: the grid whose footer shows it and the sum of the line amounts.
struct DocTotals {
    GridDesc* grid = nullptr;  // nullptr: the footer texts are written, nothing drawn
    double total = 0;
};

// The amount of the line last computed by compute_line_amount.
extern double line_amount;

// Applies a discount text to *amount in place, rounded to cents. A text with
// "%" is a chain of percentages joined by "+", each taken off what the one
// before left ("10%+5%" and "10%+5" both take 10 % and then 5 %); any other
// text is an amount taken off (empty: nothing).
//   200.00 with "10%+5%" -> 171.00, with "10" -> 190.00, with "" -> 200.00
void apply_discount(const char* discount, double* amount);

// The tax on base at the rate text in percent, rounded to cents:
// 7.00 on 1234.56 -> 86.42.
double sales_tax(const char* rate, double base);

// line_amount = quantity x price less the discount, rounded to cents; also
// returned.
double compute_line_amount(const char* qty, const char* price, const char* discount);

// "%.2f" of v into a text field of the given size (cut, never overrun).
void doc_put_amount(char* field, size_t size, double v);

// ---- The item grid and its totals box ---------------------------------------------
//
// The rows of every document grid are 149 characters wide (seven columns,
// scrolled sideways) and share one look: three heading lines, the empty-row
// line and six footer lines -- a closing rule; "Total" with the amount in
// words inside the box; "Sales Tax"; "Shipping Charge"; the "Sales Tax Rate"
// and "Shipping Charge" values with "Grand Total"; the closing rule. The
// four amounts stand 18 characters wide at column DOC_AMOUNT_COL.

inline constexpr int DOC_GRID_COLUMNS = 7;
inline constexpr int DOC_GRID_WIDTH = 149;
inline constexpr int DOC_AMOUNT_COL = 129;
inline constexpr int DOC_WORDS_COL = 2;
inline constexpr int DOC_WORDS_WIDTH = 105;
inline constexpr int DOC_RATE_COL = 19;      // on footer line DOC_FOOT_RATE, 5 characters
inline constexpr int DOC_SHIPPING_COL = 50;  // on footer line DOC_FOOT_RATE, 14 characters

// Footer line indices.
enum : int {
    DOC_FOOT_RULE = 0,
    DOC_FOOT_TOTAL = 1,
    DOC_FOOT_TAX = 2,
    DOC_FOOT_SHIPPING = 3,
    DOC_FOOT_RATE = 4,  // also "Grand Total"
    DOC_FOOT_CLOSE = 5,
    DOC_FOOT_LINES = 6,
};
// The grid's footer lines that change: 1..5 (grid_footer_lines while a
// document screen runs).
inline constexpr int DOC_FOOTER_REDRAWN = 5;

// The columns of every document grid.
enum : int {
    DG_ITEM = 0,
    DG_DESCRIPTION = 1,
    DG_QTY = 2,
    DG_UNIT = 3,
    DG_PRICE = 4,
    DG_DISCOUNT = 5,
    DG_AMOUNT = 6,
};

// Column widths including the left rule: 19, 43, 16, 18, 17, 14, 21.
extern const int16_t doc_col_widths[DOC_GRID_COLUMNS];
// NULL-terminated: the frame top, the titles ("Item Code#", "Description",
// "Quantity", "Unit", "Price", "Discount", "Amount"), the rule.
extern const char* const doc_grid_header[4];
extern const char* const doc_blank_line;
// NULL-terminated; the texts are kept current by show_totals and
// show_rate_and_shipping (the grid reads them at every redraw).
extern const char* const doc_grid_footer[DOC_FOOT_LINES + 1];
// The footer texts themselves, DOC_GRID_WIDTH characters each.
extern char doc_footer_text[DOC_FOOT_LINES][DOC_GRID_WIDTH + 1];

// Builds the heading, empty-row and footer lines (once; later calls do
// nothing). Every screen and printout of a document calls it before using
// them.
void doc_grid_lines();
// Puts the captions and rules back into the footer lines, the amounts blank.
void doc_clear_totals();

// Writes Total, Sales Tax, Shipping Charge, Grand Total and the amount in
// words into the footer lines from totals.total and the header's rate and
// shipping texts (rate_and_shipping points at the rate, the charge is
// DOC_SHIPPING_AFTER_RATE bytes on), and redraws them in totals.grid.
void show_totals(const DocTotals& totals, const char* rate_and_shipping);

// Writes the rate (5 characters at DOC_RATE_COL) and the shipping charge
// (picture "$99,999,999.99" at DOC_SHIPPING_COL) into the "Sales Tax Rate"
// footer line and redraws it in totals.grid.
void show_rate_and_shipping(const DocTotals& totals, const char* rate_and_shipping);

// Every document window: the whole desktop above the legend row (80 x 22
// cells with its shadow's two columns and row).
inline constexpr ScreenWindow DOC_WINDOW = {0, 1, 78, 21};

// Runs a document screen over its grid (screen.grid): the grid lines built,
// the grid's empty-row line set, then data_screen_run with the screen's
// working state as context. Returns what data_screen_run returned.
int doc_screen_run(const DataScreen& screen, void* context);

// ---- Per-row display arrays --------------------------------------------------------
//
// What a row shows but the record does not store: the item's description and
// unit, and the line amount text ("%.2f"). Filled by the screens from
// PRODUCT.MST and compute_line_amount; the printed documents print them.

extern char doc_description[DOC_MAX_LINES][41];
extern char doc_unit[DOC_MAX_LINES][16];
extern char doc_amount[DOC_MAX_LINES][19];

// Clears the three arrays from row `from` to the last row.
void doc_clear_rows(int from);

// The rows of a P/O or R/R read from its file (nrows lines of line_len
// bytes laid out as a ReceiveLine, the first part of a PurchaseLine): each
// item's description and unit, each line's amount, totals.total their sum;
// the rows after them cleared; the totals box from the header's rate and
// shipping.
void doc_show_rows(DocTotals& totals, const void* lines, int line_len, int nrows,
                   const char* rate_and_shipping);

// ---- Reading the records a document shows -----------------------------------------

// Reads the item of code into product_rec (PRODUCT.MST, key 0, the buffer
// cleared first, so a missing item reads as blanks) and sets product_layers.
// Returns the status, without a message.
int doc_read_item(const char* code);

// Reads the customer or vendor of code into the file's buffer (key 0, the
// buffer cleared first). Returns the status, without a message.
int doc_read_party(DbFile* file, const char* code);

// Shows a party's name (40 characters at name_col, name_row) and its three
// address lines (35 characters at addr_col, from addr_row down) in yellow
// on blue.
void doc_show_party(const CustomerRecord& party, int name_col, int name_row, int addr_col,
                    int addr_row);

// ---- Checks the document screens share -------------------------------------------
//
// Each refusal shows its message in the error box, puts the field back as it
// was before the edit (prev_value_restore) and returns false, so the field is
// edited again; true accepts.

// The tax rate or shipping charge field f after the grid: a text beginning
// with "-" is refused with "Position amount or value only"; otherwise the
// "Sales Tax Rate" footer line and the totals are shown again from the
// header's rate_and_shipping.
bool doc_check_rate_shipping(const DocTotals& totals, FieldDesc* f, const char* rate_and_shipping);

// How a party code field (vendor or customer) finds its record.
struct PartyLookup {
    DbFile* file;                                     // open, record buffer of CU_LEN bytes
    PickDesc* pick;                                   // F2
    int (*add_new)(const char* code, int open_memo);  // the master's add-new form
};

// A party code field f: with F2 the pick list from the typed text (Esc
// refuses; a choice goes into the field, *key becomes Enter and the field
// counts as changed); typed, the record is read, and a code not on file is
// offered to the master's add-new form after "New or non-existing code. Add
// new one?" (only INSERT and a saved form go on; the field then counts as
// changed). On 1 the party is in the file's buffer.
bool doc_check_party(FieldDesc* f, int* key, const PartyLookup& party);

// An item code cell f: with F2 the item pick list from the typed text (Esc
// refuses; a choice goes into the cell and *key becomes Right); typed, the
// item is read, and a code not on file is offered to the inventory master's
// add-new form after "New or non-existing code. Add new one?" (it opens
// MEMO.DAT, and STKCARD.MST when open_stock_card is set). On 1 the item is
// in product_rec.
bool doc_check_item_code(FieldDesc* f, int* key, int open_stock_card);

// 1 when a line other than row, among the first nrows lines (line i at
// first + i x line_len, its item code first), has the item code; the caller
// shows "Duplicate item code number".
int doc_item_elsewhere(const char* code, int row, int nrows, const void* first, int line_len);

// A row whose item was just chosen (in product_rec), on the P/O or the R/R
// (a ReceiveLine is the first bytes of a PurchaseLine): the item's
// description and unit shown, its cost the line's price, the line's quantity
// and amount cleared, and the totals box under tax_rate redrawn.
void doc_row_item_chosen(DocTotals& totals, int row, ReceiveLine* line, const char* tax_rate);

// 1 when an item code is empty or blank.
int doc_blank_code(const char* code);

// The quantity, price or discount cell f just typed: a negative value is
// refused with "Position amount or value only"; with need_item set, a row
// whose item code is blank with "Please enter item code number first".
bool doc_check_row_value(FieldDesc* f, const char* item_code, int need_item);

// The row's amount becomes amount: totals.total loses the row's amount text
// and gains amount, and the row's amount text becomes "%.2f" of it. When the
// total would reach DOC_TOTAL_LIMIT, "Number too large." is shown, the total
// stays and false is returned (the row keeps its amount; the caller reverts
// the cell).
bool doc_set_row_amount(DocTotals& totals, int row, double amount);

// ---- Numbering --------------------------------------------------------------------

// A document number field left blank is refused with this message: other
// documents, the stock cards and the cost layers name a document by it.
inline constexpr const char* DOC_NUMBER_BLANK = "Please enter document number";

// The number a new document of the file gets: the highest on key 0 plus 1
// (1 for an empty file). The number is the record's first field. The file's
// key number is the same afterwards, and its buffer holds the record that
// was current (or is cleared when there was none), read back by position.
long doc_next_number(DbFile* file, int record_length);

// ---- Alt-P --------------------------------------------------------------------------
//
// The printed documents live above this module; the program's top binds
// them at start-up. An unbound hook makes Alt-P beep.
extern void (*po_print_hook)();
extern void (*rr_print_hook)();
extern void (*do_print_hook)();

// The Alt-P handlers the document screens register: each runs its hook.
void doc_print_po();
void doc_print_rr();
void doc_print_do();
