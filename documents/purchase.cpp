// The purchase-order screen: its fields and grid, the record screen
// callbacks, the browse's computed columns, the P/O pick list and the menu
// command.
#include <cstdio>
#include <cstring>

#include "documents/doc_posting.h"
#include "documents/purchase_internal.h"
#include "masters/party.h"
#include "records/company.h"
#include "records/data_screen.h"
#include "records/layouts/product.h"
#include "records/record_screen.h"
#include "shell/message_box.h"
#include "shell/screen.h"

// Runs the purchase-order screen over one shared buffer, purchase_rec, with purchase_len as its
// used length. The field, grid and pick-list descriptors point straight into it, so what is typed
// lands in the record. purchase_order hands the tables to doc_screen_run, and control comes back
// through view: before_command prepares or refuses a command, the two checks test the edits,
// before_write settles the number and after_command shows the result. The line count is worked out
// from purchase_len, so that must be right before lines are counted.
PurchaseRecord purchase_rec;
uint16_t purchase_len;
// The number of a new P/O goes through fixed steps: before_command proposes it, po_check_field
// reports one typed over it, before_write settles it inside the transaction and after_command
// reports it saved.
DocNumber po_number = {
    &purchase_file, purchase_rec.h.po_no, sizeof purchase_rec.h.po_no, "P/O No.", false, false};

namespace {

constexpr int PS_ATTR = 0x17;   // white on blue
constexpr int PS_TITLE = 0x1F;  // bright white on blue

char purchase_key[KEY_BUF_SIZE];

PurchaseHeader& h = purchase_rec.h;
PurchaseLine* const lines = purchase_rec.lines;

FieldDesc f_po_no = {FT_TEXT, 1, 66, 2, 6, 6, "999999", h.po_no};
FieldDesc f_date = {FT_DATE, 1, 66, 3, 8, 8, nullptr, h.date};
FieldDesc f_vendor = {FT_TEXT, 1, 11, 2, 12, 12, "!!!!!!!!!!!!", h.vendor_code};
FieldDesc f_delivery = {FT_DATE, 1, 66, 4, 8, 8, nullptr, h.delivery};
FieldDesc f_due_date = {FT_DATE, 1, 66, 5, 8, 8, nullptr, h.due_date};
FieldDesc f_pay_terms = {FT_TEXT, 1, 66, 6, 12, 12, nullptr, h.pay_terms};
FieldDesc f_tax_rate = {FT_NUMBER, 1, 19, 21, 5, 2, nullptr, h.tax_rate};
FieldDesc f_shipping = {FT_NUMBER, 1, 50, 21, 14, 2, "$99,999,999.99", h.shipping};

// The grid's cells; positions are the grid's.
FieldDesc g_item = {FT_TEXT, 1, 0, 0, 16, 16, "!!!!!!!!!!!!!!!!", lines[0].item_code};
// Description, unit and amount live in the doc_ arrays, not in the P/O, so they have to be filled
// in again when a record is shown. The other cells point at lines[0]; the row size PO_LINE_LEN in
// po_grid leads to the later rows.
FieldDesc g_description = {FT_TEXT, 0, 0, 0, 40, 40, nullptr, doc_description};
FieldDesc g_qty = {FT_NUMBER, 1, 0, 0, 13, 2, "99,999,999.99", lines[0].qty};
FieldDesc g_unit = {FT_TEXT, 0, 0, 0, 15, 15, nullptr, doc_unit};
FieldDesc g_price = {FT_NUMBER, 1, 0, 0, 14, 2, "$99,999,999.99", lines[0].price};
FieldDesc g_discount = {FT_TEXT, 1, 0, 0, 11, 11, nullptr, lines[0].discount};
FieldDesc g_amount = {FT_NUMBER, 0, 0, 0, 18, 2, "$99,999,999,999.99", doc_amount};
FieldDesc* g_columns[] = {&g_item,  &g_description, &g_qty,    &g_unit,
                          &g_price, &g_discount,    &g_amount, nullptr};

const uint8_t all_on[] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
const char* const key_items[] = {"P/O No.", "Date", "Vendor Code", nullptr};
PopupList key_names = {50, 2, 15, 5, key_items, all_on};
FieldDesc* key0[] = {&f_po_no, nullptr};
FieldDesc* key1[] = {&f_date, nullptr};
FieldDesc* key2[] = {&f_vendor, nullptr};
FieldDesc** key_fields[] = {key0, key1, key2};
KeyChoice keys = {&key_names, key_fields};

// The browse: nine columns, three of them worked out per record.
enum : int { QC_VENDOR_NAME = 3, QC_AMOUNT = 7, QC_DUE_IN = 8, QC_COUNT = 9 };
// The order must agree with the QC_ numbers, query_titles, q_widths and q_columns, since
// po_list_column knows a column by its number alone.
const char* const query_items[] = {"P/O No.",  "Date",     "Vendor Code", "Vendor Name",
                                   "Delivery", "Due Date", "Pay Terms",   "Amount",
                                   "Due In",   nullptr};
const char* const query_titles[] = {"P/O#",        "Date",     "Vendor Code",
                                    "Vendor Name", "Delivery", "Due Date",
                                    "Pay Terms",   "Amount",   "Due In"};
PopupList query_names = {34, 2, 20, 11, query_items, all_on};
FieldDesc q_po_no = {FT_TEXT, 0, 0, 0, 6, 6, "999999", h.po_no};
FieldDesc q_date = {FT_DATE, 0, 0, 0, 8, 8, nullptr, h.date};
FieldDesc q_vendor = {FT_TEXT, 0, 0, 0, 12, 12, "!!!!!!!!!!!!", h.vendor_code};
// No value pointer here, nor for the amount and due-in columns: po_list_column supplies these
// three.
FieldDesc q_vendor_name = {FT_TEXT, 0, 0, 0, 40, 40, nullptr, nullptr};
FieldDesc q_delivery = {FT_DATE, 0, 0, 0, 8, 8, nullptr, h.delivery};
FieldDesc q_due_date = {FT_DATE, 0, 0, 0, 8, 8, nullptr, h.due_date};
FieldDesc q_pay_terms = {FT_TEXT, 0, 0, 0, 12, 12, nullptr, h.pay_terms};
FieldDesc q_amount = {FT_NUMBER, 0, 0, 0, 18, 2, "$99,999,999,999.99", nullptr};
FieldDesc q_due_in = {FT_LOGICAL, 0, 0, 0, 1, 1, nullptr, nullptr};
FieldDesc* q_columns[QC_COUNT + 1] = {&q_po_no,    &q_date,     &q_vendor,    &q_vendor_name,
                                      &q_delivery, &q_due_date, &q_pay_terms, &q_amount,
                                      &q_due_in,   nullptr};
// Each width is the wider of value and title, plus 3: Amount takes 18 + 3 = 21, while the
// one-character Due In takes its title's 6 + 3 = 9.
const int16_t q_widths[QC_COUNT] = {9, 11, 15, 43, 11, 11, 15, 21, 9};
char q_top[GRID_LINE_MAX], q_title[GRID_LINE_MAX], q_rule[GRID_LINE_MAX], q_blank[GRID_LINE_MAX],
    q_bottom[GRID_LINE_MAX];
const char* q_header[] = {q_top, q_title, q_rule, nullptr};
const char* q_footer[] = {q_bottom, nullptr};
// Row size: the stored sizes of the columns, 7 + 9 + 13 + 41 + 9 + 9 + 13 + 19 + 1.
GridDesc q_grid = {3,        5,        72, 15, q_header, q_blank, q_footer,
                   q_widths, QC_COUNT, 0,  0,  121,      nullptr, q_columns};
QueryDesc query = {&query_names, &q_grid, po_list_column};

ViewFile view_file = {"PURCHASE.TRN", PO_MAX_LEN, &purchase_file, &keys, &query};

int po_lines() { return doc_line_count(purchase_len, PO_FIXED_LEN, PO_LINE_LEN); }

// The lines after the record's own are zero-filled, and the grid holds the
// record's lines.
void prepare_lines() {
    int n = po_lines();
    // Clears what a longer record read earlier may have left after the last line. With n equal to
    // DOC_MAX_LINES the size is 0; n must not go above that, because the size is unsigned.
    std::memset(&lines[n], 0, sizeof(PurchaseLine) * static_cast<size_t>(DOC_MAX_LINES - n));
    po_grid.nrows = static_cast<int16_t>(n);
}

void draw_screen(void*) {
    fill_rect(0, 1, 80, 22, PS_ATTR);
    put_text(33, 1, PS_TITLE, "PURCHASE ORDER");
    put_text(3, 2, PS_ATTR, "Vendor:");
    put_text(57, 2, PS_ATTR, "%s:", "P/O No.");
    put_text(60, 3, PS_ATTR, "%s:", "Date");
    put_text(56, 4, PS_ATTR, "%s:", "Delivery");
    put_text(56, 5, PS_ATTR, "%s:", "Due Date");
    put_text(55, 6, PS_ATTR, "%s:", "Pay Terms");
}

bool before_command(void*, int command) {
    switch (command) {
        case RS_APPEND: {
            // Looked up before the header is filled, because purchase_file works on the same
            // buffer. The number is zero-filled to six digits: 42 becomes 000042.
            long number = doc_next_number(&purchase_file, PO_MAX_LEN);
            FieldDesc* header[] = {&f_po_no,     &f_date,     &f_vendor,   &f_delivery, &f_due_date,
                                   &f_pay_terms, &f_tax_rate, &f_shipping, nullptr};
            clear_fields(header);
            std::snprintf(h.po_no, sizeof h.po_no, "%06ld", number);
            copy_field_text(h.tax_rate, company.tax_rate);
            doc_number_proposed(po_number);
            // A new P/O has only its fixed part, so it counts no lines. The length must be set
            // before prepare_lines, which then clears the lines and empties the grid.
            purchase_len = PO_FIXED_LEN;
            prepare_lines();
            return 1;
        }
        case RS_UPDATE:
            remember_position(&purchase_file);
            prepare_lines();
            return 1;
        case RS_DELETE:
            // A single line with received goods is enough to keep the P/O on file; a P/O without
            // lines passes.
            for (int i = 0; i < po_lines(); ++i)
                if (text_value(lines[i].received) != 0) {
                    error_box("This P/O has already received");
                    return 0;
                }
            return 1;
        default:
            return 1;
    }
}

// After an append or update the screen already shows the saved P/O. Other commands may have
// brought in a different record, so its vendor is read first, because po_show_vendor draws from
// vendor_rec, and then the rows and totals are rebuilt.
void after_command(void* context, int command) {
    if (command == RS_APPEND) doc_number_saved(po_number, &f_po_no);
    if (command == RS_APPEND || command == RS_UPDATE) return;
    doc_read_party(&vendor_file, h.vendor_code);
    po_show_vendor();
    doc_show_rows(po_totals(context), lines, PO_LINE_LEN, po_lines(), h.tax_rate);
}

// Inside the save's transaction: a new P/O takes its number.
bool before_write(void*, int command) {
    return command != RS_APPEND || doc_number_before_insert(po_number);
}

const char* status_message(void*, int status) { return doc_status_text(&purchase_file, status); }

// PF_TAX_RATE is the first field after the grid: fields 0 to 5 are edited before it, 6 and 7 after
// it.
ViewDesc view = {draw_screen, before_command, after_command, po_check_field, PF_TAX_RATE,
                 po_fields,   nullptr,        nullptr,       before_write,   status_message};
GridLink grid_link = {PO_FIXED_LEN, &po_grid};

bool due_in_flag = false;  // of the record whose Amount the browse computed last

// The pick list's columns show the record in purchase_rec.
FieldDesc p_po_no = {FT_TEXT, 0, 0, 0, 6, 6, nullptr, h.po_no};
FieldDesc p_date = {FT_DATE, 0, 0, 0, 8, 8, nullptr, h.date};
FieldDesc p_vendor = {FT_TEXT, 0, 0, 0, 12, 12, nullptr, h.vendor_code};
FieldDesc p_delivery = {FT_DATE, 0, 0, 0, 8, 8, nullptr, h.delivery};
FieldDesc p_due_date = {FT_DATE, 0, 0, 0, 8, 8, nullptr, h.due_date};
FieldDesc* p_columns[] = {&p_po_no, &p_date, &p_vendor, &p_delivery, &p_due_date, nullptr};
const char* const p_headings[] = {"P/O No.", "Date", "Vendor Code", "Delivery", "Due Date"};

}  // namespace

DbFile purchase_file = make_db_file(&purchase_rec, &purchase_len, purchase_key);
PickDesc po_pick = {13, 7, 8, PO_MAX_LEN, p_headings, &purchase_file, p_columns};

// Indexed by the PF_ numbers, so this order and the enum must change together.
FieldDesc* po_fields[PF_COUNT + 1] = {&f_po_no,    &f_date,     &f_vendor,
                                      &f_delivery, &f_due_date, &f_pay_terms,
                                      &f_tax_rate, &f_shipping, nullptr};
GridDesc po_grid = {0,
                    7,
                    80,
                    16,
                    doc_grid_header,
                    nullptr,
                    doc_grid_footer,
                    doc_col_widths,
                    DOC_GRID_COLUMNS,
                    DOC_MAX_LINES,
                    0,
                    PO_LINE_LEN,
                    po_check_row,
                    g_columns};

void po_show_vendor() { doc_show_party(vendor_rec, 11, 3, 11, 4); }

// Compares line by line, so a surplus on one line does not make up for a shortage on another:
// ordered 10 and 5, received 12 and 4, gives 1. With n = 0 nothing is due.
int po_due_in(const PurchaseRecord& po, int n) {
    for (int i = 0; i < n; ++i)
        if (text_value(po.lines[i].qty) > text_value(po.lines[i].received)) return 1;
    return 0;
}

void po_list_column(int column, char* out) {
    switch (column) {
        case QC_VENDOR_NAME:
            // This puts the browsed record's vendor into the shared vendor_rec; after_command
            // reads the vendor of the record on screen again.
            doc_read_party(&vendor_file, h.vendor_code);
            std::memcpy(out, vendor_rec.name, sizeof vendor_rec.name);
            break;
        case QC_AMOUNT: {
            int n = po_lines();
            double total = 0;
            for (int i = 0; i < n; ++i)
                total += compute_line_amount(lines[i].qty, lines[i].price, lines[i].discount);
            due_in_flag = po_due_in(purchase_rec, n) != 0;
            // Tax is worked out on the lines only and shipping is added untaxed: lines of 100.00
            // and 50.00 with 15.00 tax and 10.00 shipping give 175.00. The 19 bytes are the
            // column's 18 characters and the terminator.
            doc_put_amount(out, 19, text_value(h.shipping) + total + sales_tax(h.tax_rate, total));
            break;
        }
        // Gives the flag left by QC_AMOUNT, so that column must be worked out first for the same
        // record. The byte is the number 1 or 0, not a digit character.
        case QC_DUE_IN:
            out[0] = due_in_flag ? 1 : 0;
            break;
        default:
            break;
    }
}

int purchase_order() {
    static const LegendItem* const legend[] = {&LG_HELP, &LG_PICK,  &LG_CONFIRM, &LG_CANCEL,
                                               &LG_CALC, &LG_PRINT, nullptr};
    static const ScreenHotkey hotkeys[] = {{KEY_ALT_P, doc_print_po}, {0, nullptr}};
    static const ScreenFile files[] = {
        {&product_file, "PRODUCT.MST"}, {&vendor_file, "VENDOR.MST"}, {nullptr, nullptr}};
    // No save callback is set: a P/O posts nothing, so there is only its own record to write.
    static const DataScreen screen = {
        .window = DOC_WINDOW,
        .file = &view_file,
        .view = &view,
        .grid = &grid_link,
        .legend = legend,
        .hotkeys = hotkeys,
        .files = files,
        // A P/O and its number are taken as one: a failed save leaves it in edit.
        .save_in_transaction = 1,
        .clear_on_append = 0,  // before_command prepares the new P/O
        .grid_footer_lines = DOC_FOOTER_REDRAWN,
    };
    // The browse's frame lines are built on the first run and stay in their static buffers for
    // later ones.
    if (q_top[0] == '\0')
        grid_lines(q_widths, QC_COUNT, query_titles, q_top, q_title, q_rule, q_blank, q_bottom);
    // Lives for one run of the screen. po_totals casts the context pointer back to this type, so
    // what is passed on here must stay a DocTotals.
    DocTotals totals{&po_grid};
    doc_screen_run(screen, &totals);
    return 0;
}
