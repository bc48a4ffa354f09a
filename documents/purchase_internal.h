// What the parts of the purchase-order screen share. Internal to documents/.
#pragma once

#include "documents/doc_posting.h"
#include "documents/purchase.h"
#include "records/form_editor.h"

// Header fields in editing order; the grid comes in before PF_TAX_RATE.
enum : int {
    PF_PO_NO = 0,
    PF_DATE = 1,
    PF_VENDOR = 2,
    PF_DELIVERY = 3,
    PF_DUE_DATE = 4,
    PF_PAY_TERMS = 5,
    PF_TAX_RATE = 6,
    PF_SHIPPING = 7,
    PF_COUNT = 8,
};

extern FieldDesc* po_fields[PF_COUNT + 1];

// The screen's working state, owned by purchase_order for one run and handed
// to every callback as its context: the totals box over po_grid.
inline DocTotals& po_totals(void* context) { return *static_cast<DocTotals*>(context); }

// The field and row checks of the screen (purchase_check.cpp).
bool po_check_field(void* context, int* index, void* value, int* key);
bool po_check_row(void* context, void* value, int row, int col, int pos, int* key);

// Shows the vendor in vendor_rec: name at 11, 3, address at 11, 4-6.
void po_show_vendor();

// The number of the P/O being appended (documents/doc_posting.h).
extern DocNumber po_number;
