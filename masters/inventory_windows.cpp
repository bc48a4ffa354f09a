// F3 and F4 of the inventory master: the item's statistics and its cost
// layers, each in a window browsed until Esc.
#include <cstdio>
#include <cstring>

#include "masters/inventory.h"
#include "masters/inventory_internal.h"
#include "records/data_screen.h"
#include "records/form_editor.h"
#include "records/layouts/product.h"
#include "shell/keyboard.h"
#include "shell/message_box.h"
#include "shell/screen.h"
#include "stock/stock.h"

namespace {

constexpr int IW_ATTR = 0x60;  // black on brown
const char* const IW_QTY = "99,999,999.99";
const char* const IW_VALUE = "$99,999,999,999.99";
const char* const IW_COST = "$99,999,999.9999";

ProductRecord& r = product_rec;

// A number text through a picture, copied so that several can be used at once.
struct Shown {
    char text[40];
};
// The value becomes plain number text first, which the picture then formats. Any decimals argument
// other than 4 is treated as 2.
Shown shown(int width, int decimals, const char* picture, double value) {
    char raw[40];
    put_decimal(raw, sizeof raw, value, decimals == 4 ? 4 : 2);
    Shown s;
    text_copy_n(s.text, format_number(width, decimals, picture, raw), sizeof s.text - 1);
    return s;
}

// Both windows: refused while a command edits or queries, and for an item
// without a stock card.
bool may_open() {
    if (inventory_busy) {
        beep();
        return false;
    }
    if (!product_has_card()) {
        error_box("Blank database file.");
        return false;
    }
    return true;
}

// ---- F3: statistics -----------------------------------------------------------

// A label column of its own, then the quantity and value totals of the five
// movement kinds, which lie one after another in the record.
char stat_labels[MV_KINDS][12] = {"Purchase", "Rejects", "Sales", "Claims", "Adjustment"};
// Labels and totals are matched by row number alone: row 0 pairs stat_labels[0] with r.totals[0].
// A change in the order of the movement kinds needs the same change in the labels.
FieldDesc s_label = {FT_TEXT, 0, 0, 0, 11, 11, nullptr, stat_labels[0]};
FieldDesc s_qty = {FT_NUMBER, 1, 0, 0, 13, 2, IW_QTY, r.totals[0].quantity};
FieldDesc s_value = {FT_NUMBER, 1, 0, 0, 18, 2, IW_VALUE, r.totals[0].value};
FieldDesc* s_columns[] = {&s_label, &s_qty, &s_value, nullptr};
// Each width includes the bar on the left of its column: a quantity of 13 with that bar and two
// blanks takes 16, a value of 18 takes 21. With the closing bar a line is 13 + 16 + 21 + 1 = 51
// cells, the width given in s_grid.
const int16_t s_widths[] = {13, 16, 21};
char s_top[GRID_LINE_MAX], s_rule[GRID_LINE_MAX], s_blank[GRID_LINE_MAX], s_bottom[GRID_LINE_MAX];
char s_begin[GRID_LINE_MAX], s_end[GRID_LINE_MAX];
const char* s_header[] = {s_top, s_begin, s_rule, nullptr};
const char* s_footer[] = {s_rule, s_end, s_bottom, nullptr};
GridDesc s_grid = {13,       6,        51,       11,
                   s_header, s_blank,  s_footer, s_widths,
                   3,        MV_KINDS, MV_KINDS, static_cast<int16_t>(sizeof(MovementTotal)),
                   nullptr,  s_columns};

// "│ Beginning  │ quantity │ value │" and its like.
void position_line(char* out, const char* label, double qty, double value) {
    // The line must match the frame lines built from s_widths: bar, blank, ten label cells and
    // blank make the 13 of the first column. A label longer than ten characters would push the
    // later bars to the right.
    Shown q = shown(13, 2, IW_QTY, qty);
    Shown v = shown(18, 2, IW_VALUE, value);
    std::snprintf(out, GRID_LINE_MAX, "\xB3 %-10s \xB3 %s \xB3 %s \xB3", label, q.text, v.text);
}

// ---- F4: cost layers -------------------------------------------------------------

FieldDesc c_date = {FT_DATE, 1, 0, 0, 8, 8, nullptr, r.layers[0].date};
FieldDesc c_document = {FT_TEXT, 1, 0, 0, 6, 6, nullptr, r.layers[0].document};
FieldDesc c_qty = {FT_NUMBER, 1, 0, 0, 13, 2, IW_QTY, r.layers[0].quantity};
FieldDesc c_cost = {FT_NUMBER, 1, 0, 0, 16, 4, IW_COST, r.layers[0].unit_cost};
FieldDesc c_kind = {FT_CHOICE, 1, 0, 0, 1, 0, cost_layer_kind_text, &r.layers[0].kind};
FieldDesc* c_columns[] = {&c_date, &c_document, &c_qty, &c_cost, &c_kind, nullptr};
// The document number is 6 wide but its title needs 8, so its column takes 11. The widths plus the
// closing bar add up to the 69 cells of c_grid.
const int16_t c_widths[] = {11, 11, 16, 19, 11};
const char* const c_titles[] = {"Date", "Doc. No.", "Quantity", "Cost", "Type"};
char c_top[GRID_LINE_MAX], c_title[GRID_LINE_MAX], c_rule[GRID_LINE_MAX], c_blank[GRID_LINE_MAX],
    c_bottom[GRID_LINE_MAX];
const char* c_header[] = {c_top, c_title, c_rule, nullptr};
const char* c_footer[] = {c_bottom, nullptr};
GridDesc c_grid = {5,        7,
                   69,       9,
                   c_header, c_blank,
                   c_footer, c_widths,
                   5,        PR_MAX_LAYERS,
                   0,        PR_LAYER_LEN,
                   nullptr,  c_columns};

}  // namespace

void inventory_statistics() {
    if (!may_open()) return;
    // The frame lines depend only on the widths and are built once; the two position lines hold
    // the item's figures and are rebuilt at each call.
    if (s_top[0] == '\0')
        grid_lines(s_widths, 3, nullptr, s_top, nullptr, s_rule, s_blank, s_bottom);
    int layers = counted_layers();
    double sales = text_value(r.totals[MV_SALES].value);
    double cogs = text_value(r.cogs);
    position_line(s_begin, "Beginning", text_value(r.begin_qty), text_value(r.begin_value));
    position_line(s_end, "Ending", product_onhand_qty(r, layers), product_onhand_value(r, layers));

    int cursor = cursor_get();
    cursor_hide();
    // The saved area is two columns and one row larger than the 55 by 19 frame, to take in its
    // shadow. The restore has to name the same rectangle.
    SavedRect under = save_rect(11, 2, 57, 20);
    explode_frame(11, 2, 55, 19, IW_ATTR, FRAME_SINGLE, FR_FILL | FR_RULE | FR_SHADOW);
    put_text(29, 3, IW_ATTR, "Inventory Statistics");
    put_text(31, 5, IW_ATTR, "Quantity");
    put_text(47, 5, IW_ATTR, "Actual Value");
    // The three lines are 39 cells long, so the amounts end in one column: 5 + 34, 21 + 18 and 12
    // + 27. Each Shown temporary lives until its statement ends, so its text is valid for the call
    // but must not be kept.
    put_text(19, 17, IW_ATTR, "Sales%34s", shown(18, 2, IW_VALUE, sales).text);
    put_text(19, 18, IW_ATTR, "- Cost of goods sold %s", shown(18, 2, IW_VALUE, cogs).text);
    put_text(19, 19, IW_ATTR, "Gross Margin%27s", shown(18, 2, IW_VALUE, sales - cogs).text);
    s_grid.nrows = MV_KINDS;
    grid_browse(&s_grid, IW_ATTR, GB_UNTIL_ESC);
    restore_rect(11, 2, 57, 20, under);
    free_rect(under);
    cursor_restore(cursor);
}

void cost_breakdown() {
    if (!may_open()) return;
    int layers = counted_layers();
    if (layers == 0) {
        error_box("No quantity in stock for this item");
        return;
    }
    if (c_top[0] == '\0')
        grid_lines(c_widths, 5, c_titles, c_top, c_title, c_rule, c_blank, c_bottom);
    double qty = product_onhand_qty(r, layers);
    double value = product_onhand_value(r, layers);

    int cursor = cursor_get();
    cursor_hide();
    SavedRect under = save_rect(3, 3, 75, 18);
    explode_frame(3, 3, 73, 17, IW_ATTR, FRAME_SINGLE, FR_FILL | FR_RULE | FR_SHADOW);
    put_text(25, 4, IW_ATTR, "Cost Break-down information");
    put_text(6, 17, IW_ATTR, "Onhand QTY.: %s  %s", shown(13, 2, IW_QTY, qty).text, r.unit);
    // Layers of 10 at 2.00 and 30 at 4.00 give 140.00 / 40 = 3.5000. When the quantities add up to
    // 0, the average shows as 0 instead of being divided.
    put_text(43, 17, IW_ATTR, "Average cost: %s",
             shown(16, 4, IW_COST, qty != 0 ? value / qty : 0.0).text);
    // Only the layers in use become rows; the array has room for PR_MAX_LAYERS.
    c_grid.nrows = static_cast<int16_t>(layers);
    grid_browse(&c_grid, IW_ATTR, GB_UNTIL_ESC);
    restore_rect(3, 3, 75, 18, under);
    free_rect(under);
    cursor_restore(cursor);
}
