// The choice before a report: order and scope ("Define Scope"), or a period
// ("Specify Period").
#include <cstring>

#include "masters/inventory.h"
#include "platform/keys.h"
#include "records/layouts/product.h"
#include "reports/report_frame.h"
#include "shell/screen.h"

// Asks for a report's order and range or its period, then walks the product file within that
// choice. The answers stay in four globals: the order, the whole-or-partial flag and the two range
// texts, which scopes and periods share, so each new question overwrites the last.
// choose_report_scope opens the order list, whose accept callback opens the scope list, which in
// turn may open define_scope. A scan then calls product_scan_first, tests each item with
// product_in_scope and goes on with product_scan_next.
char range_begin[41];
char range_end[41];
int report_order;
int report_partial;

namespace {

constexpr int SCOPE_ATTR = 0x17;

// Set by choose_report_scope before the lists open, because the accept callbacks get only list
// positions and scope_accept needs the scope.
ReportScope* active_scope;  // the scope being chosen

const char* const scope_items[] = {"Entire database report", "Partial database report", nullptr};
PopupList scope_list = {2, 10, 27, 4, scope_items, nullptr};

int scope_accept(int index, int, int) { return index == 0 || define_scope(active_scope); }

// Stores the order before opening the second list, because define_scope picks its fields by
// report_order. The position in the scope list serves as the flag: 0 is the entire file, 1 a part.
int order_accept(int index, int, int) {
    report_order = index;
    report_partial = 0;
    return popup_list(&scope_list, &report_partial, scope_accept, 0, 0) != KEY_ESC;
}

// ---- The inventory family ------------------------------------------------------

const char* const inventory_orders[] = {"Order by item code#", "Order by description",
                                        "Order by group code", "Order by warehouse", nullptr};

// All Begin fields write to range_begin and all End fields to range_end; only the length and
// picture differ by order. The longest, 40 characters, fills the 41-byte buffers with its closing
// zero.
FieldDesc code_begin = {FT_TEXT, 1, 12, 19, 16, 16, "!!!!!!!!!!!!!!!!", range_begin};
FieldDesc code_end = {FT_TEXT, 1, 12, 20, 16, 16, "!!!!!!!!!!!!!!!!", range_end};
FieldDesc name_begin = {FT_TEXT, 1, 12, 19, 40, 40, nullptr, range_begin};
FieldDesc name_end = {FT_TEXT, 1, 12, 20, 40, 40, nullptr, range_end};
FieldDesc group_begin = {FT_TEXT, 1, 12, 19, 10, 10, "!!!!!!!!!!", range_begin};
FieldDesc group_end = {FT_TEXT, 1, 12, 20, 10, 10, "!!!!!!!!!!", range_end};
FieldDesc house_begin = {FT_TEXT, 1, 12, 19, 15, 15, "!!!!!!!!!!!!!!!", range_begin};
FieldDesc house_end = {FT_TEXT, 1, 12, 20, 15, 15, "!!!!!!!!!!!!!!!", range_end};
FieldDesc* const code_range[] = {&code_begin, &code_end, nullptr};
FieldDesc* const name_range[] = {&name_begin, &name_end, nullptr};
FieldDesc* const group_range[] = {&group_begin, &group_end, nullptr};
FieldDesc* const house_range[] = {&house_begin, &house_end, nullptr};
// Indexed by report_order, so the sequence must match inventory_orders, the cases of
// product_key_field and the key numbers of the product file.
FieldDesc* const* const inventory_ranges[] = {code_range, name_range, group_range, house_range};

// F2 in Begin or End: the item pick list in the chosen order, from the typed
// text; the chosen item's key value goes into the field.
bool inventory_range_check(void*, int* index, void* value, int* key) {
    if (*key != KEY_F2) return true;
    const FieldDesc* f = inventory_ranges[report_order][*index];
    product_file.key_num = static_cast<int16_t>(report_order);
    if (pick_list(&product_pick, static_cast<const char*>(value))) {
        product_layers = product_layer_count(product_len);
        char* text = static_cast<char*>(value);
        // value is one of the two range buffers, both of the same size. Clearing it whole leaves
        // no tail of a longer typed text behind a shorter key.
        std::memset(text, 0, sizeof range_begin);
        text_copy_n(text, product_key_field(report_order), f->length);
        show_field(12, f->row, 0x1F, f);
        field_changed = 1;
        *key = KEY_ENTER;
    }
    return true;
}

PopupList inventory_order_list = {2, 2, 24, 6, inventory_orders, inventory_order_enabled};

}  // namespace

uint8_t inventory_order_enabled[4] = {1, 1, 1, 1};
ReportScope inventory_scope = {&inventory_order_list, 1, inventory_ranges, inventory_range_check};

// The result points into product_rec, so its text changes with the next record read. Order 0 and
// any unlisted number give the item code.
const char* product_key_field(int order) {
    switch (order) {
        case 1:
            return product_rec.description;
        case 2:
            return product_rec.group;
        case 3:
            return product_rec.warehouse;
        default:
            return product_rec.code;
    }
}

int choose_report_scope(ReportScope* scope) {
    report_order = 0;
    report_partial = 0;
    active_scope = scope;
    return popup_list(scope->order_list, &report_order, order_accept, 0, 0) != KEY_ESC;
}

int define_scope(ReportScope* scope) {
    FieldDesc* const* list = scope->range_fields[report_order];
    int width = list[0]->width;
    // The frame follows the field: a 40-character description gives 53, a 10-character group code
    // 23. The upper limit keeps the sum within 32767; widths outside the limits fall back to 16.
    int w = width > 2 && width < 32755 ? width + 13 : 16;
    // Two columns and one row more than the frame, so that its shadow is saved and restored too.
    SavedRect saved = save_rect(2, 16, w + 2, 7);
    draw_frame(2, 16, w, 6, SCOPE_ATTR, FRAME_DOUBLE, FR_FILL | FR_TICK_TL | FR_SHADOW);
    put_text(w / 2 - 3, 17, SCOPE_ATTR, "Define Scope");
    put_text(5, 19, SCOPE_ATTR, "Begin:");
    put_text(7, 20, SCOPE_ATTR, "End:");
    clear_fields(list);
    show_fields(list);
    // Collected over all passes, since the form is entered again after any key that does not end
    // it.
    int changed = 0;
    int key;
    do {
        key = edit_form(list, scope->check);
        changed |= form_changed;
    } while (key != KEY_ENTER && key != KEY_ESC && key != confirm_key);
    restore_rect(2, 16, w + 2, 7, saved);
    free_rect(saved);
    // Enter on an untouched form returns 0 just as Esc does, so a partial report needs at least
    // one edit.
    return key != KEY_ESC && changed;
}

int specify_period() {
    static FieldDesc from = {FT_DATE, 1, 26, 13, 8, 8, nullptr, range_begin};
    static FieldDesc to = {FT_DATE, 1, 26, 14, 8, 8, nullptr, range_end};
    static FieldDesc* const dates[] = {&from, &to, nullptr};
    SavedRect saved = save_rect(11, 10, 29, 7);
    draw_frame(11, 10, 27, 6, SCOPE_ATTR, FRAME_DOUBLE, FR_FILL | FR_TICK_TL | FR_SHADOW);
    put_text(18, 11, SCOPE_ATTR, "Specify Period");
    put_text(15, 13, SCOPE_ATTR, "From Date:");
    put_text(17, 14, SCOPE_ATTR, "To Date:");
    // The buffers may still hold the item range of an earlier report.
    clear_fields(dates);
    show_fields(dates);
    int key;
    do {
        key = edit_form(dates, nullptr);
    } while (key != KEY_ENTER && key != KEY_ESC && key != confirm_key);
    restore_rect(11, 10, 29, 7, saved);
    free_rect(saved);
    // Unlike define_scope, this accepts a form left unchanged; only Esc gives 0.
    return key != KEY_ESC;
}

int product_scan_first() {
    product_file.key_num = static_cast<int16_t>(report_order);
    char* key = static_cast<char*>(product_file.key_buf);
    std::memset(key, 0, KEY_BUF_SIZE);
    // Copies the whole buffer, zeros included, as the lowest key for B_GET_GE. An entire report
    // starts at the first record instead.
    std::memcpy(key, range_begin, sizeof range_begin);
    // The length is set to the maximum before each read, and afterwards the layer count is worked
    // out from it.
    product_len = PR_MAX_LEN;
    int status = db_call(report_partial ? B_GET_GE : B_GET_FIRST, &product_file);
    product_layers = status == 0 ? product_layer_count(product_len) : 0;
    return status;
}

int product_scan_next() {
    product_len = PR_MAX_LEN;
    int status = db_call(B_GET_NEXT, &product_file);
    product_layers = status == 0 ? product_layer_count(product_len) : 0;
    return status;
}

// Only the upper end is tested, as the scan began at range_begin and runs in key order. The
// comparison is exact: with an end of "B", the key "B" is in scope and "B1" is not.
int product_in_scope() {
    return !report_partial || std::strcmp(product_key_field(report_order), range_end) <= 0;
}
