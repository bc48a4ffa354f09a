// The shipment analysis window: the item's due booking lines, oldest booking
// first, with the balance of each and the stock projected to remain.
#include <cstring>

#include "documents/documents.h"
#include "documents/orders.h"
#include "documents/shipment.h"
#include "masters/group.h"
#include "masters/inventory.h"
#include "masters/party.h"
#include "records/data_screen.h"
#include "records/layouts/product.h"
#include "records/record_screen.h"
#include "shell/keyboard.h"
#include "shell/message_box.h"
#include "shell/screen.h"

// Lists the due orders for the item in product_rec and runs its on-hand stock down from one order
// to the next. The menu command and the F4 window both work through shipment_after, which sets
// shipment_onhand before fill_rows walks ORDER.TRN and fill_row subtracts each balance. The rows
// sit in static arrays that the grid columns point into, so a new analysis replaces the last.
// build_lines must run before the grid is drawn or shipment_fields is used. The item fields are
// the inventory master's own descriptors, so each entry point that moves them also puts them back.
int shipment_rows = 0;
double shipment_onhand = 0;
char shipment_balance[SH_MAX_ROWS][14];
char shipment_projected[SH_MAX_ROWS][14];
FieldDesc* shipment_fields[4] = {inventory_fields[IF_CODE], inventory_fields[IF_DESCRIPTION],
                                 inventory_fields[IF_GROUP], nullptr};

namespace {

constexpr int SA_ATTR = 0x17;   // white on blue
constexpr int SA_SHOWN = 0x1F;  // bright white on blue
constexpr int SA_COL = 3, SA_ROW = 2, SA_W = 73, SA_H = 19;
constexpr int SA_MOVE = 3;  // the item fields stand three rows higher here

// Index i is the same row here, in row_customer and row_name, and in shipment_balance and
// shipment_projected; fill_row writes all five together.
ShipmentRow rows[SH_MAX_ROWS];
char row_customer[SH_MAX_ROWS][13];
char row_name[SH_MAX_ROWS][41];

// Each column points at row 0 of its array. The second value is 1 for the columns stored in
// ShipmentRow and 0 for those kept in arrays of their own.
FieldDesc g_date = {FT_DATE, 1, 0, 0, 8, 8, nullptr, rows[0].date};
FieldDesc g_customer = {FT_TEXT, 0, 0, 0, 12, 12, "!!!!!!!!!!!!", row_customer[0]};
FieldDesc g_name = {FT_TEXT, 0, 0, 0, 40, 40, nullptr, row_name[0]};
FieldDesc g_po_no = {FT_TEXT, 1, 0, 0, 6, 6, "999999", rows[0].po_no};
FieldDesc g_delivery = {FT_DATE, 1, 0, 0, 8, 8, nullptr, rows[0].delivery};
FieldDesc g_price = {FT_NUMBER, 1, 0, 0, 14, 2, "$99,999,999.99", rows[0].price};
FieldDesc g_balance = {FT_NUMBER, 0, 0, 0, 13, 2, "99,999,999.99", shipment_balance[0]};
FieldDesc g_onhand = {FT_NUMBER, 0, 0, 0, 13, 2, "99,999,999.99", shipment_projected[0]};
FieldDesc* g_columns[] = {&g_date,  &g_customer, &g_name,   &g_po_no, &g_delivery,
                          &g_price, &g_balance,  &g_onhand, nullptr};
// A width counts the cell and the bar on its left: " Order Date " is 12 characters, so 13. The
// eight add up to 143, and g_title has one more for the closing bar.
const int16_t g_widths[] = {13, 16, 43, 10, 12, 17, 16, 16};
// The titles as the system has always shown them, "Dellivery" included.
const char g_title[] =
    "\xB3 Order Date \xB3 Customer Code \xB3               Customer Name              "
    "\xB3 P/O No. \xB3 Dellivery \xB3   Order Price  \xB3    Balance    \xB3     Onhand    \xB3";
// Empty until build_lines draws them, though g_header and g_footer already point here.
char g_top[GRID_LINE_MAX], g_rule[GRID_LINE_MAX], g_blank[GRID_LINE_MAX], g_bottom[GRID_LINE_MAX];
const char* g_header[] = {g_top, g_title, g_rule, nullptr};
const char* g_footer[] = {g_bottom, nullptr};
// The 8 must agree with g_widths, g_columns and the count passed to grid_lines in build_lines.
GridDesc grid = {4,        10,       71, 10,          g_header, g_blank,
                 g_footer, g_widths, 8,  SH_MAX_ROWS, 0,        sizeof(ShipmentRow),
                 nullptr,  g_columns};

// Search and Order over the inventory master's keys.
const uint8_t all_on[] = {1, 1, 1, 1};
// These names, all_on and key_fields run in the same order, so a key added to one needs its entry
// in the others.
const char* const key_items[] = {"Item Code#", "Description", "Group Code", "Warehouse", nullptr};
PopupList key_names = {52, 2, 15, 6, key_items, all_on};
FieldDesc* key0[] = {inventory_fields[IF_CODE], nullptr};
FieldDesc* key1[] = {inventory_fields[IF_DESCRIPTION], nullptr};
FieldDesc* key2[] = {inventory_fields[IF_GROUP], inventory_fields[IF_CODE], nullptr};
FieldDesc* key3[] = {inventory_fields[IF_WAREHOUSE], inventory_fields[IF_CODE], nullptr};
FieldDesc** key_fields[] = {key0, key1, key2, key3};
KeyChoice keys = {&key_names, key_fields};

ViewFile view_file = {"PRODUCT.MST", PR_MAX_LEN, &product_file, &keys, &inventory_query};
ViewDesc view = {shipment_draw, shipment_before, shipment_after, nullptr, 0, shipment_fields};
GridLink link = {PR_FIXED_LEN, &grid};

// The first byte of g_top tells whether the lines were drawn, so that part runs once, while the
// field pointers are refreshed on every call. The loop takes entries 0 to 2 of inventory_fields,
// which therefore have to be the code, description and group.
void build_lines() {
    if (g_top[0] == '\0')
        grid_lines(g_widths, 8, nullptr, g_top, nullptr, g_rule, g_blank, g_bottom);
    // The fields' own descriptors may have moved: their addresses are read
    // from the inventory master's list each time.
    for (int i = 0; i < 3; ++i) shipment_fields[i] = inventory_fields[i];
    key0[0] = key2[1] = key3[1] = inventory_fields[IF_CODE];
    key1[0] = inventory_fields[IF_DESCRIPTION];
    key2[0] = inventory_fields[IF_GROUP];
    key3[0] = inventory_fields[IF_WAREHOUSE];
}

// Row i from the booking in order_rec and its line l.
void fill_row(int i, const OrderLine& l, double balance) {
    const OrderHeader& h = order_rec.h;
    ShipmentRow& r = rows[i];
    std::memset(&r, 0, sizeof r);
    copy_field_text(r.date, h.date);
    copy_field_text(r.po_no, h.cust_po_no);
    copy_field_text(r.delivery, h.delivery);
    copy_field_text(r.price, l.price);
    copy_field_text(row_customer[i], h.customer_code);
    // Must precede the copy of the name, which is taken from customer_rec.
    doc_read_party(&customer_file, h.customer_code);
    copy_field_text(row_name[i], customer_rec.name);
    put_value2(shipment_balance[i], balance);
    // The total carries over from row to row and may go below zero: with 100 on hand, balances of
    // 30 and 80 project 70 and then -10.
    shipment_onhand -= balance;
    put_value2(shipment_projected[i], shipment_onhand);
}

// The due bookings in the order of key 6, each with its first line of the item.
void fill_rows() {
    shipment_rows = 0;
    // The key number is put back at the end, but order_rec, order_len and the key buffer keep what
    // the last read left in them.
    int16_t keep_key = order_file.key_num;
    order_file.key_num = OK_DUE_DATE;
    char* key = static_cast<char*>(order_file.key_buf);
    std::memset(key, 0, KEY_BUF_SIZE);
    // A key of 1 followed by zeros sorts before every due order, so the first read lands on the
    // earliest one. The loop stops at the first order whose due_in is not 1.
    key[0] = 1;
    order_len = OR_MAX_LEN;
    int st = db_call(B_GET_GE, &order_file);
    while (st == 0 && order_rec.h.due_in == 1) {
        int n = order_line_count(order_len);
        for (int i = 0; i < n; ++i) {
            const OrderLine& l = order_rec.lines[i];
            if (std::strncmp(l.item_code, product_rec.code, sizeof l.item_code) != 0) continue;
            // An order for 10 with 4 shipped leaves 6 and gets a row; one shipped in full gets
            // none. Either way the scan goes on to the next order.
            double balance = text_value(l.qty) - text_value(l.shipped);
            if (balance > 0) fill_row(shipment_rows++, l, balance);
            break;
        }
        // Checked after each order, which adds at most one row, so fill_row is never given an
        // index past 19.
        if (shipment_rows == SH_MAX_ROWS) break;
        // The read replaces order_len with the record's own length, from which the lines are
        // counted, so the full room is set again before each call.
        order_len = OR_MAX_LEN;
        st = db_call(B_GET_NEXT, &order_file);
    }
    order_file.key_num = keep_key;
    grid.nrows = static_cast<int16_t>(shipment_rows);
}

}  // namespace

// The move is relative, so a call with editable 0 must be matched by one with editable 1: row 8
// goes to 5 and back to 8. Two moves up in a row would leave the inventory form displaced.
void shipment_item_fields(int move, int editable) {
    for (int i = 0; i < 3; ++i) {
        FieldDesc* f = shipment_fields[i];
        f->editable = static_cast<int16_t>(editable);
        if (move) f->row = static_cast<int16_t>(f->row + (editable ? SA_MOVE : -SA_MOVE));
    }
}

void shipment_draw(void*) {
    build_lines();
    explode_frame(SA_COL, SA_ROW, SA_W, SA_H, SA_ATTR, FRAME_DOUBLE,
                  FR_FILL | FR_RULE | FR_TICK_TL | FR_SHADOW);
    put_text(31, 3, SA_ATTR, "Shipment Analysis");
    put_text(10, 5, SA_ATTR, "%s:", "Item Code#");
    put_text(9, 6, SA_ATTR, "%s:", "Description");
    put_text(10, 7, SA_ATTR, "%s:", "Group Code");
    put_text(10, 8, SA_ATTR, "%s:", "Group Name");
    put_text(14, 9, SA_ATTR, "Onhand:");
}

// Opens the item fields for typing while a search runs; shipment_after closes them again. No
// command is refused here.
bool shipment_before(void*, int command) {
    if (command == RS_SEARCH) shipment_item_fields(0, 1);
    return 1;
}

void shipment_after(void*, int command) {
    if (command == RS_SEARCH) shipment_item_fields(0, 0);
    group_lookup(&group_file, product_rec.group);
    put_text_width(22, 8, SA_SHOWN, 40, "%s", group_rec.name);

    // Has to be set before fill_rows, which subtracts from it. The layer count comes from
    // product_len, so that length and product_rec must be from the same read.
    shipment_onhand = product_onhand_qty(product_rec, product_layer_count(product_len));
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", shipment_onhand);
    put_text_width(22, 9, SA_SHOWN, 30, "%s %s", format_number(13, 2, "99,999,999.99", text),
                   product_rec.unit);
    fill_rows();
}

int shipment_analysis() {
    static const LegendItem* const legend[] = {&LG_HELP, &LG_CANCEL, &LG_CALC, nullptr};
    static const ScreenFile files[] = {{&group_file, "GROUP.MST"},
                                       {&customer_file, "CUSTOMER.MST"},
                                       {&order_file, "ORDER.TRN"},
                                       {nullptr, nullptr}};
    static const int disabled[] = {RS_APPEND, RS_DELETE, RS_VIEW, -1};
    static const DataScreen screen = {
        .window = {SA_COL, SA_ROW, SA_W, SA_H},
        .file = &view_file,
        .view = &view,
        .grid = &link,
        .legend = legend,
        .hotkeys = nullptr,
        .files = files,
        .memo_link = nullptr,
        .memo_owner_size = 0,
        .clear_on_append = 0,
        .disabled_commands = disabled,
        // The cursor may still leave the grid for the command bar.
        .rows_read_only = 1,
    };
    build_lines();
    // Needs the pointers build_lines has just refreshed. The fields stay moved for the whole run
    // and go back afterwards, because the inventory master shares them.
    shipment_item_fields(1, 0);
    data_screen_run(screen);
    shipment_item_fields(1, 1);
    return 0;
}

void shipment_window(const char* code) {
    build_lines();
    // A missing item returns here, before any file is opened or any part of the screen saved.
    if (doc_read_item(code) != 0) {
        error_box("Can not find matching item code#");
        return;
    }
    int group_open = open_data_file(&group_file, "GROUP.MST");
    int cursor = cursor_get();
    // Two columns and one row more than the frame, to take in its shadow; the restore below must
    // use the same size.
    SavedRect saved = save_rect(SA_COL, SA_ROW, SA_W + 2, SA_H + 1);
    shipment_draw(nullptr);
    // The fields are moved just for show_fields and put back at once, so nothing later in the
    // window depends on their position.
    shipment_item_fields(1, 0);
    show_fields(shipment_fields);
    shipment_item_fields(1, 1);
    // Any command but RS_SEARCH would do, as that one alone changes the editable flags. This fills
    // the rows, so it comes before grid_draw.
    shipment_after(nullptr, RS_NEXT);
    grid_draw(&grid);
    if (shipment_rows == 0) error_box("No booking from customer on this item");

    if (shipment_rows == 0) {
        // Nothing to browse: the grid would start a blank row of its own.
        while (get_key() != KEY_ESC) beep();
    } else {
        grid_browse(&grid, grid_attr, GB_UNTIL_ESC);
    }

    restore_rect(SA_COL, SA_ROW, SA_W + 2, SA_H + 1, saved);
    free_rect(saved);
    cursor_restore(cursor);
    if (group_open) db_call_err(B_CLOSE, &group_file);
}
