// The stock ledger: the stock card of one item in a window (F5 of the
// inventory master, bound by the program's top) and its printout (Alt-P in
// the window).
#pragma once

#include "stock/stock.h"

// The window of the stock card of the item in product_rec, with a grid of its
// entries and their running balances, browsed until Esc; Alt-P prints it.
// Beeps and opens nothing while the inventory master has a record open for
// entry (product_entry_open); "No close-match found." when the item has no
// card. Writes nothing.
void stock_ledger_screen();

// Alt-P in the stock ledger: prints the card on screen, 42 entries a page.
void print_stock_ledger();

// ---- Shared by the window and its printout ----------------------------------------

// One line of the ledger: the entry's date (display form) and document, its
// quantity in the column of its direction ("%.2f", the other column empty)
// and the running balance after it ("%.2f").
struct LedgerRow {
    char date[9];
    char document[7];
    char received[14];
    char issued[14];
    char balance[14];
    // Received, issued and balance as the window shows them, through the
    // picture "99,999,999.99"; the column the entry does not use stays blank.
    char shown[3][14];
};

// The lines of the card in stock_card, built when the window opens.
extern LedgerRow ledger_rows[SC_MAX_ENTRIES];
extern int ledger_row_count;
// The name of the item's group (empty when the group is not on file).
extern char ledger_group_name[41];

// The grid's lines in code page 437, as wide as the window (73 cells):
// ledger_heading holds the rule under the window's labels, the column
// titles and the rule under them, then nullptr.
extern const char* const ledger_heading[4];
extern const char* const ledger_blank_line;
extern const char* const ledger_closing_line;

// Fills ledger_rows from stock_card (stock_card_len as read).
void ledger_build_rows();
