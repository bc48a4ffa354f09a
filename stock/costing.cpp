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

// Set when a value of the posting would not fit its field; post_movement and
// unpost_movement then refuse it before anything is written.
bool too_large = false;

// A set of cost layers, oldest first: the item's own in product_rec, or the
// copy a stock walk works on. The layer operations below work on either, so
// a walk takes its goods exactly as the issue will.
struct Lots {
    CostLayer* layer;
    int n;
    bool too_large = false;  // a value did not fit its field

    template <size_t N>
    void put2(char (&field)[N], double v) {
        if (!put_value2(field, v)) too_large = true;
    }
    template <size_t N>
    void put4(char (&field)[N], double v) {
        if (!put_value4(field, v)) too_large = true;
    }

    void remove(int at, int count) {
        if (count <= 0 || at >= n) return;
        if (at + count > n) count = n - at;
        std::memmove(&layer[at], &layer[at + count], sizeof(CostLayer) * size_t(n - at - count));
        n -= count;
        std::memset(&layer[n], 0, sizeof(CostLayer) * size_t(count));
    }

    // A receipt of qty (m->quantity as its text) at m->unit_cost, dated
    // m->date: see insert_cost_layer.
    void insert(const Movement* m, double qty) {
        int p = n;
        while (p > 0 && stored_date_after(layer[p - 1].date, m->date)) p--;

        CostLayer* lot;
        if (n >= PR_MAX_LAYERS) {
            // No room for a sixth lot: average the receipt into the last lot
            // dated on or before it, so the layers keep their date order.
            lot = &layer[p > 0 ? p - 1 : 0];
            double lot_qty = text_value(lot->quantity);
            double q = lot_qty + qty;
            double cost = text_value(m->unit_cost);
            if (q != 0)
                cost = (text_value(m->unit_cost) * text_value(m->quantity) +
                        text_value(lot->unit_cost) * lot_qty) /
                       q;
            put2(lot->quantity, q);
            put4(lot->unit_cost, cost);
            copy_field_text(lot->document, "AVGCST");
            lot->kind = CL_AVERAGE;
        } else {
            std::memmove(&layer[p + 1], &layer[p], sizeof(CostLayer) * size_t(n - p));
            lot = &layer[p];
            std::memset(lot, 0, sizeof *lot);
            copy_field_text(lot->quantity, m->quantity);
            copy_field_text(lot->unit_cost, m->unit_cost);
            copy_field_text(lot->document, m->document);
            lot->kind = m->kind;
            n = n + 1;
        }
        copy_field_text(lot->date, m->date);
    }

    // Takes qty (> 0) out oldest first, removing the used-up lots; returns
    // the cost of what was taken: see consume_cost_layers.
    double consume(double qty) {
        double cost = 0;
        if (n == 0) return cost;  // nothing on hand: the issue costs nothing
        int i = 0;
        double r = qty;
        for (;;) {
            double before = r;
            r = cents(r - text_value(layer[i].quantity));
            double take = r > 0 ? before - r : before;
            cost += take * text_value(layer[i].unit_cost);
            if (r <= 0 || i == n - 1) break;
            i++;
        }
        int used;
        if (r < 0) {
            put2(layer[i].quantity, -r);
            used = i;
        } else {
            // r > 0 here means the layers held less than the issue: the rest
            // is costed like the last lot taken.
            if (r > 0) cost += r * text_value(layer[i].unit_cost);
            used = i + 1;
        }
        remove(0, used);
        return cost;
    }
};

// The item's own layers, for one operation; done() writes the count back.
struct ItemLots : Lots {
    ItemLots() : Lots{product_rec.layers, product_layers} {}
    void done() {
        product_layers = n;
        if (Lots::too_large) ::too_large = true;
    }
};

template <size_t N>
void put2(char (&field)[N], double v) {
    if (!put_value2(field, v)) too_large = true;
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
    ItemLots lots;
    lots.insert(m, posting_qty);
    lots.done();
}

void consume_cost_layers() {
    ItemLots lots;
    issue_cost = lots.consume(posting_qty);
    lots.done();
}

StockWalk stock_walk(const ProductRecord& item, int layers, double need, const GoodsBack* back) {
    CostLayer copy[PR_MAX_LAYERS];
    int n = layers < 0 ? 0 : (layers > PR_MAX_LAYERS ? PR_MAX_LAYERS : layers);
    std::memcpy(copy, item.layers, sizeof(CostLayer) * size_t(n));
    Lots lots{copy, n};
    if (back) {
        // As unpost_movement puts them back: an "UPDATE" lot at the unit cost
        // the line recorded.
        Movement m{};
        copy_field_text(m.date, back->date);
        copy_field_text(m.quantity, back->quantity);
        copy_field_text(m.unit_cost, back->unit_cost);
        m.document = "UPDATE";
        m.kind = CL_UPDATE;
        lots.insert(&m, text_value(m.quantity));
    }
    StockWalk w{0, 0};
    for (int i = 0; i < lots.n; ++i) w.found = cents(w.found + text_value(copy[i].quantity));
    double take = need < w.found ? need : w.found;
    if (take > 0) w.cost = lots.consume(take);
    return w;
}

int return_cost_layer(const Movement* m) {
    const char* doc = m->document ? m->document : "";
    for (int i = product_layers - 1; i >= 0; i--) {
        CostLayer& layer = product_rec.layers[i];
        if (std::strncmp(layer.document, doc, sizeof layer.document - 1) != 0) continue;
        double q = cents(text_value(layer.quantity) + posting_qty);
        // A lot never stays with nothing or less in it.
        if (q <= 0) {
            ItemLots lots;
            lots.remove(i, 1);
            lots.done();
        } else {
            put2(layer.quantity, q);
        }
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
        // Goods a customer brings back were not sold after all: their cost
        // leaves the cost of goods sold.
        if (m->kind == MV_CLAIM) put2(product_rec.cogs, text_value(product_rec.cogs) - m->amount);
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
    // The posting was a receipt when its kind takes stock in and its quantity
    // (the negation of this one) was positive.
    bool receipt = m->kind != MV_RETURN && m->kind != MV_SALES && posting_qty < 0;
    if (receipt) {
        return_cost_layer(m);
        if (m->kind == MV_CLAIM) put2(product_rec.cogs, text_value(product_rec.cogs) - m->amount);
    } else {
        // The goods come back at the cost they left at, as a lot of their own,
        // and that cost leaves where the issue put it.
        double unit = text_value(cost ? cost : "");
        double back = unit * std::fabs(posting_qty);
        if (m->kind == MV_SALES) {
            put2(product_rec.cogs, text_value(product_rec.cogs) - back);
        } else {
            MovementTotal& t = product_rec.totals[m->kind];
            double sign = m->kind == MV_ADJUST ? 1.0 : -1.0;
            put2(t.value, text_value(t.value) + sign * back);
        }
        if (cost && std::strlen(cost) >= sizeof m->unit_cost) too_large = true;
        copy_field_text(m->unit_cost, cost);
        if (m->quantity[0] == '-')
            std::memmove(m->quantity, m->quantity + 1, std::strlen(m->quantity));
        posting_qty = std::fabs(posting_qty);
        m->document = "UPDATE";
        m->kind = CL_UPDATE;
        insert_cost_layer(m);
    }
    return update_product();
}
