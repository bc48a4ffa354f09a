// The receiving report's checks: the header fields (document number, the
// P/O whose outstanding lines come over, the vendor, the amounts after the
// grid) and the grid's rows (item, amounts and the total).
#include <cstring>

#include "documents/purchase.h"
#include "documents/receive_internal.h"
#include "masters/party.h"
#include "records/layouts/product.h"
#include "records/record_screen.h"
#include "shell/message_box.h"
#include "shell/screen.h"

namespace {

ReceiveHeader& h = receive_rec.h;
ReceiveLine* const lines = receive_rec.lines;

const PartyLookup vendor_lookup = {&vendor_file, &vendor_pick, vendor_add_new};

int refuse(FieldDesc* f, const char* message) {
    if (message) error_box("%s", message);
    prev_value_restore(f);
    return 0;
}

void show(FieldDesc* f) { show_field(f->col, f->row, show_attr, f); }

// The P/O named in the field, read into purchase_rec: F2 picks it, a typed
// number must be on file.
int find_po(FieldDesc* f, int key) {
    purchase_file.key_num = 0;
    if (key == KEY_F2) return pick_list(&po_pick, h.po_no) ? 1 : refuse(f, nullptr);
    char* k = static_cast<char*>(purchase_file.key_buf);
    std::memset(k, 0, KEY_BUF_SIZE);
    copy_field_text(k, sizeof h.po_no, h.po_no);
    purchase_len = PO_MAX_LEN;
    if (db_call(B_GET_EQUAL, &purchase_file) != 0)
        return refuse(f, "No such Purchase Order No. On file");
    return 1;
}

// The R/R takes the vendor of the P/O in purchase_rec: one no longer on file
// is offered to the vendor master's add-new form, as a typed code would be;
// any answer but a saved vendor refuses the P/O No.
int po_vendor_on_file(FieldDesc* f) {
    char code[sizeof purchase_rec.h.vendor_code];
    copy_field_text(code, purchase_rec.h.vendor_code);
    if (doc_read_party(&vendor_file, code) == 0) return 1;
    if (verify_box("INSERT", 0, "New or non-existing code. Add new one?") != 0 ||
        !vendor_add_new(code, 1))
        return refuse(f, nullptr);
    return 1;
}

// The P/O's outstanding lines become the R/R's rows, its rate and shipping
// charge the R/R's, its vendor the R/R's vendor.
void take_po(DocTotals& totals) {
    int n = doc_line_count(purchase_len, PO_FIXED_LEN, PO_LINE_LEN);
    totals.total = 0;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        std::memset(doc_amount[count], 0, sizeof doc_amount[count]);
        if (rr_take_po_line(totals, &lines[count], &purchase_rec.lines[i], count)) ++count;
    }
    std::memset(&lines[count], 0, sizeof(ReceiveLine) * static_cast<size_t>(DOC_MAX_LINES - count));
    doc_clear_rows(count);
    rr_grid.nrows = static_cast<int16_t>(count);
    show_totals(totals, purchase_rec.h.tax_rate);
    copy_field_text(h.po_no, purchase_rec.h.po_no);
    show(rr_fields[RF_PO_NO]);
    std::memcpy(h.tax_rate, purchase_rec.h.tax_rate, DOC_RATE_AND_SHIPPING);
    show_rate_and_shipping(totals, h.tax_rate);
    std::memcpy(h.vendor_code, purchase_rec.h.vendor_code, sizeof h.vendor_code);
    show(rr_fields[RF_VENDOR]);
    doc_read_party(&vendor_file, h.vendor_code);
    rr_show_vendor();
    field_changed = 1;
}

}  // namespace

bool rr_check_field(void* context, int* index, void*, int* key) {
    RrScreen& screen = rr_screen(context);
    if (in_after_grid) {
        if (!field_changed) return true;
        return doc_check_rate_shipping(screen.totals, rr_fields[RF_TAX_RATE + *index], h.tax_rate);
    }
    bool f2_field = *index == RF_VENDOR || *index == RF_PO_NO;
    if (!field_changed && !(*key == KEY_F2 && f2_field)) return true;
    FieldDesc* f = rr_fields[*index];
    switch (*index) {
        case RF_RR_NO:
            if (doc_blank_code(h.rr_no)) return refuse(f, DOC_NUMBER_BLANK);
            if (check_duplicate_key(&receive_file, h.rr_no, 0, RR_MAX_LEN,
                                    "Duplicated document number"))
                return refuse(f, nullptr);
            doc_number_typed(rr_number);
            return true;
        case RF_PO_NO:
            if (!find_po(f, *key) || !po_vendor_on_file(f)) return false;
            take_po(screen.totals);
            *key = KEY_PGDN;  // on to the rows that came over
            return true;
        case RF_VENDOR:
            if (!doc_check_party(f, key, vendor_lookup)) return false;
            rr_show_vendor();
            return true;
        default:
            return true;
    }
}

bool rr_check_row(void* context, void*, int row, int col, int, int* key) {
    DocTotals& totals = rr_screen(context).totals;
    ReceiveLine& line = lines[row];
    FieldDesc* f = rr_grid.columns[col];
    if (*key == KEY_CTRL_Y) {
        totals.total -= text_value(doc_amount[row]);
        show_totals(totals, h.tax_rate);
        return true;
    }
    if (*key == KEY_CTRL_N) return true;
    if (!field_changed && !(*key == KEY_F2 && col == DG_ITEM)) return true;

    if (col == DG_ITEM) {
        // STKCARD.MST is open already: the add-new form opens MEMO.DAT only.
        if (!doc_check_item_code(f, key, 0)) return false;
        if (doc_item_elsewhere(line.item_code, row, rr_grid.nrows, lines, RR_LINE_LEN))
            return refuse(f, "Duplicate item code number");
        doc_row_item_chosen(totals, row, &line, h.tax_rate);
        return true;
    }
    if (!doc_check_row_value(f, line.item_code, 1)) return false;
    if (!doc_set_row_amount(totals, row, compute_line_amount(line.qty, line.price, line.discount)))
        return refuse(f, nullptr);
    show_totals(totals, h.tax_rate);
    return true;
}
