// The order screen: its fields, grid, keys and query, the record screen
// callbacks that prepare, show and finish a booking, and the menu command.
#include <cstdlib>
#include <cstring>

#include "documents/documents.h"
#include "documents/order_internal.h"
#include "masters/party.h"
#include "records/data_screen.h"
#include "records/layouts/product.h"
#include "records/record_screen.h"
#include "shell/message_box.h"
#include "shell/screen.h"

// Runs the order screen on one shared booking buffer, order_rec, whose length order_len tells how
// many lines it holds. The field, grid, key and query tables point into that buffer, and
// order_entries hands them with the callbacks to data_screen_run. ord_before_command prepares the
// buffer or refuses a command, ord_after_command refreshes what is derived from the booking, and
// store_due_in corrects the due-in flag when a booking is saved. Descriptions, units and balances
// live in display arrays beside the record and are filled again from the lines.
OrderRecord order_rec;
uint16_t order_len;

// Each display text has one byte more than its grid column is wide: 40 + 1 here, 15 + 1 for the
// unit and 13 + 1 for the two quantities.
char ord_description[OR_MAX_LINES][41];
char ord_unit[OR_MAX_LINES][16];
char ord_shipped[OR_MAX_LINES][14];
char ord_balance[OR_MAX_LINES][14];

namespace {

constexpr int OS_ATTR = 0x17;   // white on blue
constexpr int OS_TITLE = 0x1F;  // bright white on blue
constexpr int OS_SHOWN = 0x1E;  // yellow on blue: the customer's details

char order_key[KEY_BUF_SIZE];

OrderHeader& h = order_rec.h;

// The header fields point straight into order_rec, so what is typed changes the record in the
// buffer without a copying step.
FieldDesc f_date = {FT_DATE, 1, 66, 2, 8, 8, nullptr, h.date};
FieldDesc f_customer = {FT_TEXT, 1, 66, 3, 12, 12, "!!!!!!!!!!!!", h.customer_code};
FieldDesc f_po_no = {FT_TEXT, 1, 66, 4, 6, 6, "999999", h.cust_po_no};
FieldDesc f_delivery = {FT_DATE, 1, 66, 5, 8, 8, nullptr, h.delivery};
FieldDesc f_note = {FT_MEMO, 1, 66, 6, 4, 4, nullptr, h.note};
// Not editable, because the flag is computed from the lines; only a search opens it for typing.
FieldDesc f_due_in = {FT_LOGICAL, 0, 13, 6, 1, 1, nullptr, &h.due_in};

// ---- The grid --------------------------------------------------------------------

OrderLine& l0 = order_rec.lines[0];
// Item, quantity and price are edited in the record itself; the other columns show the display
// arrays and cannot be typed in.
FieldDesc g_item = {FT_TEXT, 1, 0, 0, 16, 16, "!!!!!!!!!!!!!!!!", l0.item_code};
FieldDesc g_description = {FT_TEXT, 0, 0, 0, 40, 40, nullptr, ord_description[0]};
FieldDesc g_qty = {FT_NUMBER, 1, 0, 0, 13, 2, "99,999,999.99", l0.qty};
FieldDesc g_unit = {FT_TEXT, 0, 0, 0, 15, 15, nullptr, ord_unit[0]};
FieldDesc g_price = {FT_NUMBER, 1, 0, 0, 14, 2, "$99,999,999.99", l0.price};
FieldDesc g_shipped = {FT_NUMBER, 0, 0, 0, 13, 2, "99,999,999.99", ord_shipped[0]};
FieldDesc g_balance = {FT_NUMBER, 0, 0, 0, 13, 2, "99,999,999.99", ord_balance[0]};
FieldDesc* g_columns[] = {&g_item,  &g_description, &g_qty,     &g_unit,
                          &g_price, &g_shipped,     &g_balance, nullptr};
// Each width is the wider of field and title plus 3: the item code gives 16 + 3 = 19. In the query
// list below, the title "P/O No." with 7 characters outweighs its field of 6 and gives 10.
const int16_t g_widths[] = {19, 43, 16, 18, 17, 16, 16};
const char* const g_titles[] = {"Item Code#",  "Description",  "Order QTY.", "Unit",
                                "Order Price", "Shipped QTY.", "Balance"};
// Empty until build_lines fills them; the header and footer tables below only point to these
// buffers.
char g_top[GRID_LINE_MAX], g_title[GRID_LINE_MAX], g_rule[GRID_LINE_MAX], g_blank[GRID_LINE_MAX],
    g_bottom[GRID_LINE_MAX];
const char* g_header[] = {g_top, g_title, g_rule, nullptr};
const char* g_footer[] = {g_bottom, nullptr};

// ---- Keys and query ------------------------------------------------------------

const uint8_t all_on[] = {1, 1, 1, 1, 1, 1, 1, 1};
// These names and key_fields go by the same index, which is also the number of the key in the
// order file. A change to one must be made in the other.
const char* const key_items[] = {"Date",
                                 "Customer Code",
                                 "P/O No.",
                                 "Due In",
                                 "Cust-Code & Date",
                                 "Cust-Code & P/O No.",
                                 "Due In & Date",
                                 "Due In & Cust-Code & Date",
                                 nullptr};
PopupList key_names = {44, 2, 29, 10, key_items, all_on};
FieldDesc* key0[] = {&f_date, nullptr};
FieldDesc* key1[] = {&f_customer, nullptr};
FieldDesc* key2[] = {&f_po_no, nullptr};
FieldDesc* key3[] = {&f_due_in, nullptr};
FieldDesc* key4[] = {&f_customer, &f_date, nullptr};
FieldDesc* key5[] = {&f_customer, &f_po_no, nullptr};
FieldDesc* key6[] = {&f_due_in, &f_date, nullptr};
// The same order of parts that ship_open_bookings lays out by hand in the key buffer.
FieldDesc* key7[] = {&f_due_in, &f_customer, &f_date, nullptr};
FieldDesc** key_fields[] = {key0, key1, key2, key3, key4, key5, key6, key7};
KeyChoice keys = {&key_names, key_fields};

const char* const query_items[] = {"Date",     "Customer Code", "Customer Name", "P/O No.",
                                   "Delivery", "Due In",        nullptr};
PopupList query_names = {40, 2, 15, 8, query_items, all_on};
FieldDesc q_date = {FT_DATE, 0, 0, 0, 8, 8, nullptr, h.date};
FieldDesc q_customer = {FT_TEXT, 0, 0, 0, 12, 12, "!!!!!!!!!!!!", h.customer_code};
// No data pointer, as the name is not part of a booking; ord_list_column supplies it.
FieldDesc q_name = {FT_TEXT, 0, 0, 0, 40, 40, nullptr, nullptr};
FieldDesc q_po_no = {FT_TEXT, 0, 0, 0, 6, 6, "999999", h.cust_po_no};
FieldDesc q_delivery = {FT_DATE, 0, 0, 0, 8, 8, nullptr, h.delivery};
FieldDesc q_due_in = {FT_LOGICAL, 0, 0, 0, 1, 1, nullptr, &h.due_in};
FieldDesc* q_columns[] = {&q_date, &q_customer, &q_name, &q_po_no, &q_delivery, &q_due_in, nullptr};
const int16_t q_widths[] = {11, 16, 43, 10, 11, 9};
char q_top[GRID_LINE_MAX], q_title[GRID_LINE_MAX], q_rule[GRID_LINE_MAX], q_blank[GRID_LINE_MAX],
    q_bottom[GRID_LINE_MAX];
const char* q_header[] = {q_top, q_title, q_rule, nullptr};
const char* q_footer[] = {q_bottom, nullptr};
// The row size adds up the columns as text with one extra byte each, 9 + 13 + 41 + 7 + 9, and 1
// for the flag, which makes 80.
GridDesc q_grid = {3,        5,        72, 15, q_header, q_blank,
                   q_footer, q_widths, 6,  0,  0,        9 + 13 + 41 + 7 + 9 + 1,
                   nullptr,  q_columns};
QueryDesc query = {&query_names, &q_grid, ord_list_column};

ViewFile view_file = {"ORDER.TRN", OR_MAX_LEN, &order_file, &keys, &query};
ViewDesc view = {ord_draw_screen, ord_before_command, ord_after_command, ord_check_field, 0,
                 order_fields};
// The grid's lines begin in the record right behind the header.
GridLink grid_link = {OR_HEADER_LEN, &order_grid};

void build_lines() {
    // The first byte of g_top serves as the mark that the lines are built, so repeated calls cost
    // nothing.
    if (g_top[0] != '\0') return;
    grid_lines(g_widths, 7, g_titles, g_top, g_title, g_rule, g_blank, g_bottom);
    grid_lines(q_widths, 6, query_items, q_top, q_title, q_rule, q_blank, q_bottom);
}

// Lines n..19 of the buffer zero-filled: nothing of another booking shows
// through when rows are added.
void clear_unused_lines(int n) {
    // A full booking leaves nothing to clear; with 3 lines in use, the other 17 are zeroed.
    if (n < OR_MAX_LINES)
        std::memset(&order_rec.lines[n], 0, sizeof(OrderLine) * size_t(OR_MAX_LINES - n));
}

// The save step of a booking: the due-in flag follows the lines just stored.
bool store_due_in(void*, int command) {
    // After a delete there is no booking left whose flag could be written.
    if (command == RS_DELETE) return true;
    uint8_t due = static_cast<uint8_t>(order_due(order_rec, order_line_count(order_len)));
    // The second write happens only when the flag really changes, for example when a raised
    // quantity makes a completed booking due again.
    if (due == h.due_in) return true;
    h.due_in = due;
    // The call works on order_len through order_file, so the length is kept and put back.
    uint16_t len = order_len;
    int st = db_call_err(B_UPDATE, &order_file);
    order_len = len;
    return st == 0;
}

}  // namespace

DbFile order_file = make_db_file(&order_rec, &order_len, order_key);

// Stands in the order of the OF_ indices, since ord_check_field picks a field by them; a null ends
// the list.
FieldDesc* order_fields[OF_COUNT + 1] = {&f_date, &f_customer, &f_po_no, &f_delivery,
                                         &f_note, &f_due_in,   nullptr};

GridDesc order_grid = {0,        7, 80,           16, g_header,    g_blank,       g_footer,
                       g_widths, 7, OR_MAX_LINES, 0,  OR_LINE_LEN, ord_check_row, g_columns};

// One line ordered beyond what was shipped is enough: 10 ordered and 4 shipped gives 1. Lines
// shipped in full or over do not count, and a booking without lines gives 0.
int order_due(const OrderRecord& r, int n) {
    for (int i = 0; i < n; ++i)
        if (text_value(r.lines[i].qty) > text_value(r.lines[i].shipped)) return 1;
    return 0;
}

void ord_draw_screen(void*) {
    build_lines();
    fill_rect(0, 1, 80, 22, OS_ATTR);
    put_text(33, 1, OS_TITLE, "ORDER ENTRIES");
    put_text(3, 2, OS_ATTR, "Customer:");
    put_text(3, 3, OS_ATTR, "Tel. No.:");
    put_text(4, 4, OS_ATTR, "Contact:");
    // The gap before "days" takes the three digits that ord_show_customer prints from column 13.
    put_text(5, 5, OS_ATTR, "Credit:     days");
    put_text(60, 2, OS_ATTR, "%s:", "Date");
    put_text(51, 3, OS_ATTR, "%s:", "Customer Code");
    put_text(57, 4, OS_ATTR, "%s:", "P/O No.");
    put_text(56, 5, OS_ATTR, "%s:", "Delivery");
    put_text(5, 6, OS_ATTR, "%s:", "Due In");
    put_text(60, 6, OS_ATTR, "Note:");
}

void ord_show_customer() {
    put_text_width(13, 2, OS_SHOWN, 40, "%s", customer_rec.name);
    put_text_width(13, 3, OS_SHOWN, 30, "%s", customer_rec.telephone);
    put_text_width(13, 4, OS_SHOWN, 30, "%s", customer_rec.contact);
    put_text(13, 5, OS_SHOWN, "%3d", std::atoi(customer_rec.credit));
}

void ord_fill_row(int i) {
    const OrderLine& line = order_rec.lines[i];
    // The item has to be read first, because description and unit are copied out of product_rec.
    doc_read_item(line.item_code);
    copy_field_text(ord_description[i], product_rec.description);
    copy_field_text(ord_unit[i], product_rec.unit);
    copy_field_text(ord_shipped[i], line.shipped);
    // Ordered 10.00 with 4.00 shipped shows a balance of 6.00.
    put_value2(ord_balance[i], text_value(line.qty) - text_value(line.shipped));
}

bool ord_before_command(void*, int command) {
    switch (command) {
        case RS_APPEND:
            remember_position(&order_file);
            clear_fields(order_fields);
            // Set after the fields are cleared, or it would be lost. A new booking starts as due
            // until store_due_in checks it against its lines.
            h.due_in = 1;
            // A length of just the header means no lines, so the step shared with update below
            // clears all of them.
            order_len = OR_HEADER_LEN;
            order_grid.nrows = 0;
            [[fallthrough]];
        case RS_UPDATE:
            clear_unused_lines(order_line_count(order_len));
            return 1;
        case RS_SEARCH:
            // The user may search by the flag; ord_after_command locks the field again.
            f_due_in.editable = 1;
            return 1;
        case RS_DELETE:
            // Entries recorded for a D/O refer to a booking by its position, so one with shipped
            // goods has to stay. Any shipped quantity other than 0 refuses the command.
            for (int i = 0; i < order_line_count(order_len); ++i)
                if (text_value(order_rec.lines[i].shipped) != 0) {
                    error_box("Already shipped as booking");
                    return 0;
                }
            return 1;
        default:
            return 1;
    }
}

void ord_after_command(void* context, int command) {
    // On append and update the rows are being edited, and the row checks keep the display arrays
    // in step.
    if (command == RS_APPEND || command == RS_UPDATE) return;
    if (command == RS_SEARCH) f_due_in.editable = 0;
    // The context must be an OrderScreen, as both order_entries and show_booking pass it.
    if (static_cast<const OrderScreen*>(context)->customer_shown) {
        doc_read_party(&customer_file, h.customer_code);
        ord_show_customer();
    }
    int n = order_line_count(order_len);
    for (int i = 0; i < n; ++i) ord_fill_row(i);
}

void ord_list_column(int column, char* out) {
    // The other columns come directly from the booking through their data pointers. For this one,
    // out needs room for the whole name field.
    if (column != 2) return;
    doc_read_party(&customer_file, h.customer_code);
    std::memcpy(out, customer_rec.name, sizeof customer_rec.name);
}

int order_entries() {
    static const LegendItem* const legend[] = {&LG_HELP,   &LG_PICK, &LG_CONFIRM,
                                               &LG_CANCEL, &LG_MEMO, nullptr};
    // The item and customer files are listed because the row and header callbacks look up
    // descriptions and names in them.
    static const ScreenFile files[] = {
        {&product_file, "PRODUCT.MST"}, {&customer_file, "CUSTOMER.MST"}, {nullptr, nullptr}};
    static const DataScreen screen = {
        .window = {0, 1, 78, 22},
        .file = &view_file,
        .view = &view,
        .grid = &grid_link,
        .save = store_due_in,
        .legend = legend,
        .hotkeys = nullptr,
        .files = files,
        .memo_link = h.note,
        .memo_owner_size = OR_MAX_LEN,
        // A booking and the due-in flag that follows its lines are written as one.
        .save_in_transaction = 1,
        .clear_on_append = 0,
    };
    build_lines();
    // Lives on the stack for the whole run, with the customer block shown by default.
    OrderScreen state;
    data_screen_run(screen, &state);
    return 0;
}
