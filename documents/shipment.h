// Shipment analysis: for one stock item, the customers still waiting for it
// (the open booking lines of ORDER.TRN in the order they fall due) and the
// stock that would remain on hand after serving each of them and all above.
// Reached as the menu command "Shipment analysis" (a browse of PRODUCT.MST)
// and as F4 of the delivery order. Writes nothing.
#pragma once

#include <cstdint>

#include "records/field_editor.h"

// One row of the analysis grid, 40 bytes.
struct ShipmentRow {
    char date[9];      // booking date, stored
    char po_no[7];     // the customer's P/O number
    char delivery[9];  // requested delivery date, stored
    char price[15];    // order price of the line
};
static_assert(sizeof(ShipmentRow) == 40);

inline constexpr int SH_MAX_ROWS = 20;

// The display arrays of the rows: balance and projected on-hand ("%.2f").
extern char shipment_balance[SH_MAX_ROWS][14];
extern char shipment_projected[SH_MAX_ROWS][14];

// The rows filled (0..20) and the on-hand quantity left after the last one.
extern int shipment_rows;
extern double shipment_onhand;

// The item code, description and group code of the inventory master's form,
// NULL-terminated.
extern FieldDesc* shipment_fields[4];

// Menu command "Shipment analysis". Returns 0.
int shipment_analysis();

// F4 of the delivery order: the window for the item of code. PRODUCT.MST,
// CUSTOMER.MST and ORDER.TRN must be open. "Can not find matching item code#"
// when the item is missing; "No booking from customer on this item" when
// nothing is due on it (the empty grid is still shown). Browsed until Esc.
void shipment_window(const char* code);

// The record screen's callbacks.
void shipment_draw(void*);
bool shipment_before(void*, int command);
void shipment_after(void*, int command);

// Sets the editable flag of the three item fields; with move set they also
// go up three rows (editable 0, rows 5..7) or back down (editable 1).
void shipment_item_fields(int move, int editable);
