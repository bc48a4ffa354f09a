// The purchase order: the record screen of PURCHASE.TRN (menu entry
// "Purchase order"), its file control, and the P/O pick list the receiving
// report opens with F2. The record layout is in documents/documents.h.
//
// A P/O posts nothing. The receiving report writes the received quantities
// into its lines; from then on a line with received goods keeps its item,
// cannot fall below what was received and cannot be deleted, and the P/O
// cannot be deleted.
#pragma once

#include <cstdint>

#include "documents/documents.h"
#include "records/dbfile.h"
#include "records/form_editor.h"
#include "records/pick_list.h"

// PURCHASE.TRN's file control, its record buffer and length word. The
// purchase-order screen opens and closes it; the receiving report opens it
// for itself.
extern DbFile purchase_file;
extern PurchaseRecord purchase_rec;
extern uint16_t purchase_len;

// The P/O's item grid; nrows is the number of lines of the P/O on screen,
// which its printout prints.
extern GridDesc po_grid;

// Columns P/O No., Date, Vendor Code, Delivery, Due Date at column 13, row
// 7, 8 lines: a chosen P/O is in purchase_rec.
extern PickDesc po_pick;

// Menu command "Purchase order": the screen until the user leaves it.
// Opens PRODUCT.MST and VENDOR.MST for it. Returns 0.
int purchase_order();

// The computed columns of the P/O browse for the record in purchase_rec:
// the vendor's name (41 bytes), the amount ("%.2f" of the lines, tax and
// shipping) and, after the amount, the due-in flag (1 while some line's
// ordered quantity exceeds its received quantity). Other columns: nothing.
void po_list_column(int column, char* out);

// The P/O in purchase_rec is due in: some line's quantity exceeds its
// received quantity.
int po_due_in(const PurchaseRecord& po, int lines);
