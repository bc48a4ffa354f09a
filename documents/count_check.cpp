// The inventory count's checks: the scope (a group from its pick list, a
// warehouse), the rows (an item with its stock on hand, a counted quantity
// and its difference), and F3, which fills the rows with the scope's items.
#include <cstring>

#include "documents/count_internal.h"
#include "documents/documents.h"
#include "masters/group.h"
#include "records/layouts/product.h"
#include "records/pick_list.h"
#include "records/record_screen.h"
#include "shell/keyboard.h"
#include "shell/screen.h"

namespace {

// These names alias the global count_rec, so every check here reads and changes the record being
// edited in place.
CountHeader& h = count_rec.h;
CountLine* const lines = count_rec.lines;

// Key 2 of PRODUCT.MST is filled as a group followed by an item code: the item part begins at byte
// 11 and takes up to 17 bytes.
constexpr int ITEM_KEY = 17;
constexpr int GROUP_KEY = 11;

// Returns 0 so that a check can return the refusal directly; a null message puts the old value
// back without a box, as when the pick list is left without a choice.
int refuse(FieldDesc* f, const char* message) {
    if (message) error_box("%s", message);
    prev_value_restore(f);
    return 0;
}

int blank(const char* text) { return text[0] == '\0' || doc_blank_code(text); }

// 1 when the item in product_rec is in the count's scope.
int in_scope() {
    // A blank scope field restricts nothing; when both are filled, the item must match both.
    if (!blank(h.group_code) &&
        std::strncmp(product_rec.group, h.group_code, sizeof h.group_code) != 0)
        return 0;
    if (!blank(h.warehouse) &&
        std::strncmp(product_rec.warehouse, h.warehouse, sizeof h.warehouse) != 0)
        return 0;
    return 1;
}

// Expects product_rec and product_layers to hold the item already. The whole line is cleared
// first, so a count typed for the row's former item does not carry over to the new one.
void take_item(int row) {
    CountLine& l = lines[row];
    std::memset(&l, 0, sizeof l);
    std::memcpy(l.item_code, product_rec.code, sizeof l.item_code);
    put_value2(l.onhand, product_onhand_qty(product_rec, product_layers));
    // Until a count is typed over it the row agrees with the books: a row
    // nobody counted posts nothing.
    std::memcpy(l.counted, l.onhand, sizeof l.counted);
    copy_field_text(doc_description[row], product_rec.description);
    copy_field_text(doc_unit[row], product_rec.unit);
    ct_show_difference(row);
}

}  // namespace

// Positive is a surplus, negative a shortage: 8.00 counted against 10.50 on hand gives -2.50.
double ct_difference(const CountLine& l) {
    if (!ct_line_counted(l)) return 0;
    return cents_of(text_value(l.counted) - text_value(l.onhand));
}

// An emptied quantity is no count, but "0.00" is one: with 5.00 on hand it makes a shortage of
// 5.00.
int ct_line_counted(const CountLine& l) { return !blank(l.item_code) && l.counted[0] != '\0'; }

void ct_fill(const char* after) {
    bool by_group = !blank(h.group_code);
    char* key = static_cast<char*>(product_file.key_buf);
    std::memset(key, 0, KEY_BUF_SIZE);
    int keep = product_file.key_num;
    // Key 2 keeps a group's items together in item-code order; key 0 runs through the whole file
    // by item code. The caller's key number is put back after the scan.
    product_file.key_num = by_group ? 2 : 0;
    char* item_key = key;
    if (by_group) {
        std::memcpy(key, h.group_code, sizeof h.group_code);
        item_key = key + GROUP_KEY;
    }
    bool from_start = after == nullptr || after[0] == '\0';
    if (!from_start) copy_field_text(item_key, ITEM_KEY, after);
    product_len = PR_MAX_LEN;
    // From the start, the zeroed item part finds the first item. When going on, Get Greater skips
    // `after` itself, which the previous count already holds.
    int st = db_call(from_start ? B_GET_GE : B_GET_GREATER, &product_file);
    int rows = 0;
    count_screen.fill_next[0] = '\0';
    while (st == 0) {
        product_layers = product_layer_count(product_len);
        // In key 2 order the first record of another group means that no more of this group
        // follow.
        if (by_group && std::strncmp(product_rec.group, h.group_code, sizeof h.group_code) != 0)
            break;
        if (in_scope()) {
            // Tested only once a further item in scope turns up, so exactly twenty items leave
            // fill_next empty, while a twenty-first sets it to the code in row twenty.
            if (rows == SK_MAX_LINES) {
                // More follow: the next count document goes on after the last.
                copy_field_text(count_screen.fill_next, lines[rows - 1].item_code);
                break;
            }
            take_item(rows++);
        }
        // The length is both input and output of the call: it must offer the full buffer again,
        // because the last read left that record's own length in it.
        product_len = PR_MAX_LEN;
        st = db_call(B_GET_NEXT, &product_file);
    }
    product_file.key_num = static_cast<int16_t>(keep);
    if (rows < SK_MAX_LINES)
        std::memset(&lines[rows], 0, sizeof(CountLine) * size_t(SK_MAX_LINES - rows));
    doc_clear_rows(rows);
    for (int i = rows; i < SK_MAX_LINES; ++i) count_diff[i][0] = count_onhand[i][0] = '\0';
    ct_grid.nrows = static_cast<int16_t>(rows);
}

bool ct_check_field(void*, int* index, void*, int* key) {
    bool f2 = *key == KEY_F2 && *index == CTF_GROUP;
    if (!field_changed && !f2) return 1;
    FieldDesc* f = ct_fields[*index];
    switch (*index) {
        case CTF_GROUP:
            if (*key == KEY_F2) {
                group_file.key_num = 0;
                if (!pick_list(&group_pick, h.group_code)) return refuse(f, nullptr);
                put_code(h.group_code, f->length, group_rec.code);
                show_field(f->col, f->row, show_attr, f);
                field_changed = 1;
                *key = KEY_ENTER;
            } else if (!blank(h.group_code) && !group_lookup(&group_file, h.group_code)) {
                return refuse(f, "No such group code on file");
            }
            // Only the scope text is redrawn; rows already in the grid stay until F3 fills them
            // again.
            ct_show_scope();
            return 1;
        case CTF_WAREHOUSE:
            ct_show_scope();
            return 1;
        default:
            return 1;
    }
}

bool ct_check_row(void*, void*, int row, int col, int, int* key) {
    CountLine& l = lines[row];
    FieldDesc* f = ct_grid.columns[col];
    if (*key == KEY_F3) {
        // F3 starts again at the scope's first item and replaces all rows, typed counts included.
        ct_fill("");
        grid_draw_rows(&ct_grid);
        return 1;
    }
    if (*key == KEY_CTRL_Y || *key == KEY_CTRL_N) return 1;
    if (!field_changed && !(*key == KEY_F2 && col == 0)) return 1;
    if (col == 0) {
        if (!doc_check_item_code(f, key, 0)) return 0;
        // Posting works out all differences of a count before it posts them, so an item on two
        // rows would be adjusted twice: 10 on hand and 8 counted on both would take off 4.
        if (doc_item_elsewhere(l.item_code, row, ct_grid.nrows, lines, SK_LINE_LEN))
            return refuse(f, "Duplicate item code number");
        take_item(row);
        return 1;
    }
    if (!doc_check_row_value(f, l.item_code, 1)) return 0;
    ct_show_difference(row);
    return 1;
}
