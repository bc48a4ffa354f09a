// The inventory master's screen: its fields, the record screen callbacks,
// the menu command and the add-new form.
#include "masters/inventory.h"

#include <cstring>

#include "masters/group.h"
#include "masters/inventory_internal.h"
#include "records/data_screen.h"
#include "records/dates.h"
#include "records/form_editor.h"
#include "records/layouts/product.h"
#include "records/memo_file.h"
#include "records/transaction.h"
#include "shell/keyboard.h"
#include "shell/message_box.h"
#include "shell/screen.h"
#include "stock/stock.h"

// Runs the item form over product_rec, both as a record screen and as an add-new form, and keeps
// the stock card in step with its item. before_command prepares the buffer and notes the old code,
// save then creates, renames, updates or deletes the card along with the item, and after_command
// redraws the figures that are worked out. The number of cost layers follows from product_len, so
// a wrong length also gives a wrong quantity on hand. The callbacks share one InventoryScreen per
// run, whose card_code links the start of an edit to its save.
int inventory_busy = 0;
void (*inventory_ledger_hook)() = nullptr;

namespace {

constexpr int IS_ATTR = 0x17;   // white on blue
constexpr int IS_SHOWN = 0x1E;  // yellow on blue: values worked out, not typed
constexpr int IS_COL = 4, IS_ROW = 4, IS_W = 71, IS_H = 16;
constexpr ScreenWindow IS_WINDOW = {IS_COL, IS_ROW, IS_W, IS_H};
// Append clears the record from the cost of goods sold to its end: the
// movement totals and the five layers.
constexpr int IS_TOTALS_BYTES = PR_MAX_LEN - PR_OFF_COGS;  // 424

ProductRecord& r = product_rec;

FieldDesc f_code = {FT_TEXT, 1, 22, 8, 16, 16, "!!!!!!!!!!!!!!!!", r.code};
FieldDesc f_description = {FT_TEXT, 1, 22, 9, 40, 40, nullptr, r.description};
FieldDesc f_group = {FT_TEXT, 1, 22, 10, 10, 10, "!!!!!!!!!!", r.group};
FieldDesc f_unit = {FT_TEXT, 1, 22, 12, 15, 15, nullptr, r.unit};
FieldDesc f_cost = {FT_NUMBER, 1, 22, 13, 14, 2, "$99,999,999.99", r.cost};
FieldDesc f_price = {FT_NUMBER, 1, 54, 13, 14, 2, "$99,999,999.99", r.price};
FieldDesc f_min_qty = {FT_NUMBER, 1, 22, 14, 13, 2, "99,999,999.99", r.min_qty};
FieldDesc f_max_qty = {FT_NUMBER, 1, 54, 14, 13, 2, "99,999,999.99", r.max_qty};
FieldDesc f_begin_qty = {FT_NUMBER, 1, 22, 15, 13, 2, "99,999,999.99", r.begin_qty};
FieldDesc f_begin_value = {FT_NUMBER, 0, 54, 15, 18, 2, "$99,999,999,999.99", r.begin_value};
FieldDesc f_warehouse = {FT_TEXT, 1, 22, 17, 15, 15, "!!!!!!!!!!!!!!!", r.warehouse};
FieldDesc f_memo = {FT_MEMO, 1, 54, 17, 4, 4, nullptr, r.memo};

const uint8_t all_on[] = {1, 1, 1, 1};
const char* const key_items[] = {"Item Code#", "Description", "Group Code", "Warehouse", nullptr};
PopupList key_names = {52, 2, 15, 6, key_items, all_on};
FieldDesc* key0[] = {&f_code, nullptr};
FieldDesc* key1[] = {&f_description, nullptr};
// Many items can share a group, so the item code follows it to tell them apart; key 3 does the
// same for the warehouse.
FieldDesc* key2[] = {&f_group, &f_code, nullptr};
FieldDesc* key3[] = {&f_warehouse, &f_code, nullptr};
FieldDesc** key_fields[] = {key0, key1, key2, key3};
KeyChoice keys = {&key_names, key_fields};

ViewFile view_file = {"PRODUCT.MST", PR_MAX_LEN, &product_file, &keys, &inventory_query};

void clear_totals() { std::memset(reinterpret_cast<char*>(&r) + PR_OFF_COGS, 0, IS_TOTALS_BYTES); }

// While nothing has moved on the item since it was opened its opening lot
// follows the beginning quantity, and so does the balance forward of its
// stock card, written with the item (inside its save's transaction).
bool card_follows_opening() {
    // True means the save may go on, also when there is nothing to write; a failed Update alone
    // gives false. Example: an unmoved item's beginning quantity goes from 10 to 12. The card's
    // balance still reads 10, differs from r.begin_qty and is rewritten as 12. Once the item has
    // moved, its card is left alone.
    if (!inventory_unmoved(r.code, text_value(r.begin_qty))) return 1;
    if (stock_card_read(r.code, 0) != 0) return 1;  // no card: nothing to follow
    if (std::strcmp(stock_card.balance, r.begin_qty) == 0) return 1;
    copy_field_text(stock_card.balance, r.begin_qty);
    return db_call_err(B_UPDATE, &stock_file) == 0;
}

bool before_command(void* context, int command) {
    char* card_code = inventory_screen(context).card_code;
    switch (command) {
        case RS_APPEND:
        case RS_UPDATE:
            if (command == RS_UPDATE) {
                // Typing overwrites r.code, so save needs this copy of the old code to notice a
                // rename and find the card.
                std::memcpy(card_code, r.code, sizeof InventoryScreen::card_code);
            } else {
                std::memset(card_code, 0, sizeof InventoryScreen::card_code);
                // A new item consists of the fixed part alone. Length, layer count and totals are
                // reset together, or figures of the record shown before would carry over into it.
                product_len = PR_FIXED_LEN;
                product_layers = 0;
                clear_totals();
            }
            [[fallthrough]];
        case RS_VIEW:
            inventory_busy = 1;
            product_entry_open = 1;
            break;
        case RS_DELETE:
            return inventory_may_delete();
        default:
            break;
    }
    return 1;
}

// The item's stock card goes with every save of the item, and with its
// Delete.
bool save(void* context, int command) {
    const char* card_code = inventory_screen(context).card_code;
    // An item whose card stays stays too.
    if (command == RS_DELETE) return stock_card_delete() == 0;
    if (command == RS_APPEND) return stock_card_create() == 0;
    // The rename must come before card_follows_opening, which looks the card up by the new code.
    // Example: A100 becomes A200. The card is moved to A200 first; in the other order the lookup
    // would find no card, take that as nothing to do and leave the old balance.
    if (std::strncmp(card_code, r.code, sizeof InventoryScreen::card_code) != 0) {
        // An item without a card has none to rename.
        int st = stock_card_rename(card_code, r.code);
        if (st != 0 && st != BS_KEY_NOT_FOUND) return false;
    }
    return card_follows_opening();
}

void after_command(void*, int command) {
    // Append and Update return with inventory_busy and product_entry_open still raised; a View
    // lowers them here, and inventory_master lowers them when it starts and ends.
    if (command == RS_APPEND || command == RS_UPDATE) return;
    if (command == RS_VIEW) {
        inventory_busy = 0;
        product_entry_open = 0;
    }
    show_group_name();
    show_onhand();
}

ViewDesc view = {draw_inventory_screen, before_command, after_command, inventory_check, 0,
                 inventory_fields};

void stock_ledger_key() {
    if (inventory_ledger_hook)
        inventory_ledger_hook();
    else
        beep();
}

// The Insert of a new item and its stock card, as one.
int insert_with_card() {
    int st = run_in_transaction(
        [](void*) {
            uint16_t len = product_len;
            int st = db_call_err(B_INSERT, &product_file);
            // Put back whatever the Insert left in it, because counted_layers works out the number
            // of layers from this length.
            product_len = len;
            return st != 0 ? st : stock_card_create();
        },
        nullptr);
    return st == 0;
}

// The pick list's columns show the record in product_rec.
FieldDesc p_code = {FT_TEXT, 0, 0, 0, 16, 16, nullptr, r.code};
FieldDesc p_description = {FT_TEXT, 0, 0, 0, 40, 40, nullptr, r.description};
FieldDesc p_group = {FT_TEXT, 0, 0, 0, 10, 10, nullptr, r.group};
FieldDesc* p_columns[] = {&p_code, &p_description, &p_group, nullptr};
const char* const p_headings[] = {"Item Code#", "Description", "Group Code"};

}  // namespace

// The array is sized by IF_COUNT: more than IF_COUNT + 1 entries do not compile, while fewer leave
// extra nullptrs at the end unnoticed.
FieldDesc* inventory_fields[IF_COUNT + 1] = {
    &f_code,    &f_description, &f_group,       &f_unit,      &f_cost, &f_price, &f_min_qty,
    &f_max_qty, &f_begin_qty,   &f_begin_value, &f_warehouse, &f_memo, nullptr,
};

PickDesc product_pick = {3, 5, 10, PR_MAX_LEN, p_headings, &product_file, p_columns};

void draw_inventory_screen(void*) {
    explode_frame(IS_COL, IS_ROW, IS_W, IS_H, IS_ATTR, FRAME_DOUBLE,
                  FR_FILL | FR_RULE | FR_TICK_TL | FR_SHADOW);
    put_text(26, 5, IS_ATTR, "Inventory Database File");
    put_text(10, 8, IS_ATTR, "%s:", "Item Code#");
    put_text(9, 9, IS_ATTR, "%s:", "Description");
    put_text(10, 10, IS_ATTR, "%s:", "Group Code");
    put_text(10, 11, IS_ATTR, "Group Name:");
    put_text(10, 12, IS_ATTR, "Unit Count:");
    put_text(11, 13, IS_ATTR, "Cost/Unit:");
    put_text(39, 13, IS_ATTR, "%s:", "Selling Price");
    put_text(8, 14, IS_ATTR, "Minimum QTY.:");
    put_text(40, 14, IS_ATTR, "Maximum QTY.:");
    put_text(6, 15, IS_ATTR, "%s:", "Beginning QTY.");
    put_text(37, 15, IS_ATTR, "%s:", "Beginning Value");
    put_text(9, 16, IS_ATTR, "Onhand QTY.:");
    put_text(40, 16, IS_ATTR, "Onhand Value:");
    put_text(11, 17, IS_ATTR, "%s:", "Warehouse");
    put_text(48, 17, IS_ATTR, "Note:");
}

int show_group_name() {
    // Needs GROUP.MST open and overwrites group_rec. The name is printed whether found or not, so
    // a missing group replaces the previous name with blanks.
    int found = group_lookup(&group_file, r.group);
    put_text_width(22, 11, IS_SHOWN, 40, "%s", group_rec.name);
    return found;
}

int product_has_card() {
    char* key = static_cast<char*>(stock_file.key_buf);
    std::memset(key, 0, sizeof stock_card.code);
    text_copy_n(key, r.code, sizeof stock_card.code - 1);
    stock_file.key_num = 0;
    // stock_card_len belongs to the card last read, so it is lent to this call and put back. The
    // key-only call tests for the card without fetching its record.
    uint16_t keep = stock_card_len;
    stock_card_len = SC_MAX_LEN;
    int found = db_call(B_GET_EQUAL + B_KEY_ONLY, &stock_file) == 0;
    stock_card_len = keep;
    return found;
}

int counted_layers() {
    // Set even without a card, so the global and the result can differ: a length that holds 3
    // layers sets product_layers to 3, yet the result is 0 when the item has no card.
    product_layers = product_layer_count(product_len);
    return product_has_card() ? product_layers : 0;
}

void show_onhand() {
    // Counted once, so quantity and value rest on the same layers. Both use the one text buffer,
    // so the quantity must be drawn before the value is formatted.
    int layers = counted_layers();
    char text[32];
    put_decimal(text, sizeof text, product_onhand_qty(r, layers), 2);
    put_text(22, 16, IS_SHOWN, "%s", format_number(13, 2, "99,999,999.99", text));
    put_decimal(text, sizeof text, product_onhand_value(r, layers), 2);
    put_text(54, 16, IS_SHOWN, "%s", format_number(18, 2, "$99,999,999,999.99", text));
}

int inventory_master() {
    static const LegendItem* const legend[] = {&LG_HELP,   &LG_PICK,   &LG_STAT,
                                               &LG_FIFO,   &LG_LEDGER, &LG_CONFIRM,
                                               &LG_CANCEL, &LG_MEMO,   nullptr};
    static const ScreenHotkey hotkeys[] = {{KEY_F3, inventory_statistics},
                                           {KEY_F4, cost_breakdown},
                                           {KEY_F5, stock_ledger_key},
                                           {0, nullptr}};
    static const ScreenFile files[] = {
        {&group_file, "GROUP.MST"}, {&stock_file, "STKCARD.MST"}, {nullptr, nullptr}};
    static const DataScreen screen = {
        .window = IS_WINDOW,
        .file = &view_file,
        .view = &view,
        .save = save,
        .legend = legend,
        .hotkeys = hotkeys,
        .files = files,
        .memo_link = r.memo,
        .memo_owner_size = PR_MAX_LEN,
        // An item and its stock card are written together.
        .save_in_transaction = 1,
        .grids_browse_only = 1,
        .remember_on_edit = 1,
    };
    inventory_query_lines();
    inventory_busy = 0;
    product_entry_open = 0;
    InventoryScreen state;
    data_screen_run(screen, &state);
    inventory_busy = 0;
    product_entry_open = 0;
    return 0;
}

int product_add_new(const char* code, int open_memo, int open_stock_card) {
    static const AddNewForm form = {
        .window = IS_WINDOW,
        .draw = [] { draw_inventory_screen(nullptr); },
        .fields = inventory_fields,
        .code = &f_code,
        .check = inventory_check,
        .shown =
            [] {
                // A new item: no totals, no layers, no card yet, so nothing
                // on hand.
                clear_totals();
                product_len = PR_FIXED_LEN;
                product_layers = 0;
                show_group_name();
                show_onhand();
            },
        .insert = insert_with_card,
    };
    // Each flag records whether this call opened the file, so one the caller already had open is
    // not closed below. PRODUCT.MST is not opened here and must be open already, as must
    // STKCARD.MST when open_stock_card is 0, since the insert also creates a card. A failed open
    // does not keep the form from running.
    bool memo_open = open_memo && db_call_err(B_OPEN, &memo_file) == 0;
    bool stock_open = open_stock_card && open_data_file(&stock_file, "STKCARD.MST");
    bool group_open = open_data_file(&group_file, "GROUP.MST");
    InventoryScreen state;  // a new item: no card yet
    int added = add_new_form(form, code, &state);
    if (group_open) db_call_err(B_CLOSE, &group_file);
    if (stock_open) db_call_err(B_CLOSE, &stock_file);
    if (memo_open) db_call_err(B_CLOSE, &memo_file);
    return added;
}
