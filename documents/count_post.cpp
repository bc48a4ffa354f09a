// A saved count in stock: inside the save's transaction each counted line
// is set against the stock on hand read there, and its difference posted as
// an adjustment -- a surplus in at the item's Cost/Unit, a shortage out of
// the oldest lots; an Update or Delete takes the old differences back first.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "documents/count_internal.h"
#include "documents/documents.h"
#include "documents/receive.h"
#include "records/layouts/product.h"
#include "records/record_screen.h"
#include "shell/keyboard.h"
#include "stock/stock.h"

namespace {

// The posting unit of an image's differences, each posted or reversed.
int post(const CountRecord& c, int n, uint8_t op) {
    PostingLine post[SK_MAX_LINES];
    static char qty[SK_MAX_LINES][14];
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const CountLine& l = c.lines[i];
        double d = ct_difference(l);
        if (d == 0) continue;
        PostingLine& p = post[count];
        put_value2(qty[count], std::fabs(d));
        p.op = op;
        p.kind = MV_ADJUST;
        p.direction = d > 0 ? SC_IN : SC_OUT;
        p.item_code = l.item_code;
        p.date = c.h.date;
        p.document = c.h.count_no;
        p.quantity = qty[count];
        p.unit_cost = l.unit_cost;
        // A surplus is worth its lot; a shortage's cost is taken off the
        // adjustment's value by the issue itself.
        p.amount = d > 0 ? cents_of(d * text_value(l.unit_cost)) : 0;
        p.cost = l.unit_cost;
        ++count;
    }
    return count ? post_lines(post, count) : 0;
}

// The stock on hand of each counted line read now, its difference's cost
// set; *changed when a line differs from what the record holds.
int work_out(CountRecord& c, int n, bool* changed) {
    for (int i = 0; i < n; ++i) {
        CountLine& l = c.lines[i];
        if (!ct_line_counted(l)) continue;
        if (!item_on_file(l.item_code)) return 0;
        CountLine before = l;
        put_value2(l.counted, text_value(l.counted));
        put_value2(l.onhand, product_onhand_qty(product_rec, product_layers));
        double d = ct_difference(l);
        std::memset(l.unit_cost, 0, sizeof l.unit_cost);
        if (d > 0) put_value4(l.unit_cost, text_value(product_rec.cost));
        if (d < 0)
            put_value4(l.unit_cost, stock_walk(product_rec, product_layers, -d, nullptr).cost / -d);
        if (std::memcmp(&before, &l, sizeof l) != 0) *changed = true;
    }
    return 1;
}

}  // namespace

int ct_can_take_back(const CountRecord& c, int n) {
    for (int i = 0; i < n; ++i) {
        const CountLine& l = c.lines[i];
        double d = ct_difference(l);
        if (d == 0) continue;
        if (!postings_open(l.item_code, c.h.count_no, d > 0 ? SC_IN : SC_OUT)) return 0;
        if (d > 0) {
            char qty[14];
            put_value2(qty, d);
            if (!rr_layer_intact(l.item_code, c.h.count_no, qty)) return 0;
        }
    }
    return 1;
}

int ct_post_current() {
    int n = count_line_count(count_len);
    bool changed = false;
    if (!work_out(count_rec, n, &changed)) return 1;
    if (changed) {
        uint16_t len = count_len;
        int st = db_call_err(B_UPDATE, &count_file);
        count_len = len;
        if (st != 0) return st;
    }
    return post(count_rec, n, PL_POST);
}

int ct_post_saved(int command) {
    wait_box_open();
    int ok = 1;
    if (command == RS_UPDATE) {
        const CountRecord& old = count_screen.before;
        ok = ct_can_take_back(old, count_screen.before_lines) &&
             post(old, count_screen.before_lines, PL_REVERSE) == 0;
    }
    if (ok) ok = ct_post_current() == 0;
    wait_box_close();
    return ok;
}

int ct_reverse_for_delete() {
    int n = count_line_count(count_len);
    if (!ct_can_take_back(count_rec, n)) return 0;
    wait_box_open();
    int st = post(count_rec, n, PL_REVERSE);
    wait_box_close();
    return st == 0;
}

int post_count_document() {
    uint16_t len = count_len;
    int st = db_call_err(B_INSERT, &count_file);
    count_len = len;
    return st != 0 ? st : ct_post_current();
}
