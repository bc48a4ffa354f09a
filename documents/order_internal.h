// What the parts of the order screen share. Internal to documents/.
#pragma once

#include "documents/orders.h"
#include "records/field_editor.h"

// Indices of the header fields, in form order.
enum : int {
    OF_DATE = 0,
    OF_CUSTOMER = 1,
    OF_PO_NO = 2,
    OF_DELIVERY = 3,
    OF_NOTE = 4,
    OF_DUE_IN = 5,
    OF_COUNT = 6,
};
extern FieldDesc* order_fields[OF_COUNT + 1];

// The columns of the booking grid.
enum : int {
    OG_ITEM = 0,
    OG_DESCRIPTION = 1,
    OG_QTY = 2,
    OG_UNIT = 3,
    OG_PRICE = 4,
    OG_SHIPPED = 5,
    OG_BALANCE = 6,
};

// The display arrays of the rows: description and unit from the item, the
// shipped quantity and the balance still to ship.
extern char ord_description[OR_MAX_LINES][41];
extern char ord_unit[OR_MAX_LINES][16];
extern char ord_shipped[OR_MAX_LINES][14];
extern char ord_balance[OR_MAX_LINES][14];

// The working state of the order screen's callbacks, handed to them as
// their context: the order screen's own run, or show_booking's view of a
// booking over another screen, where the customer block is not on screen.
struct OrderScreen {
    bool customer_shown = true;
};

// Shows the name, telephone, contact and credit days of the customer in
// customer_rec.
void ord_show_customer();
// Fills the display arrays of row i from line i of order_rec (its item read
// into product_rec).
void ord_fill_row(int i);
