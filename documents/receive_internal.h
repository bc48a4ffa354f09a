// What the parts of the receiving-report screen share. Internal to documents/.
#pragma once

#include "documents/doc_posting.h"
#include "documents/receive.h"
#include "records/form_editor.h"

// Header fields in editing order; the grid comes in before RF_TAX_RATE.
enum : int {
    RF_RR_NO = 0,
    RF_DATE = 1,
    RF_VENDOR = 2,
    RF_PO_NO = 3,
    RF_TAX_RATE = 4,
    RF_SHIPPING = 5,
    RF_COUNT = 6,
};

// The screen's working state, owned by receiving_report for one run and
// handed to every callback as its context.
struct RrScreen {
    // During an Update: the R/R as it was read (what the save reverses) and
    // its number of lines; 0 lines for an Append.
    ReceiveRecord before{};
    int before_lines = 0;
    DocTotals totals;  // over rr_grid
};

inline RrScreen& rr_screen(void* context) { return *static_cast<RrScreen*>(context); }

extern FieldDesc* rr_fields[RF_COUNT + 1];

// The field and row checks of the screen (receive_check.cpp); context is
// the RrScreen.
bool rr_check_field(void*, int* index, void* value, int* key);
bool rr_check_row(void*, void* value, int row, int col, int pos, int* key);

// Shows the vendor in vendor_rec: name at 11, 2, address at 11, 3-5.
void rr_show_vendor();

// The number of the R/R being appended (documents/doc_posting.h).
extern DocNumber rr_number;
