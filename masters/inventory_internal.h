// What the parts of the inventory master share. Internal to masters/.
#pragma once

#include "masters/inventory.h"
#include "records/field_editor.h"
#include "records/layouts/product.h"
#include "records/record_screen.h"

// Builds the lines of inventory_query's result grid (once).
void inventory_query_lines();

// Non-zero while an Append, Update or View of the screen runs: F3 and F4
// only beep then.
extern int inventory_busy;

// The window, its title and labels.
void draw_inventory_screen(void* context);

// The working state of the screen (or of the add-new form), owned by the
// menu command (or product_add_new) for one run and handed to the callbacks
// and the field check as their context.
struct InventoryScreen {
    // The item code of the record being edited as it stands on file, which
    // is its stock card's code: taken by an Update, empty for a new item.
    char card_code[17] = {};
};

inline InventoryScreen& inventory_screen(void* context) {
    return *static_cast<InventoryScreen*>(context);
}

// The field check of the form (inventory_check.cpp); context is the
// InventoryScreen.
bool inventory_check(void* context, int* index, void* value, int* key);

// 1 while nothing has moved on the item in product_rec since it was opened:
// no movement total and no cost of goods sold, no entry on the stock card of
// card_code (none is read when it is empty), and no lot but the opening one
// still holding `opening`, the beginning quantity the item was opened with
// (no lot at all when that is 0). Only then do the beginning quantity and
// cost rewrite the opening lot, and the card's balance forward follow them.
int inventory_unmoved(const char* card_code, double opening);
// The item record's part of that rule, for a record p read with `length`
// bytes (the stock card's part is that it has no entry).
int product_record_unmoved(const ProductRecord& p, int length, double opening);

// Reads the group of product_rec into group_rec (cleared first, so a
// missing group reads as blanks) and shows its name. Returns 1 when found.
int show_group_name();
// Shows the on-hand quantity and value of product_rec; sets product_layers
// from product_len.
void show_onhand();
// 1 when the item in product_rec has a stock card (key-only read).
int product_has_card();
// The layers that count for the on-hand figures: product_layers with a
// stock card, else 0.
int counted_layers();

// Before the Delete of the item in product_rec: 1 when it may go; else shows
// why it stays (stock on hand, stock card entries this period, a P/O line
// still awaiting it, a booking line still to ship it) and returns 0.
int inventory_may_delete();
