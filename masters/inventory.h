// The inventory master: the record screen of PRODUCT.MST (menu entry
// "Inventory") with its hotkeys F3 (statistics), F4 (cost layers), F5 (stock
// ledger) and Alt-M (memorandum), the item pick list, and the add-new form
// the documents open for an item code PRODUCT.MST lacks.
//
// The record layout and the file control (product_file, product_rec,
// product_len, product_layers) are in records/layouts/product.h. While the screen
// runs GROUP.MST (group_file) and STKCARD.MST (stock_file) are open too.
//
// The on-hand quantity and value of an item are the sums over its cost
// layers, and count only when the item has a stock card; otherwise they,
// and the average cost, are 0.
#pragma once

#include "records/field_editor.h"
#include "records/pick_list.h"
#include "records/record_screen.h"

// Columns "Item Code#", "Description", "Group Code" at column 3, row 5, 10
// lines, over product_file: a chosen item is in product_rec.
extern PickDesc product_pick;

// Indices of the screen's fields, in form order; the shipment analysis shows
// and keys its item rows with these fields.
enum : int {
    IF_CODE = 0,
    IF_DESCRIPTION = 1,
    IF_GROUP = 2,
    IF_UNIT = 3,
    IF_COST = 4,
    IF_PRICE = 5,
    IF_MIN_QTY = 6,
    IF_MAX_QTY = 7,
    IF_BEGIN_QTY = 8,
    IF_BEGIN_VALUE = 9,
    IF_WAREHOUSE = 10,
    IF_MEMO = 11,
    IF_COUNT = 12,
};

// The form, NULL-terminated, over product_rec.
extern FieldDesc* inventory_fields[IF_COUNT + 1];

// The query fields and their result grid (inventory_query.cpp); the
// shipment analysis queries PRODUCT.MST with them.
extern QueryDesc inventory_query;

// Menu command "Inventory". Returns 0.
int inventory_master();

// F5: the stock ledger of the item in product_rec. It lives above this module
// (reports/stock_ledger.h); the program's top binds it at start-up. Unbound,
// F5 beeps.
extern void (*inventory_ledger_hook)();

// F3: the statistics window of the item in product_rec (beginning position,
// the five movement totals, the ending position, sales, cost of goods sold
// and gross margin), browsed until Esc. Beeps while an Append, Update or
// View runs; "Blank database file." when the item has no stock card.
void inventory_statistics();

// F4: the cost layers of the item in product_rec with its on-hand quantity
// and average cost, browsed until Esc. Beeps and refuses as F3; "No
// quantity in stock for this item" without layers.
void cost_breakdown();

// The inventory form over whatever is on screen, for a new item of the given
// code (shown, not editable), with the same checks as the screen (group pick
// list and add-new, beginning quantity and value, opening cost layer).
// Opens MEMO.DAT and STKCARD.MST when asked, and GROUP.MST, and closes them
// again; PRODUCT.MST must be open in product_file. On F10 after a change the
// item is inserted together with its stock card. Returns 1 when the item was
// added (it is then in product_rec), 0 otherwise (after Esc, without a
// change, or after a failure that was shown).
int product_add_new(const char* code, int open_memo, int open_stock_card);
