// The reports of the Report menu, each printed page by page on the printer
// through the frame of reports/report_frame.h after the user chose its order
// and scope (or its period). Every entry opens the files it reads and closes
// them again, writes nothing, and returns 0 to the menu.
#pragma once

// ---- Inventory listings ------------------------------------------------------
//
// One line per item of PRODUCT.MST in the chosen order and scope, 48 a page.
// index names the listing (LISTING_ below), in the order of the Report menu:
//   0 "Inventory listing"   every item                      on-hand columns
//   1 "Dead-stock listing"  a stock card without entries    on-hand columns
//   2 "Reorder listing"     "Minimum QTY." above on-hand    on-hand columns
//   3 "Overstock listing"   on-hand above "Maximum QTY."    on-hand columns
//   4 "Price list"          every item                      selling price
//   5 "Physical inventory"  every item                      the period's quantities
// "No close-match found." when nothing in scope is selected.
enum : int {
    LISTING_ONHAND = 0,
    LISTING_DEAD_STOCK = 1,
    LISTING_REORDER = 2,
    LISTING_OVERSTOCK = 3,
    LISTING_PRICE_LIST = 4,
    LISTING_PHYSICAL = 5,
};
int inventory_listing_report(int index);

// The listing engine over the open PRODUCT.MST and STKCARD.MST, for the
// scope chosen last: stock_columns for members 0-3, with_group_columns for
// all but the price list; member is the menu index.
void run_listing(int member, int stock_columns, int with_group_columns);

// The on-hand quantity, value and average cost (value / quantity, 0 without
// stock) of the item in product_rec, from its product_layers cost layers.
struct Onhand {
    double quantity;
    double value;
    double average_cost;
};
Onhand compute_onhand();

// ---- Valuation and yearly summary ----------------------------------------------

// "Inventory valuation": the value side of the period per item, ordered by
// group code or by warehouse (the first two orders cannot be chosen), with a
// TOTAL block at every change of group (or warehouse) and a GRAND TOTAL.
int inventory_valuation_report();
// The report proper, for the scope chosen last; PRODUCT.MST open.
void run_valuation();

// "Yearly summary": every record of SUMMARY.DAT, one row per group and
// closed period; "Blank database file." when the file holds none.
int yearly_summary_report();

// ---- Transaction clearance ---------------------------------------------------

// Process menu "Transaction clearance": a period ("Specify Period"), the
// two-step confirmation, then every document dated in it is deleted from
// PURCHASE.TRN, RECEIVE.TRN, ORDER.TRN (with its memorandum) and
// INVOICE.TRN, all in one transaction: a failure keeps every file as it
// was. Stock cards, items and SUMMARY.DAT are not touched. Returns 0.
int transaction_clearance();

// ---- Period reports ------------------------------------------------------------

// "Receiving" (which 0) and "Sales/Distribution" (which 1): the period
// asked in "Specify Period", then every receiving report (RECEIVE.TRN) or
// delivery order (INVOICE.TRN) dated in it, each with its lines, its Total,
// Sales Tax, Shipping Charge and Grand Total, and the period's grand total.
// "No receiving report in this period." / "No sales/distribution in this
// period." when there is none. Returns 0.
enum : int { PERIOD_RECEIVING = 0, PERIOD_SALES = 1 };
int period_document_report(int which);
// The report bodies, PRODUCT.MST open and the period in range_begin/range_end.
void receiving_listing();
void sales_listing();

// "Outstanding order": the booking lines not yet fully shipped (ORDER.TRN,
// due-in bookings only), ordered by order date or by customer code, for the
// whole file or a scope; "No close-match found." when none is in it.
int outstanding_order_report();
// The body, ORDER.TRN open on its due-in key and the first booking read.
void outstanding_listing();
