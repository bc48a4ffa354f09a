// The receiving-report screen: its fields and grid, the record screen
// callbacks that post and reverse, and the menu command.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "documents/doc_posting.h"
#include "documents/purchase.h"
#include "documents/receive_internal.h"
#include "documents/returns_internal.h"
#include "masters/party.h"
#include "records/catalogue.h"
#include "records/company.h"
#include "records/data_screen.h"
#include "records/layouts/product.h"
#include "records/record_screen.h"
#include "shell/message_box.h"
#include "shell/screen.h"
#include "stock/stock.h"

ReceiveRecord receive_rec;
uint16_t receive_len;
DocNumber rr_number = {
    &receive_file, receive_rec.h.rr_no, sizeof receive_rec.h.rr_no, "R/R No.", false, false};

namespace {

constexpr int RR_ATTR = 0x17;   // white on blue
constexpr int RR_TITLE = 0x1F;  // bright white on blue

char receive_key[KEY_BUF_SIZE];

ReceiveHeader& h = receive_rec.h;
ReceiveLine* const lines = receive_rec.lines;

FieldDesc f_rr_no = {FT_TEXT, 1, 65, 2, 6, 6, "999999", h.rr_no};
FieldDesc f_date = {FT_DATE, 1, 65, 3, 8, 8, nullptr, h.date};
FieldDesc f_vendor = {FT_TEXT, 1, 65, 4, 12, 12, "!!!!!!!!!!!!", h.vendor_code};
FieldDesc f_po_no = {FT_TEXT, 1, 65, 5, 6, 6, "999999", h.po_no};
FieldDesc f_tax_rate = {FT_NUMBER, 1, 19, 21, 5, 2, nullptr, h.tax_rate};
FieldDesc f_shipping = {FT_NUMBER, 1, 50, 21, 14, 2, "$99,999,999.99", h.shipping};

FieldDesc g_item = {FT_TEXT, 1, 0, 0, 16, 16, "!!!!!!!!!!!!!!!!", lines[0].item_code};
FieldDesc g_description = {FT_TEXT, 0, 0, 0, 40, 40, nullptr, doc_description};
FieldDesc g_qty = {FT_NUMBER, 1, 0, 0, 13, 2, "99,999,999.99", lines[0].qty};
FieldDesc g_unit = {FT_TEXT, 0, 0, 0, 15, 15, nullptr, doc_unit};
FieldDesc g_price = {FT_NUMBER, 1, 0, 0, 14, 2, "$99,999,999.99", lines[0].price};
FieldDesc g_discount = {FT_TEXT, 1, 0, 0, 11, 11, nullptr, lines[0].discount};
FieldDesc g_amount = {FT_NUMBER, 0, 0, 0, 18, 2, "$99,999,999,999.99", doc_amount};
FieldDesc* g_columns[] = {&g_item,  &g_description, &g_qty,    &g_unit,
                          &g_price, &g_discount,    &g_amount, nullptr};

const uint8_t all_on[] = {1, 1, 1, 1};
const char* const key_items[] = {"R/R No.", "Date", "Vendor Code", "P/O No.", nullptr};
PopupList key_names = {50, 2, 15, 6, key_items, all_on};
FieldDesc* key0[] = {&f_rr_no, nullptr};
FieldDesc* key1[] = {&f_date, nullptr};
FieldDesc* key2[] = {&f_vendor, nullptr};
FieldDesc* key3[] = {&f_po_no, nullptr};
FieldDesc** key_fields[] = {key0, key1, key2, key3};
KeyChoice keys = {&key_names, key_fields};

ViewFile view_file = {"RECEIVE.TRN", RR_MAX_LEN, &receive_file, &keys, nullptr};

int rr_lines() { return doc_line_count(receive_len, RR_FIXED_LEN, RR_LINE_LEN); }

void prepare_lines() {
    int n = rr_lines();
    std::memset(&lines[n], 0, sizeof(ReceiveLine) * static_cast<size_t>(DOC_MAX_LINES - n));
    rr_grid.nrows = static_cast<int16_t>(n);
}

void draw_screen(void*) {
    fill_rect(0, 1, 80, 22, RR_ATTR);
    put_text(32, 1, RR_TITLE, "RECEIVING REPORT");
    put_text(3, 2, RR_ATTR, "Vendor:");
    put_text(56, 2, RR_ATTR, "%s:", "R/R No.");
    put_text(59, 3, RR_ATTR, "%s:", "Date");
    put_text(52, 4, RR_ATTR, "%s:", "Vendor Code");
    put_text(56, 5, RR_ATTR, "%s:", "P/O No.");
}

// The R/R on screen is still on file: another user may have deleted it
// (and with it its layers) meanwhile.
int still_on_file() {
    if (!doc_record_gone(&receive_file)) return 1;
    error_box("This document was deleted by another user.");
    return 0;
}

// Every line of the R/R on screen still finds its goods in its layer.
bool layers_intact() {
    int n = rr_lines();
    for (int i = 0; i < n; ++i)
        if (!rr_layer_intact(lines[i].item_code, h.rr_no, lines[i].qty)) return false;
    return true;
}

bool before_command(void* context, int command) {
    RrScreen& screen = rr_screen(context);
    switch (command) {
        case RS_APPEND: {
            long number = doc_next_number(&receive_file, RR_MAX_LEN);
            FieldDesc* header[] = {&f_rr_no,    &f_date,     &f_vendor, &f_po_no,
                                   &f_tax_rate, &f_shipping, nullptr};
            clear_fields(header);
            std::snprintf(h.rr_no, sizeof h.rr_no, "%06ld", number);
            copy_field_text(h.tax_rate, company.tax_rate);
            doc_number_proposed(rr_number);
            receive_len = RR_FIXED_LEN;
            screen.before_lines = 0;
            prepare_lines();
            return 1;
        }
        case RS_UPDATE:
            if (!still_on_file() || !layers_intact()) return 0;
            remember_position(&receive_file);
            std::memcpy(&screen.before, &receive_rec, sizeof screen.before);
            screen.before_lines = rr_lines();
            prepare_lines();
            return 1;
        default:
            return 1;
    }
}

// 1 when a posted line of the R/R image has lost its stock card entry to
// End of period.
int closed(const ReceiveRecord& rr, int n) {
    for (int i = 0; i < n; ++i)
        if (text_value(rr.lines[i].qty) > 0 &&
            doc_line_closed(rr.lines[i].item_code, rr.h.rr_no, SC_IN))
            return 1;
    return 0;
}

int same_line(const ReceiveLine& a, const ReceiveLine& b) {
    return doc_same_text(a.item_code, b.item_code, sizeof a.item_code) &&
           doc_same_value(a.qty, b.qty) && doc_same_value(a.price, b.price) &&
           doc_same_text(a.discount, b.discount, sizeof a.discount);
}

// After the Insert or Update, inside its transaction: the lines of the old
// image that changed come off (their layers checked again here, where
// nothing can change them), the new ones go on. A line whose row, item,
// quantity, price and discount stay keeps its layer, its card entry and its
// place in both, while the R/R's number, date and vendor stay too; and its
// received quantity while the P/O No. stays.
bool post_saved(const RrScreen& screen, int command) {
    const ReceiveRecord& rr_before = screen.before;
    int n = rr_lines();
    bool update = command == RS_UPDATE;
    int on = update ? screen.before_lines : 0;
    const ReceiveHeader& was = rr_before.h;
    bool header = update && doc_same_text(was.rr_no, h.rr_no, sizeof h.rr_no) &&
                  doc_same_text(was.date, h.date, sizeof h.date) &&
                  doc_same_text(was.vendor_code, h.vendor_code, sizeof h.vendor_code);
    bool same_po = update && doc_same_text(was.po_no, h.po_no, sizeof h.po_no);
    bool stock[DOC_MAX_LINES] = {}, po[DOC_MAX_LINES] = {};
    bool posts = false;
    for (int i = 0; i < DOC_MAX_LINES; ++i) {
        bool same = i < n && i < on && same_line(rr_before.lines[i], lines[i]);
        stock[i] = !(header && same);
        po[i] = !(same_po && same);
        if (stock[i] && ((i < on && text_value(rr_before.lines[i].qty) > 0) ||
                         (i < n && text_value(lines[i].qty) > 0)))
            posts = true;
    }
    if (update && posts && closed(rr_before, on)) {
        error_box("%s", DOC_CLOSED_PERIOD);
        return false;
    }
    wait_box_open();
    int st = 0;
    if (update) {
        // Goods sent back against the R/R stay on it: its lines (under the
        // same number) keep at least what was returned.
        bool same = std::strncmp(rr_before.h.rr_no, h.rr_no, sizeof h.rr_no) == 0;
        if (!lines_cover_returns(&vendret_scan, rr_before.h.rr_no, lines, RR_LINE_LEN,
                                 offsetof(ReceiveLine, qty), same ? n : 0))
            st = 1;
        for (int i = 0; i < on && st == 0; ++i) {
            const ReceiveLine& l = rr_before.lines[i];
            if (stock[i] && text_value(l.qty) > 0 &&
                !rr_layer_intact(l.item_code, rr_before.h.rr_no, l.qty))
                st = 1;
        }
        if (st == 0) st = rr_post(&rr_before, on, PL_REVERSE, stock);
        if (st == 0) st = rr_remove_from_po(&rr_before, on, po);
    }
    if (st == 0) st = rr_post(&receive_rec, n, PL_POST, stock);
    if (st == 0) st = rr_add_to_po(po);
    wait_box_close();
    return st == 0;
}

// Before the Delete, inside its transaction: the check and the reversal see
// the files as the Delete leaves them.
bool reverse_for_delete() {
    if (!still_on_file() || !not_held_by_returns(&vendret_scan, h.rr_no)) return false;
    if (closed(receive_rec, rr_lines())) {
        error_box("%s", DOC_CLOSED_PERIOD);
        return false;
    }
    if (!layers_intact()) return false;
    wait_box_open();
    int n = rr_lines();
    int st = rr_post(&receive_rec, n, PL_REVERSE);
    if (st == 0) st = rr_remove_from_po(&receive_rec, n);
    wait_box_close();
    return st == 0;
}

bool save(void* context, int command) {
    return command == RS_DELETE ? reverse_for_delete() : post_saved(rr_screen(context), command);
}

void after_command(void* context, int command) {
    if (command == RS_APPEND) doc_number_saved(rr_number, &f_rr_no);
    if (command == RS_APPEND || command == RS_UPDATE) return;  // the saved R/R stays as shown
    doc_read_party(&vendor_file, h.vendor_code);
    rr_show_vendor();
    doc_show_rows(rr_screen(context).totals, lines, RR_LINE_LEN, rr_lines(), h.tax_rate);
}

// Inside the save's transaction: a new R/R takes its number.
bool before_write(void*, int command) {
    return command != RS_APPEND || doc_number_before_insert(rr_number);
}

const char* status_message(void*, int status) { return doc_status_text(&receive_file, status); }

ViewDesc view = {draw_screen, before_command, after_command, rr_check_field, RF_TAX_RATE,
                 rr_fields,   nullptr,        nullptr,       before_write,   status_message};
GridLink grid_link = {RR_FIXED_LEN, &rr_grid};

}  // namespace

DbFile receive_file = make_db_file(&receive_rec, &receive_len, receive_key);

FieldDesc* rr_fields[RF_COUNT + 1] = {&f_rr_no,    &f_date,     &f_vendor, &f_po_no,
                                      &f_tax_rate, &f_shipping, nullptr};
GridDesc rr_grid = {0,
                    6,
                    80,
                    17,
                    doc_grid_header,
                    nullptr,
                    doc_grid_footer,
                    doc_col_widths,
                    DOC_GRID_COLUMNS,
                    DOC_MAX_LINES,
                    0,
                    RR_LINE_LEN,
                    rr_check_row,
                    g_columns};

void rr_show_vendor() { doc_show_party(vendor_rec, 11, 2, 11, 3); }

int receiving_report() {
    static const LegendItem* const legend[] = {&LG_HELP, &LG_PICK,  &LG_CONFIRM, &LG_CANCEL,
                                               &LG_CALC, &LG_PRINT, nullptr};
    static const ScreenHotkey hotkeys[] = {{KEY_ALT_P, doc_print_rr}, {0, nullptr}};
    static const ScreenFile files[] = {
        {&product_file, "PRODUCT.MST"}, {&stock_file, "STKCARD.MST"},
        {&vendor_file, "VENDOR.MST"},   {&purchase_file, "PURCHASE.TRN"},
        {&vendret_scan, VENDRET_NAME},  {nullptr, nullptr}};
    static const int disabled[] = {RS_VIEW, -1};
    static const DataScreen screen = {
        .window = DOC_WINDOW,
        .file = &view_file,
        .view = &view,
        .grid = &grid_link,
        .save = save,
        .legend = legend,
        .hotkeys = hotkeys,
        .files = files,
        // The R/R, its postings and the P/O's received quantities as one.
        .save_in_transaction = 1,
        .clear_on_append = 0,
        .grid_footer_lines = DOC_FOOTER_REDRAWN,
        .disabled_commands = disabled,
    };
    // The returns that may hold an R/R: made now in an older company.
    if (ensure_data_file(FS_VENDRET) != 0) return 0;
    RrScreen state;
    state.totals.grid = &rr_grid;
    doc_screen_run(screen, &state);
    return 0;
}
