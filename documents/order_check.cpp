// The checks of the order screen: the customer code of the header, and the
// item, quantity and price of a row, which shipped goods lock.
#include <cstring>

#include "documents/documents.h"
#include "documents/order_internal.h"
#include "masters/inventory.h"
#include "masters/party.h"
#include "platform/keys.h"
#include "records/form_editor.h"
#include "records/layouts/product.h"
#include "shell/message_box.h"

namespace {

// MEMO.DAT is open already while the order screen runs: the add-new forms
// are not to open it again.
int add_customer(const char* code, int) { return customer_add_new(code, 0); }
const PartyLookup customer_lookup = {&customer_file, &customer_pick, add_customer};

int item_on_file(FieldDesc* f, int* key) {
    char* code = static_cast<char*>(f->data);
    if (*key == KEY_F2 || doc_read_item(code) == 0) return doc_check_item_code(f, key, 1);
    if (verify_box("INSERT", 0, "New or non-existing code. Add new one?") != 0 ||
        !product_add_new(code, 0, 1)) {
        prev_value_restore(f);
        show_field(f->col, f->row, show_attr, f);
        return 0;
    }
    field_changed = 1;
    return doc_read_item(code) == 0;
}

// A refused cell: the message, its value back (within its width), edited again.
int refuse_cell(FieldDesc* f, const char* message) {
    error_box("%s", message);
    prev_value_restore(f);
    show_field(f->col, f->row, show_attr, f);
    return 0;
}

int check_item(FieldDesc* f, int row, int* key) {
    OrderLine& line = order_rec.lines[row];
    if (text_value(line.shipped) > 0)
        return refuse_cell(f, "Goods has already been shipped to customer");
    if (!item_on_file(f, key)) return 0;
    if (doc_item_elsewhere(line.item_code, row, order_grid.nrows, &order_rec.lines[0], OR_LINE_LEN))
        return refuse_cell(f, "Duplicate item code number");
    copy_field_text(ord_description[row], product_rec.description);
    copy_field_text(ord_unit[row], product_rec.unit);
    copy_field_text(line.price, product_rec.price);
    std::memset(line.qty, 0, sizeof line.qty);
    put_value2(ord_balance[row], -text_value(line.shipped));
    return 1;
}

int check_amount(FieldDesc* f, int row, int col) {
    OrderLine& line = order_rec.lines[row];
    if (!doc_check_row_value(f, line.item_code, 1)) return 0;
    if (col == OG_PRICE) return 1;
    double qty = text_value(line.qty);
    if (text_value(line.shipped) > qty)
        return refuse_cell(f, "Shipping Quantity exceeds booking Quantity");
    put_value2(ord_balance[row], qty - text_value(line.shipped));
    return 1;
}

}  // namespace

bool ord_check_field(void*, int* index, void* value, int* key) {
    (void)value;
    bool f2 = *key == KEY_F2 && *index == OF_CUSTOMER;
    if ((*index != OF_CUSTOMER && *index != OF_PO_NO) || (!field_changed && !f2)) return true;
    FieldDesc* f = order_fields[*index];
    // Delivery orders shipped against the booking name its customer and
    // P/O No.: once goods are shipped, both stay.
    for (int i = 0; i < order_line_count(order_len); ++i)
        if (text_value(order_rec.lines[i].shipped) != 0) {
            error_box("Already shipped as booking");
            prev_value_restore(f);
            show_field(f->col, f->row, show_attr, f);
            return false;
        }
    if (*index == OF_PO_NO) return true;
    if (!doc_check_party(f, key, customer_lookup)) return false;
    ord_show_customer();
    return true;
}

bool ord_check_row(void*, void* value, int row, int col, int pos, int* key) {
    (void)value;
    (void)pos;
    if (*key == KEY_CTRL_Y) {
        if (text_value(order_rec.lines[row].shipped) > 0) {
            error_box("Goods has already been shipped to customer");
            return false;
        }
        return true;
    }
    if (*key == KEY_CTRL_N) return true;
    if (!field_changed && !(*key == KEY_F2 && col == OG_ITEM)) return true;
    FieldDesc* f = order_grid.columns[col];
    if (col == OG_ITEM) return check_item(f, row, key);
    if (col == OG_QTY || col == OG_PRICE) return check_amount(f, row, col);
    return true;
}
