// The receiving report: the record screen of RECEIVE.TRN (menu entry
// "Receiving report") and the routines that post a report to stock and
// into the P/O it receives against. The record layout is in
// documents/documents.h.
//
// Saving an R/R posts every line with a quantity above 0 as a purchase (a
// cost layer tagged with the R/R number, the purchase totals, a stock-card
// receipt) and adds the quantities to the P/O's received quantities.
// Changing or deleting it reverses all of that first, and is refused while
// any of its goods have left the cost layer they made. The Insert or Update
// of the R/R with its reversal and posting, and the reversal with the
// Delete, are each one transaction: a save that fails leaves every file as
// it was and the R/R on screen as typed.
#pragma once

#include <cstdint>

#include "documents/documents.h"
#include "records/dbfile.h"
#include "records/form_editor.h"

// RECEIVE.TRN's file control, its record buffer and length word.
extern DbFile receive_file;
extern ReceiveRecord receive_rec;
extern uint16_t receive_len;

// The R/R's item grid; nrows is the number of lines of the R/R on screen,
// which its printout prints.
extern GridDesc rr_grid;

// Menu command "Receiving report": the screen until the user leaves it.
// Opens PRODUCT.MST, STKCARD.MST, VENDOR.MST and PURCHASE.TRN for it; View
// is switched off while it runs. Returns 0.
int receiving_report();

// true when the item's cost layers (read into product_rec) hold a layer of
// document rr_no, the latest one, with at least qty left; else shows "Can
// not change an already posted document" and returns false.
bool rr_layer_intact(const char* item_code, const char* rr_no, const char* qty);

// Takes what a P/O line still awaits into an R/R line: false when nothing is
// outstanding; else the line gets the P/O line's item, price and discount
// and the outstanding quantity, row `row` of the display arrays its item's
// description and unit and its amount, totals.total the amount; returns true.
bool rr_take_po_line(DocTotals& totals, ReceiveLine* line, const PurchaseLine* po_line, int row);

// Adds the quantities of the R/R in receive_rec to the received quantities
// of its P/O (the first P/O line of each item; items not on the P/O change
// nothing), or takes those of an R/R image off them. No P/O: nothing
// happens and 0 is returned; else the status of the P/O's Update (shown on
// failure).
// With only, just the lines i with only[i] set.
int rr_add_to_po(const bool* only = nullptr);
int rr_remove_from_po(const ReceiveRecord* rr, int lines, const bool* only = nullptr);

// Posts (op PL_POST) or reverses (PL_REVERSE) the lines of an R/R image
// whose quantity is above 0, through the stock posting unit. Returns 0 or
// the first failing status (shown).
// With only, just the lines i with only[i] set.
int rr_post(const ReceiveRecord* rr, int lines, uint8_t op, const bool* only = nullptr);
