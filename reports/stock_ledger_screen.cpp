// F5 of the inventory master: the item's stock card in a window, its entries
// in a grid with their running balances.
#include <cstring>

#include "masters/group.h"
#include "platform/keys.h"
#include "records/form_editor.h"
#include "reports/stock_ledger.h"
#include "shell/keyboard.h"
#include "shell/message_box.h"
#include "shell/screen.h"

namespace {

constexpr int WIN_COL = 3, WIN_ROW = 2, WIN_W = 73, WIN_H = 19;
constexpr int WIN_ATTR = 0x17;
constexpr int VALUE_ATTR = 0x1E;

FieldDesc f_code = {FT_TEXT, 0, 20, 5, 16, 16, "!!!!!!!!!!!!!!!!", stock_card.code};
FieldDesc f_balance = {FT_NUMBER, 0, 61, 10, 13, 2, "99,999,999.99", stock_card.balance};
FieldDesc* card_fields[] = {&f_code, &f_balance, nullptr};

// The grid only browses; its columns lie in the ledger rows. The quantities
// are shown as built, so the column an entry does not use stays empty (a
// number field would show an empty text as 0.00).
FieldDesc c_date = {FT_TEXT, 1, 0, 0, 8, 8, nullptr, ledger_rows[0].date};
FieldDesc c_document = {FT_TEXT, 1, 0, 0, 6, 6, nullptr, ledger_rows[0].document};
FieldDesc c_received = {FT_TEXT, 1, 0, 0, 13, 13, nullptr, ledger_rows[0].shown[0]};
FieldDesc c_issued = {FT_TEXT, 1, 0, 0, 13, 13, nullptr, ledger_rows[0].shown[1]};
FieldDesc c_balance = {FT_TEXT, 1, 0, 0, 13, 13, nullptr, ledger_rows[0].shown[2]};
FieldDesc* grid_columns[] = {&c_date, &c_document, &c_received, &c_issued, &c_balance, nullptr};

const int16_t col_widths[] = {11, 13, 16, 16, 16};
const char* const grid_footer[] = {ledger_closing_line, nullptr};

// The rule under the labels meets the window's sides; 3 heading lines, 6
// rows and the closing line, which lies on the window's bottom edge.
GridDesc ledger_grid = {
    .col = WIN_COL,
    .row = 11,
    .view_width = WIN_W,
    .view_height = 10,
    .header = ledger_heading,
    .blank_line = ledger_blank_line,
    .footer = grid_footer,
    .col_widths = col_widths,
    .ncols = 5,
    .max_rows = SC_MAX_ENTRIES,
    .nrows = 0,
    .row_size = int16_t(sizeof(LedgerRow)),
    .check = nullptr,
    .columns = grid_columns,
};

// The name of the item's group, read through a position block of our own.
void read_group_name() {
    static GroupRecord group;
    static uint16_t group_len;
    static char group_key[KEY_BUF_SIZE];
    static DbFile own = make_db_file(&group, &group_len, group_key);

    std::memset(ledger_group_name, 0, sizeof ledger_group_name);
    std::memset(group_key, 0, sizeof group_key);
    std::strcpy(group_key, "GROUP.MST");
    if (db_call(B_OPEN, &own) != 0) return;
    if (group_lookup(&own, product_rec.group))
        std::memcpy(ledger_group_name, group.name, sizeof ledger_group_name - 1);
    db_call(B_CLOSE, &own);
}

void draw_window() {
    explode_frame(WIN_COL, WIN_ROW, WIN_W, WIN_H, WIN_ATTR, FRAME_SINGLE,
                  FR_FILL | FR_RULE | FR_TICK_TL | FR_SHADOW);
    put_text(28, 3, WIN_ATTR, "S T O C K   L E D G E R");
    put_text(8, 5, WIN_ATTR, "%s:", "Item Code#");
    put_text(7, 6, WIN_ATTR, "%s:", "Description");
    put_text(8, 7, WIN_ATTR, "%s:", "Group Code");
    put_text(8, 8, WIN_ATTR, "%s:", "Group Name");
    put_text(8, 9, WIN_ATTR, "Unit Count:");
    put_text(9, 10, WIN_ATTR, "%s:", "Warehouse");
    put_text(44, 10, WIN_ATTR, "Balance Forward:");

    put_text_width(20, 6, VALUE_ATTR, 40, "%s", product_rec.description);
    put_text_width(20, 7, VALUE_ATTR, 11, "%s", product_rec.group);
    put_text_width(20, 8, VALUE_ATTR, 40, "%s", ledger_group_name);
    put_text_width(20, 9, VALUE_ATTR, 15, "%s", product_rec.unit);
    put_text_width(20, 10, VALUE_ATTR, 15, "%s", product_rec.warehouse);
    show_fields(card_fields);
}

}  // namespace

void stock_ledger_screen() {
    if (product_entry_open) {
        beep();
        return;
    }
    if (stock_card_read(product_rec.code, 0) != 0) {
        error_box("No close-match found.");
        return;
    }
    ledger_build_rows();
    read_group_name();

    int cursor = cursor_get();
    cursor_hide();
    // The window and its shadow (two columns right, one row below).
    SavedRect saved = save_rect(WIN_COL, WIN_ROW, WIN_W + 2, WIN_H + 1);
    draw_window();

    int16_t key_num = product_file.key_num;
    product_file.key_num = 0;
    hotkey_register(KEY_ALT_P, 1, print_stock_ledger);

    ledger_grid.nrows = int16_t(ledger_row_count);
    grid_browse(&ledger_grid, grid_attr, GB_UNTIL_ESC);

    hotkey_unregister(KEY_ALT_P);
    product_file.key_num = key_num;

    restore_rect(WIN_COL, WIN_ROW, WIN_W + 2, WIN_H + 1, saved);
    free_rect(saved);
    cursor_restore(cursor);
}
