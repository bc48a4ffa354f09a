// The return screens' checks: the party, the R/R or D/O returned against
// (F2 lists the party's), the rows (item, quantity within the stock on hand
// and within what the R/R or D/O left to return, the amounts and total).
#include <cstdio>
#include <cstring>

#include "documents/documents.h"
#include "documents/invoice.h"
#include "documents/receive.h"
#include "documents/returns_internal.h"
#include "masters/party.h"
#include "records/layouts/product.h"
#include "records/pick_list.h"
#include "records/record_screen.h"
#include "shell/keyboard.h"
#include "shell/screen.h"

namespace {

// The checks work on return_rec in place through these two names: a typed value is already in the
// record when its check runs, so a refusal has to put the former one back.
ReturnHeader& h = return_rec.h;
ReturnLine* const lines = return_rec.lines;

const ReturnKind& kind() { return *return_screen.kind; }

// Returns 0 so that a check can end with it. A null message restores the field without a box, as
// when a pick list is left without a choice.
int refuse(FieldDesc* f, const char* message) {
    if (message) error_box("%s", message);
    prev_value_restore(f);
    return 0;
}

void show(FieldDesc* f) { show_field(f->col, f->row, show_attr, f); }

int add_customer(const char* code, int) { return customer_add_new(code, 1); }
const PartyLookup vendor_lookup = {&vendor_file, &vendor_pick, vendor_add_new};
const PartyLookup customer_lookup = {&customer_file, &customer_pick, add_customer};

// The pick lists of the party's R/Rs and D/Os, on their party keys.
FieldDesc pr_no = {FT_TEXT, 0, 0, 0, 6, 6, nullptr, receive_rec.h.rr_no};
FieldDesc pr_date = {FT_DATE, 0, 0, 0, 8, 8, nullptr, receive_rec.h.date};
FieldDesc pr_vendor = {FT_TEXT, 0, 0, 0, 12, 12, nullptr, receive_rec.h.vendor_code};
FieldDesc pr_po = {FT_TEXT, 0, 0, 0, 6, 6, nullptr, receive_rec.h.po_no};
// The columns point into receive_rec itself, so a row shows the record that buffer holds. Their
// order must match pr_headings.
FieldDesc* pr_columns[] = {&pr_vendor, &pr_no, &pr_date, &pr_po, nullptr};
const char* const pr_headings[] = {"Vendor Code", "R/R No.", "Date", "P/O No."};
PickDesc rr_pick = {13, 7, 8, RR_MAX_LEN, pr_headings, &receive_file, pr_columns};

FieldDesc pd_no = {FT_TEXT, 0, 0, 0, 6, 6, nullptr, invoice_rec.h.do_no};
FieldDesc pd_date = {FT_DATE, 0, 0, 0, 8, 8, nullptr, invoice_rec.h.date};
FieldDesc pd_customer = {FT_TEXT, 0, 0, 0, 12, 12, nullptr, invoice_rec.h.customer_code};
FieldDesc pd_po = {FT_TEXT, 0, 0, 0, 6, 6, nullptr, invoice_rec.h.cust_po_no};
FieldDesc* pd_columns[] = {&pd_customer, &pd_no, &pd_date, &pd_po, nullptr};
const char* const pd_headings[] = {"Customer Code", "D/O No.", "Date", "P/O No."};
PickDesc do_pick = {13, 7, 8, IV_MAX_LEN, pd_headings, &invoice_file, pd_columns};

// The pointer is into the record buffer of the return's kind, so it means something only after a
// pick or rt_read_ref has filled that buffer, and the next read changes it.
const char* ref_party() {
    return kind().customer ? invoice_rec.h.customer_code : receive_rec.h.vendor_code;
}
const char* ref_number() { return kind().customer ? invoice_rec.h.do_no : receive_rec.h.rr_no; }

// F2: the party's R/Rs or D/Os, from the party's code on; a typed number
// must be on file. The document chosen gives the return its party.
int check_ref(FieldDesc* f, int* key) {
    DbFile* file = kind().customer ? &invoice_file : &receive_file;
    if (*key == KEY_F2) {
        file->key_num = 2;  // the party's code
        int chosen = pick_list(kind().customer ? &do_pick : &rr_pick, h.party_code);
        file->key_num = 0;
        if (!chosen) return refuse(f, nullptr);
        // The pick is relied on to leave the chosen document in its buffer: the number here and
        // the party below are both taken from there, with no further read.
        copy_field_text(h.ref_no, ref_number());
        *key = KEY_ENTER;
        field_changed = 1;
    } else if (h.ref_no[0] == '\0' || doc_blank_code(h.ref_no)) {
        // A return need not name a document. A blank number is cleared to zeros, the party stays
        // as entered, and within_ref then sets no limit.
        std::memset(h.ref_no, 0, sizeof h.ref_no);
        return 1;
    } else if (!rt_read_ref(h.ref_no)) {
        return refuse(f, kind().customer ? "No such D/O No. On file" : "No such R/R No. On file");
    }
    show(f);
    // The document decides the party, replacing one entered earlier.
    std::memcpy(h.party_code, ref_party(), sizeof h.party_code);
    show(rt_fields[RTF_PARTY]);
    rt_show_party();
    return 1;
}

// The limit the R/R or D/O puts on the row's item; 1 when within it.
int within_ref(FieldDesc* f, const ReturnLine& line) {
    if (doc_blank_code(h.ref_no)) return 1;
    double ref_qty = 0;
    const char* price = nullptr;
    const char* cost = nullptr;
    if (!rt_read_ref(h.ref_no) || !rt_ref_line(line.item_code, &ref_qty, &price, &cost)) {
        char message[64];
        std::snprintf(message, sizeof message, "This item is not on %s %s", kind().ref_label,
                      h.ref_no);
        return refuse(f, message);
    }
    // On an Update this return's own saved quantities are left out, since the typed ones replace
    // them. With 10 received and 4 taken by other returns, 6 passes and 6.01 is refused, being
    // above 6.005; the 0.005 absorbs binary rounding in the sums.
    double taken = returned_against(kind().scan, h.ref_no, line.item_code,
                                    return_screen.command == RS_UPDATE ? h.ret_no : nullptr);
    if (text_value(line.qty) > ref_qty - taken + 0.005)
        return refuse(f, kind().customer ? "Quantity greater than delivered less returned"
                                         : "Quantity greater than received less returned");
    return 1;
}

}  // namespace

// Reads the R/R or D/O into its own record buffer, where rt_ref_line and ref_party look for it.
// The length is set to the maximum before the call because Btrieve takes it as the room available
// and returns the record's real length in it. The file's key number is put back afterwards; any
// status but 0 counts as not found.
int rt_read_ref(const char* ref_no) {
    DbFile* file = kind().customer ? &invoice_file : &receive_file;
    char* k = static_cast<char*>(file->key_buf);
    std::memset(k, 0, KEY_BUF_SIZE);
    copy_field_text(k, sizeof h.ref_no, ref_no);
    int keep = file->key_num;
    file->key_num = 0;
    *file->data_len = static_cast<uint16_t>(kind().customer ? IV_MAX_LEN : RR_MAX_LEN);
    int st = db_call(B_GET_EQUAL, file);
    file->key_num = static_cast<int16_t>(keep);
    return st == 0;
}

// Searches the document last read, so rt_read_ref must come first. The first line with the item
// answers; on a D/O, lines that were not posted are passed over. The price and cost point into the
// record buffer and last until the next read. An R/R gives a null cost, and a result of 0 leaves
// all three outputs unset.
int rt_ref_line(const char* item, double* qty, const char** price, const char** cost) {
    if (kind().customer) {
        int n = invoice_line_count(invoice_len);
        for (int i = 0; i < n; ++i) {
            const InvoiceLine& l = invoice_rec.lines[i];
            if (!do_line_posted(l) || std::strncmp(l.item_code, item, sizeof l.item_code) != 0)
                continue;
            *qty = text_value(l.qty);
            *price = l.price;
            *cost = l.unit_cost;
            return 1;
        }
        return 0;
    }
    int n = doc_line_count(receive_len, RR_FIXED_LEN, RR_LINE_LEN);
    for (int i = 0; i < n; ++i) {
        const ReceiveLine& l = receive_rec.lines[i];
        if (std::strncmp(l.item_code, item, sizeof l.item_code) != 0) continue;
        *qty = text_value(l.qty);
        *price = l.price;
        *cost = nullptr;
        return 1;
    }
    return 0;
}

// While a vendor return is being updated, the stock on hand already lacks what its saved image
// took, so those quantities are added back: 3 on hand and 5 on the saved line allow 8.
double rt_available(const char* item) {
    doc_read_item(item);
    double stock = product_onhand_qty(product_rec, product_layers);
    if (return_screen.command == RS_UPDATE && !kind().customer)
        for (int i = 0; i < return_screen.before_lines; ++i) {
            const ReturnLine& old = return_screen.before.lines[i];
            if (std::strncmp(old.item_code, item, sizeof old.item_code) == 0)
                stock += text_value(old.qty);
        }
    return stock;
}

bool rt_check_field(void* context, int* index, void*, int* key) {
    if (in_after_grid) {
        if (!field_changed) return 1;
        // After the grid the index counts from the tax rate, hence the offset.
        return doc_check_rate_shipping(static_cast<ReturnScreen*>(context)->totals,
                                       rt_fields[RTF_TAX_RATE + *index], h.tax_rate);
    }
    bool f2_field = *index == RTF_PARTY || *index == RTF_REF;
    // F2 asks for a list, so it is handled even when nothing was typed.
    if (!field_changed && !(*key == KEY_F2 && f2_field)) return 1;
    FieldDesc* f = rt_fields[*index];
    switch (*index) {
        case RTF_PARTY:
            if (!doc_check_party(f, key, kind().customer ? customer_lookup : vendor_lookup))
                return 0;
            rt_show_party();
            return 1;
        case RTF_REF:
            return check_ref(f, key);
        default:
            return 1;
    }
}

bool rt_check_row(void* context, void*, int row, int col, int, int* key) {
    DocTotals& totals = static_cast<ReturnScreen*>(context)->totals;
    ReturnLine& line = lines[row];
    FieldDesc* f = rt_grid.columns[col];
    if (*key == KEY_CTRL_Y) {
        // The row's amount must leave the total while doc_amount still holds it.
        totals.total -= text_value(doc_amount[row]);
        show_totals(totals, h.tax_rate);
        return 1;
    }
    if (*key == KEY_CTRL_N) return 1;
    if (!field_changed && !(*key == KEY_F2 && col == DG_ITEM)) return 1;

    if (col == DG_ITEM) {
        if (!doc_check_item_code(f, key, 0)) return 0;
        // One line per item also keeps within_ref sound, as it compares a single line with the
        // limit: against 10 received, two lines of 6 would each pass.
        if (doc_item_elsewhere(line.item_code, row, rt_grid.nrows, lines, RT_LINE_LEN))
            return refuse(f, "Duplicate item code number");
        // The R/R's cost or the D/O's price is the credit a unit takes.
        ProductRecord item = product_rec;
        // The cast needs the fields used by doc_row_item_chosen to lie at the same offsets in
        // ReturnLine and ReceiveLine; changing either layout alone breaks it.
        doc_row_item_chosen(totals, row, reinterpret_cast<ReceiveLine*>(&line), h.tax_rate);
        if (kind().customer) copy_field_text(line.price, item.price);
        double ref_qty;
        const char *price, *cost;
        // The document's price replaces the one set above. An item that is not on the document
        // keeps that price here and is refused by within_ref once a quantity is entered.
        if (!doc_blank_code(h.ref_no) && rt_read_ref(h.ref_no) &&
            rt_ref_line(line.item_code, &ref_qty, &price, &cost))
            copy_field_text(line.price, sizeof line.price, price);
        std::memset(line.unit_cost, 0, sizeof line.unit_cost);
        return 1;
    }
    if (!doc_check_row_value(f, line.item_code, 1)) return 0;
    if (col == DG_QTY) {
        double qty = text_value(line.qty);
        // Goods going back to a vendor leave the stock, so they must be on hand; a customer's
        // return has no such limit.
        if (!kind().customer && qty > rt_available(line.item_code) + 0.005)
            return refuse(f, "Quantity greater than onhand amount");
        if (!within_ref(f, line)) return 0;
    }
    if (!doc_set_row_amount(totals, row, compute_line_amount(line.qty, line.price, line.discount)))
        return refuse(f, nullptr);
    show_totals(totals, h.tax_rate);
    return 1;
}
