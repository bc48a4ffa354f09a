// The customer and vendor/supplier masters: CUSTOMER.MST and VENDOR.MST, two
// files of one layout kept by one program text. Each has its record screen
// (menu entries "Customer" and "Vendor/Supplier"), the pick list other
// screens open with F2, and the add-new form a document opens for a code
// its file lacks.
//
// CustomerRecord and VendorRecord, 247 bytes:
//
//   offset  bytes  field
//        0     13  code, 12 characters upper case, blank-padded (key 0)
//       13     41  name (key 1, duplicates allowed)
//       54  36 x 3 address, three lines of up to 35 characters
//      162     31  telephone, "(999) 999-9999-99, 999-9999-99" with its literals
//      193     15  fax, "(999) 999-9999"
//      208     31  contact person (key 2, duplicates allowed)
//      239      4  credit days, decimal text up to 3 digits
//      243      4  memo link (MEMO.DAT record position, 0 for none)
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/dbfile.h"
#include "records/pick_list.h"

struct CustomerRecord {
    char code[13];
    char name[41];
    char address[3][36];
    char telephone[31];
    char fax[15];
    char contact[31];
    char credit[4];
    uint8_t memo[4];
};
using VendorRecord = CustomerRecord;

inline constexpr int CU_LEN = 247;
static_assert(sizeof(CustomerRecord) == CU_LEN);
static_assert(offsetof(CustomerRecord, address) == 54);
static_assert(offsetof(CustomerRecord, telephone) == 162);
static_assert(offsetof(CustomerRecord, fax) == 193);
static_assert(offsetof(CustomerRecord, contact) == 208);
static_assert(offsetof(CustomerRecord, credit) == 239);
static_assert(offsetof(CustomerRecord, memo) == 243);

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
