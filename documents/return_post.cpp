// A saved return in stock: the old image taken back, every line checked
// again inside the save's transaction (the stock on hand, what the R/R or
// D/O left to return), its cost fixed and posted; a deleted one taken back.
#include <cstdio>
#include <cstring>

#include "documents/doc_posting.h"
#include "documents/documents.h"
#include "documents/receive.h"
#include "documents/returns_internal.h"
#include "records/layouts/product.h"
#include "records/record_screen.h"
#include "shell/keyboard.h"
#include "stock/stock.h"

namespace {

const ReturnKind& kind() { return *return_screen.kind; }

int line_posted(const ReturnLine& l) {
    return !doc_blank_code(l.item_code) && text_value(l.qty) > 0;
}

// The posting unit of an image's lines, each posted or reversed.
// With `moves`, only the lines it marks.
int post(const ReturnRecord& r, int n, uint8_t op, const bool* moves = nullptr) {
    PostingLine post[RT_MAX_LINES];
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const ReturnLine& l = r.lines[i];
        if (!line_posted(l) || (moves && !moves[i])) continue;
        PostingLine& p = post[count++];
        p.op = op;
        p.kind = kind().movement;
        p.direction = kind().direction;
        p.item_code = l.item_code;
        p.date = r.h.date;
        p.document = r.h.ret_no;
        p.quantity = l.qty;
        p.unit_cost = l.unit_cost;
        // Back to supplier: the kind's value is the cost of what left; a
        // customer's goods come back at their cost, which is the value.
        p.amount = kind().customer ? cents_of(text_value(l.qty) * text_value(l.unit_cost)) : 0;
        p.cost = l.unit_cost;
    }
    return count ? post_lines(post, count) : 0;
}

// The cost a line's goods move at, read inside the save: what leaves the
// oldest lots, or what the D/O took them out at, or the average on hand.
int line_cost(ReturnLine& l, const ReturnHeader& h, char* message, size_t size) {
    double qty = text_value(l.qty);
    double found = 0;
    double cost = 0;
    if (!kind().customer) {
        StockWalk w = stock_walk(product_rec, product_layers, qty, nullptr);
        found = w.found;
        cost = w.cost / qty;
        if (found + 0.005 < qty) {
            std::snprintf(message, size, "Quantity greater than onhand amount");
            return 0;
        }
    } else {
        double ref_qty;
        const char *price = nullptr, *unit = nullptr;
        ProductRecord item = product_rec;
        int layers = product_layers;
        if (!doc_blank_code(h.ref_no) && rt_read_ref(h.ref_no) &&
            rt_ref_line(l.item_code, &ref_qty, &price, &unit)) {
            cost = text_value(unit);
        } else {
            double on_hand = product_onhand_qty(item, layers);
            cost =
                on_hand > 0 ? product_onhand_value(item, layers) / on_hand : text_value(item.cost);
        }
    }
    put_value4(l.unit_cost, cost);
    return 1;
}

// Each line within what its R/R or D/O left to return.
int within_ref(const ReturnRecord& r, int n) {
    if (doc_blank_code(r.h.ref_no)) return 1;
    if (!rt_read_ref(r.h.ref_no)) {
        error_box(kind().customer ? "No such D/O No. On file" : "No such R/R No. On file");
        return 0;
    }
    for (int i = 0; i < n; ++i) {
        const ReturnLine& l = r.lines[i];
        if (!line_posted(l)) continue;
        double ref_qty = 0;
        const char *price, *cost;
        if (!rt_read_ref(r.h.ref_no) || !rt_ref_line(l.item_code, &ref_qty, &price, &cost)) {
            error_box("This item is not on %s %s", kind().ref_label, r.h.ref_no);
            return 0;
        }
        double taken = returned_against(kind().scan, r.h.ref_no, l.item_code, r.h.ret_no);
        if (text_value(l.qty) > ref_qty - taken + 0.005) {
            error_box(kind().customer ? "Quantity greater than delivered less returned"
                                      : "Quantity greater than received less returned");
            return 0;
        }
    }
    return 1;
}

int same_line(const ReturnLine& a, const ReturnLine& b) {
    return doc_same_text(a.item_code, b.item_code, sizeof a.item_code) &&
           doc_same_value(a.qty, b.qty) && doc_same_value(a.price, b.price) &&
           doc_same_text(a.discount, b.discount, sizeof a.discount);
}

}  // namespace

int rt_can_take_back(const ReturnRecord& r, int n, const bool* moves) {
    for (int i = 0; i < n; ++i) {
        const ReturnLine& l = r.lines[i];
        if (!line_posted(l) || (moves && !moves[i])) continue;
        if (!postings_open(l.item_code, r.h.ret_no, kind().direction)) return 0;
        // A lot a customer's goods made must still hold them.
        if (kind().customer && !rr_layer_intact(l.item_code, r.h.ret_no, l.qty)) return 0;
    }
    return 1;
}

int rt_post_saved(int command) {
    wait_box_open();
    ReturnRecord& r = return_rec;
    int n = return_line_count(return_len);
    int ok = 1;
    // A line whose row, item, quantity, price and discount stay keeps its
    // posting (its cost, lot and card entry), while the return's number,
    // date, party and R/R or D/O stay too; the others come off and go on.
    const ReturnRecord& old = return_screen.before;
    bool update = command == RS_UPDATE;
    int on = update ? return_screen.before_lines : 0;
    const ReturnHeader& was = old.h;
    bool header = update && doc_same_text(was.ret_no, r.h.ret_no, sizeof was.ret_no) &&
                  doc_same_text(was.date, r.h.date, sizeof was.date) &&
                  doc_same_text(was.party_code, r.h.party_code, sizeof was.party_code) &&
                  doc_same_text(was.ref_no, r.h.ref_no, sizeof was.ref_no);
    bool moves[RT_MAX_LINES];
    for (int i = 0; i < RT_MAX_LINES; ++i)
        moves[i] = !(header && i < n && i < on && same_line(old.lines[i], r.lines[i]));
    if (update) ok = rt_can_take_back(old, on, moves) && post(old, on, PL_REVERSE, moves) == 0;
    bool changed = false;
    for (int i = 0; i < n && ok; ++i) {
        ReturnLine& l = r.lines[i];
        if (!line_posted(l) || !moves[i]) continue;
        if (!item_on_file(l.item_code)) {
            ok = 0;
            break;
        }
        char before[sizeof l.qty + sizeof l.price + sizeof l.discount + sizeof l.unit_cost];
        std::memcpy(before, l.qty, sizeof before);
        put_value2(l.qty, text_value(l.qty));  // stored as every quantity is
        char message[80];
        if (!line_cost(l, r.h, message, sizeof message)) {
            error_box("%s", message);
            ok = 0;
            break;
        }
        if (std::memcmp(before, l.qty, sizeof before) != 0) changed = true;
    }
    if (ok) ok = within_ref(r, n);
    if (ok && changed) {
        // The return keeps the cost its goods really moved at.
        uint16_t len = return_len;
        ok = db_call_err(B_UPDATE, kind().file) == 0;
        return_len = len;
    }
    if (ok) ok = post(r, n, PL_POST, moves) == 0;
    wait_box_close();
    return ok;
}

int rt_reverse_for_delete() {
    int n = return_line_count(return_len);
    if (!rt_can_take_back(return_rec, n)) return 0;
    wait_box_open();
    int st = post(return_rec, n, PL_REVERSE);
    wait_box_close();
    return st == 0;
}
