// Posting into the PRODUCT record: movement totals, cost layers (first in,
// first out, averaged into a layer when a sixth would be needed) and the cost
// of goods sold.
#include <cmath>
#include <cstring>

#include "records/dbfile.h"
#include "stock/stock.h"

Movement movement;
double posting_qty;
double issue_cost;

namespace {

// Quantities are texts with two decimals; a walk over several layers rounds
// its remainder back to cents so that float noise never leaves a lot of
// 0.00 behind or misses an exact match.
double cents(double v) { return std::round(v * 100.0) / 100.0; }

int stored_date_after(const char* a, const char* b) { return std::strncmp(a, b, 8) > 0; }

void remove_layers(int at, int count) {
    int n = product_layers;
    if (count <= 0 || at >= n) return;
    if (at + count > n) count = n - at;
    std::memmove(&product_rec.layers[at], &product_rec.layers[at + count],
                 sizeof(CostLayer) * size_t(n - at - count));
    product_layers = n - count;
    std::memset(&product_rec.layers[product_layers], 0, sizeof(CostLayer) * size_t(count));
}

// Set when a value of the posting would not fit its field; post_movement and
// unpost_movement then refuse it before anything is written.
bool too_large = false;

template <size_t N>
void put2(char (&field)[N], double v) {
    if (!put_value2(field, v)) too_large = true;
}
template <size_t N>
void put4(char (&field)[N], double v) {
    if (!put_value4(field, v)) too_large = true;
}

int update_product() {
    if (too_large) return PS_NUMBER_TOO_LARGE;
    product_len = uint16_t(PR_FIXED_LEN + PR_LAYER_LEN * product_layers);
    return db_call_err(B_UPDATE, &product_file);
}

}  // namespace

void add_to_kind_totals(const Movement* m) {
    if (m->kind >= MV_KINDS) return;
    MovementTotal& t = product_rec.totals[m->kind];
    put2(t.quantity, text_value(t.quantity) + posting_qty);
    put2(t.value, text_value(t.value) + m->amount);
}

void insert_cost_layer(const Movement* m) {
    int n = product_layers;
    int p = n;
    while (p > 0 && stored_date_after(product_rec.layers[p - 1].date, m->date)) p--;

    CostLayer* layer;
    if (n >= PR_MAX_LAYERS) {
        // No room for a sixth lot: average the receipt into the last lot dated
        // on or before it, so the layers keep their date order.
        layer = &product_rec.layers[p > 0 ? p - 1 : 0];
        double lot_qty = text_value(layer->quantity);
        double q = lot_qty + posting_qty;
        double cost = text_value(m->unit_cost);
        if (q != 0)
            cost = (text_value(m->unit_cost) * text_value(m->quantity) +
                    text_value(layer->unit_cost) * lot_qty) /
                   q;
        put2(layer->quantity, q);
        put4(layer->unit_cost, cost);
        copy_field_text(layer->document, "AVGCST");
        layer->kind = CL_AVERAGE;
    } else {
        std::memmove(&product_rec.layers[p + 1], &product_rec.layers[p],
                     sizeof(CostLayer) * size_t(n - p));
        layer = &product_rec.layers[p];
        std::memset(layer, 0, sizeof *layer);
        copy_field_text(layer->quantity, m->quantity);
        copy_field_text(layer->unit_cost, m->unit_cost);
        copy_field_text(layer->document, m->document);
        layer->kind = m->kind;
        product_layers = n + 1;
    }
    copy_field_text(layer->date, m->date);
}

void consume_cost_layers() {
    issue_cost = 0;
    int n = product_layers;
    if (n == 0) return;  // nothing on hand: the issue costs nothing
    int i = 0;
    double r = posting_qty;
    for (;;) {
        double before = r;
        r = cents(r - text_value(product_rec.layers[i].quantity));
        double take = r > 0 ? before - r : before;
        issue_cost += take * text_value(product_rec.layers[i].unit_cost);
        if (r <= 0 || i == n - 1) break;
        i++;
    }
    int used;
    if (r < 0) {
        put2(product_rec.layers[i].quantity, -r);
        used = i;
    } else {
        // r > 0 here means the layers held less than the issue: the rest is
        // costed like the last lot taken.
        if (r > 0) issue_cost += r * text_value(product_rec.layers[i].unit_cost);
        used = i + 1;
    }
    remove_layers(0, used);
}

int return_cost_layer(const Movement* m) {
    const char* doc = m->document ? m->document : "";
    for (int i = product_layers - 1; i >= 0; i--) {
        CostLayer& layer = product_rec.layers[i];
        if (std::strncmp(layer.document, doc, sizeof layer.document - 1) != 0) continue;
        double q = cents(text_value(layer.quantity) + posting_qty);
        // A lot never stays with nothing or less in it.
        if (q <= 0)
            remove_layers(i, 1);
        else
            put2(layer.quantity, q);
        return 1;
    }
    return 0;
}

int post_movement(Movement* m) {
    if (m->kind >= MV_KINDS) return BS_INVALID_OP;
    too_large = false;
    posting_qty = text_value(m->quantity);
    add_to_kind_totals(m);
    bool issue = m->kind == MV_RETURN || m->kind == MV_SALES || posting_qty < 0;
    if (!issue) {
        insert_cost_layer(m);
    } else {
        if (posting_qty < 0) {
            posting_qty = -posting_qty;
            put2(m->quantity, posting_qty);
        }
        consume_cost_layers();
        if (m->kind == MV_SALES) {
            put2(product_rec.cogs, text_value(product_rec.cogs) + issue_cost);
        } else {
            MovementTotal& t = product_rec.totals[m->kind];
            double sign = m->kind == MV_ADJUST ? -1.0 : 1.0;
            put2(t.value, text_value(t.value) + sign * issue_cost);
        }
    }
    return update_product();
}

int unpost_movement(Movement* m, const char* cost) {
    if (m->kind >= MV_KINDS) return BS_INVALID_OP;
    too_large = false;
    posting_qty = text_value(m->quantity);
    add_to_kind_totals(m);
    if (m->kind == MV_PURCHASE) {
        return_cost_layer(m);
    } else {
        // The goods come back at the cost they left at, as a lot of their own.
        double unit = text_value(cost ? cost : "");
        put2(product_rec.cogs, text_value(product_rec.cogs) + unit * posting_qty);
        if (cost && std::strlen(cost) >= sizeof m->unit_cost) too_large = true;
        copy_field_text(m->unit_cost, cost);
        if (m->quantity[0] == '-')
            std::memmove(m->quantity, m->quantity + 1, std::strlen(m->quantity));
        posting_qty = -posting_qty;
        m->document = "UPDATE";
        m->kind = CL_UPDATE;
        insert_cost_layer(m);
    }
    return update_product();
}
