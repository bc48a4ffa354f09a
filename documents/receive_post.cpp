// A receiving report in stock and in its P/O: the layer check that guards a
// change, the lines posted and reversed, the received quantities.
#include <cstring>

#include "documents/doc_posting.h"
#include "documents/purchase.h"
#include "documents/receive.h"
#include "records/layouts/product.h"
#include "shell/message_box.h"
#include "stock/stock.h"

namespace {

// Adds sign x the quantities of rr's lines i (those with only[i] set, when
// only is given) to the received quantities of its P/O.
int change_po(const ReceiveRecord* rr, int lines, double sign, const bool* only) {
    char* key = static_cast<char*>(purchase_file.key_buf);
    std::memset(key, 0, KEY_BUF_SIZE);
    copy_field_text(key, sizeof rr->h.po_no, rr->h.po_no);
    int keep = purchase_file.key_num;
    purchase_file.key_num = 0;
    purchase_len = PO_MAX_LEN;
    int st = db_call(B_GET_EQUAL, &purchase_file);
    purchase_file.key_num = static_cast<int16_t>(keep);
    if (st != 0) return 0;  // received against no P/O on file
    uint16_t len = purchase_len;
    int n = doc_line_count(len, PO_FIXED_LEN, PO_LINE_LEN);
    for (int i = 0; i < lines; ++i) {
        const ReceiveLine& r = rr->lines[i];
        if (only && !only[i]) continue;
        for (int k = 0; k < n; ++k) {
            PurchaseLine& p = purchase_rec.lines[k];
            if (std::strncmp(p.item_code, r.item_code, sizeof p.item_code) != 0) continue;
            doc_put_amount(p.received, sizeof p.received,
                           text_value(p.received) + sign * text_value(r.qty));
            break;
        }
    }
    purchase_len = len;
    return db_call_err(B_UPDATE, &purchase_file);
}

}  // namespace

bool rr_layer_intact(const char* item_code, const char* rr_no, const char* qty) {
    int st = doc_read_item(item_code);
    // An item gone from the inventory master has nothing left to take back:
    // its line is skipped when the report is reversed.
    if (st == BS_KEY_NOT_FOUND) return 1;
    if (st != 0) {
        error_box("BTRIEVE error on status %d.", st);
        return 0;
    }
    {
        for (int i = product_layers - 1; i >= 0; --i) {
            const CostLayer& l = product_rec.layers[i];
            if (std::strncmp(l.document, rr_no, sizeof l.document) != 0) continue;
            if (text_value(l.quantity) >= text_value(qty)) return 1;
            break;
        }
    }
    error_box("Can not change an already posted document");
    return 0;
}

bool rr_take_po_line(DocTotals& totals, ReceiveLine* line, const PurchaseLine* po, int row) {
    double outstanding = text_value(po->qty) - text_value(po->received);
    if (outstanding <= 0) return false;
    doc_read_item(po->item_code);
    copy_field_text(doc_description[row], product_rec.description);
    copy_field_text(doc_unit[row], product_rec.unit);
    std::memcpy(line, po, sizeof *line);
    std::memset(line->qty, 0, sizeof line->qty);
    doc_put_amount(line->qty, sizeof line->qty, outstanding);
    totals.total += compute_line_amount(line->qty, line->price, line->discount);
    doc_put_amount(doc_amount[row], sizeof doc_amount[row], line_amount);
    return true;
}

int rr_add_to_po(const bool* only) {
    return change_po(&receive_rec, doc_line_count(receive_len, RR_FIXED_LEN, RR_LINE_LEN), 1, only);
}

int rr_remove_from_po(const ReceiveRecord* rr, int lines, const bool* only) {
    return change_po(rr, lines, -1, only);
}

int rr_post(const ReceiveRecord* rr, int lines, uint8_t op, const bool* only) {
    PostingLine post[DOC_MAX_LINES];
    char unit_cost[DOC_MAX_LINES][16];
    int count = 0;
    for (int i = 0; i < lines && i < DOC_MAX_LINES; ++i) {
        const ReceiveLine& l = rr->lines[i];
        double qty = text_value(l.qty);
        if (qty <= 0 || (only && !only[i])) continue;
        int st = doc_line_item(l.item_code, i + 1, op);
        if (st == DL_SKIP) continue;
        if (st != 0) return st;
        double amount = compute_line_amount(l.qty, l.price, l.discount);
        PostingLine& p = post[count++];
        p.op = op;
        p.kind = MV_PURCHASE;
        p.direction = SC_IN;
        p.item_code = l.item_code;
        p.date = rr->h.date;
        p.document = rr->h.rr_no;
        p.quantity = l.qty;
        // A receipt's lot is costed per unit of its amount; a reversal takes
        // the line's price (the lot it comes off keeps its own cost).
        // Rounded half up to four places, as the delivery order's cost.
        put_decimal(unit_cost[i], sizeof unit_cost[i], amount / qty, 4);
        p.unit_cost = op == PL_POST ? unit_cost[i] : l.price;
        p.amount = amount;
        p.cost = nullptr;
    }
    return count ? post_lines(post, count) : 0;
}
