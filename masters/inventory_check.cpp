// The field check of the inventory form: the duplicate item code, the group
// code (pick list, or the add-new form for a code GROUP.MST lacks), amounts
// that may not be negative, and the beginning value and opening cost layer
// that follow from the beginning quantity.
#include <cstring>

#include "masters/group.h"
#include "masters/inventory_internal.h"
#include "records/data_screen.h"
#include "records/dates.h"
#include "records/layouts/product.h"
#include "shell/message_box.h"
#include "shell/screen.h"
#include "stock/stock.h"

namespace {

constexpr double IC_VALUE_LIMIT = 1e12;  // a beginning value must stay below it

ProductRecord& r = product_rec;

void show(int index) {
    FieldDesc* f = inventory_fields[index];
    show_field(f->col, f->row, show_attr, f);
}

int check_code() {
    uint16_t keep = product_len;
    int unique = unique_code(&product_file, inventory_fields[IF_CODE], PR_MAX_LEN,
                             "Duplicate item code or product code");
    product_len = keep;
    return unique;
}

int check_group(int* key) {
    FieldDesc* f = inventory_fields[IF_GROUP];
    if (*key == KEY_F2) {
        group_file.key_num = 0;
        if (!pick_list(&group_pick, r.group)) {
            prev_value_restore(f);
            show(IF_GROUP);
            return 0;
        }
        put_code(r.group, 10, group_rec.code);
        field_changed = 1;
        *key = KEY_ENTER;
        show(IF_GROUP);
        show_group_name();
        return 1;
    }
    if (!field_changed) return 1;
    if (!show_group_name()) {
        // The typed code stays in the field either way; only a group added
        // lets the cursor move on.
        if (verify_box("INSERT", 0, "New or non-existing code. Add new one?") != 0) return 0;
        if (!group_add_new(r.group)) return 0;
        field_changed = 1;
        show_group_name();
    }
    return 1;
}

// The beginning quantity as the opening cost layer: none for 0; else layer
// 0 holds it at the cost per unit, a new "Begin" layer of today when there
// was no beginning quantity before.
void opening_layer(const InventoryScreen& screen) {
    if (!inventory_unmoved(screen.card_code, text_value(prev_value))) return;
    double qty = text_value(r.begin_qty);
    if (qty == 0) {
        product_len = PR_FIXED_LEN;
        product_layers = 0;
        return;
    }
    CostLayer& layer = r.layers[0];
    put_value2(layer.quantity, qty);
    put_value4(layer.unit_cost, text_value(r.cost));
    if (text_value(prev_value) != 0) return;
    std::memset(layer.date, 0, sizeof layer.date);
    text_copy_n(layer.date, date_to_stored(today_date()), sizeof layer.date - 1);
    std::memset(layer.document, 0, sizeof layer.document);
    std::strcpy(layer.document, "BEGENT");
    layer.kind = CL_BEGIN;
    product_len = PR_FIXED_LEN + PR_LAYER_LEN;
    product_layers = 1;
}

// A new cost per unit is the cost of the opening lot too, while that lot is
// still the item's first layer: else the beginning value and the value on
// hand would part at once.
void opening_layer_cost(const InventoryScreen& screen) {
    if (product_len < PR_FIXED_LEN + PR_LAYER_LEN || text_value(r.begin_qty) == 0) return;
    if (!inventory_unmoved(screen.card_code, text_value(r.begin_qty))) return;
    CostLayer& layer = r.layers[0];
    if (layer.kind != CL_BEGIN || std::strcmp(layer.document, "BEGENT") != 0) return;
    put_value4(layer.unit_cost, text_value(r.cost));
}

int check_amount(const InventoryScreen& screen, int index) {
    FieldDesc* f = inventory_fields[index];
    if (static_cast<const char*>(f->data)[0] == '-') {
        error_box("Position amount or value only");
        prev_value_restore(f);
        return 0;
    }
    if (index != IF_COST && index != IF_BEGIN_QTY) return 1;
    double value = text_value(r.cost) * text_value(r.begin_qty);
    if (value >= IC_VALUE_LIMIT) {
        error_box("Number too large.");
        prev_value_restore(f);
        return 0;
    }
    put_value2(r.begin_value, value);
    show(IF_BEGIN_VALUE);
    if (index == IF_BEGIN_QTY)
        opening_layer(screen);
    else
        opening_layer_cost(screen);
    return 1;
}

}  // namespace

int product_record_unmoved(const ProductRecord& p, int length, double opening) {
    if (text_value(p.cogs) != 0) return 0;
    for (const MovementTotal& t : p.totals)
        if (text_value(t.quantity) != 0 || text_value(t.value) != 0) return 0;
    int layers = product_layer_count(length);
    if (layers == 0 && opening != 0) return 0;  // the opening lot went out
    if (layers > 1) return 0;
    if (layers == 1 && (p.layers[0].kind != CL_BEGIN ||
                        text_value(p.layers[0].quantity) != round_decimals(opening, 2)))
        return 0;
    return 1;
}

int inventory_unmoved(const char* card_code, double opening) {
    if (!product_record_unmoved(r, product_len, opening)) return 0;
    if (card_code[0] != '\0' && stock_card_read(card_code, 0) == 0 &&
        stock_card_len > SC_HEADER_LEN)
        return 0;
    return 1;
}

bool inventory_check(void* context, int* index, void*, int* key) {
    switch (*index) {
        case IF_CODE:
            return field_changed ? check_code() : 1;
        case IF_GROUP:
            return check_group(key);
        case IF_COST:
        case IF_PRICE:
        case IF_MIN_QTY:
        case IF_MAX_QTY:
        case IF_BEGIN_QTY:
            return field_changed ? check_amount(inventory_screen(context), *index) : 1;
        default:
            return true;
    }
}
