// The customer and vendor/supplier masters: CUSTOMER.MST and VENDOR.MST, two
// files of one layout kept by one program text. Each has its record screen
// (menu entries "Customer" and "Vendor/Supplier"), the pick list other
// screens open with F2, and the add-new form a document opens for a code
// its file lacks.
//
// The record layout is in records/layouts/party.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/dbfile.h"
#include "records/layouts/party.h"
#include "records/pick_list.h"

// The file controls with their record buffers and length words. Each screen
// opens and closes its file itself; a screen that uses a pick list or an
// add-new form opens the file (file name in the key buffer, B_OPEN) and
// closes it.
extern DbFile customer_file;
extern CustomerRecord customer_rec;
extern uint16_t customer_len;
extern DbFile vendor_file;
extern VendorRecord vendor_rec;
extern uint16_t vendor_len;

// Columns "Customer Code", "Customer Name" (or "Vendor Code", "Vendor Name")
// at column 10, row 8, 6 lines: a chosen record is in customer_rec or
// vendor_rec.
extern PickDesc customer_pick;
extern PickDesc vendor_pick;

// Menu commands "Customer" and "Vendor/Supplier": the record screen of the
// file with Alt-M for the memorandum. Return 0.
int customer_master();
int vendor_master();

// The customer or vendor form over whatever is on screen, for a new record
// of the given code (shown, not editable); the user fills in the rest and
// confirms with F10. With open_memo set, MEMO.DAT is opened for the form and
// closed afterwards. Returns 1 when the record was inserted (it is then in
// the record buffer and the file is on it), 0 on Esc, without a change, or
// when the Insert failed (shown). The file itself must be open.
int customer_add_new(const char* code, int open_memo);
int vendor_add_new(const char* code, int open_memo);
