// A saved D/O goes to stock as sales and is shipped against the customer's
// bookings; a changed or deleted one is first taken back from both.
#include <cstddef>
#include <cstring>
#include <vector>

#include "documents/doc_posting.h"
#include "documents/documents.h"
#include "documents/invoice.h"
#include "documents/returns_internal.h"
#include "records/layouts/product.h"
#include "records/record_screen.h"
#include "shell/message_box.h"
#include "stock/stock.h"

int (*do_post_fault)(int step) = nullptr;

namespace {

int fault(int step) {
    if (do_post_fault == nullptr || do_post_fault(step) == 0) return 0;
    error_box("BTRIEVE error on status %d.", BS_IO_ERROR);
    return BS_IO_ERROR;
}

// The still-to-ship (or still-to-take-back) quantity of each line of a D/O.
struct Remaining {
    const InvoiceRecord& d;
    int n;
    double q[IV_MAX_LINES];
    Remaining(const InvoiceRecord& doc, int lines) : d(doc), n(lines) {
        for (int i = 0; i < n; ++i)
            q[i] = do_line_posted(d.lines[i]) ? text_value(d.lines[i].qty) : 0;
    }
    // The first line of the item, or -1.
    int line_of(const char* item) const {
        for (int i = 0; i < n; ++i)
            if (std::strncmp(d.lines[i].item_code, item, sizeof d.lines[i].item_code) == 0)
                return i;
        return -1;
    }
};

OrderHeader& oh = order_rec.h;

// The key of the customer's first due booking on key 7 (the due-in byte 1,
// then the code), or of the customer's newest booking on key 4 (the code,
// then the highest date).
void set_order_key(const char* customer, int newest) {
    char* key = static_cast<char*>(order_file.key_buf);
    std::memset(key, 0, KEY_BUF_SIZE);
    if (newest) {
        copy_field_text(key, sizeof oh.customer_code, customer);
        std::memcpy(key + sizeof oh.customer_code, "99/99/99", 8);
    } else {
        key[0] = 1;
        copy_field_text(key + 1, sizeof oh.customer_code, customer);
    }
}

int same_customer(const char* customer) {
    return std::strncmp(oh.customer_code, customer, sizeof oh.customer_code) == 0;
}

// Writes the booking in the buffer back with its due-in flag recomputed.
int update_booking() {
    oh.due_in = static_cast<uint8_t>(order_due(order_rec, order_line_count(order_len)));
    uint16_t len = order_len;
    int st = db_call_err(B_UPDATE, &order_file);
    order_len = len;
    return st != 0 ? st : fault(DP_BOOKING);
}

int read_order(int op) {
    order_len = OR_MAX_LEN;
    return db_call(op, &order_file);
}

// The posting unit of line i of d, posted (op PL_POST) or reversed
// (PL_REVERSE).
PostingLine posting_line(const InvoiceRecord& d, int i, uint8_t op) {
    const InvoiceLine& l = d.lines[i];
    PostingLine p{};
    p.op = op;
    p.kind = MV_SALES;
    p.direction = SC_OUT;
    p.item_code = l.item_code;
    p.date = d.h.date;
    p.document = d.h.do_no;
    p.quantity = l.qty;
    p.unit_cost = l.price;
    p.amount = compute_line_amount(l.qty, l.price, l.discount);
    p.cost = l.unit_cost;
    return p;
}

// Line by line, each joining the save's transaction: the posted lines i
// of d with only[i] set (only nullptr: every one). A reversed line whose
// item has left the inventory master has nothing to take back (said so).
int post(const InvoiceRecord& d, int n, uint8_t op, const bool* only) {
    for (int i = 0; i < n; ++i) {
        if (!do_line_posted(d.lines[i]) || (only && !only[i])) continue;
        int st = doc_line_item(d.lines[i].item_code, i + 1, op);
        if (st == DL_SKIP) continue;
        if (st != 0) return st;
        PostingLine line = posting_line(d, i, op);
        if ((st = post_lines(&line, 1)) != 0 || (st = fault(DP_LINE)) != 0) return st;
    }
    return 0;
}

// The stock as it is now, inside the save: every posted line must still be
// covered (another user may have taken the goods since the quantity was
// typed), and its unit cost becomes the cost of the goods it takes now.
// Returns 0 when a line is not covered; *changed is set when a cost moved.
int recheck_stock(int n, const bool* only, bool* changed) {
    int ok = 1;
    for (int i = 0; i < n && ok; ++i) {
        InvoiceLine& l = invoice_rec.lines[i];
        if (!do_line_posted(l) || !only[i]) continue;
        // A read that fails says why, never that the stock fell short.
        if (doc_line_item(l.item_code, i + 1, PL_POST) != DL_ON_FILE) {
            ok = 0;
            break;
        }
        double qty = text_value(l.qty);
        // The old D/O is back in stock already: nothing more is given back.
        StockWalk w = do_stock_walk(l.item_code, qty, nullptr, 0);
        if (in_cents(w.found) < in_cents(qty)) {
            error_box("Quantity greater than onhand amount");
            ok = 0;
            break;
        }
        char cost[sizeof l.unit_cost];
        put_value4(cost, qty > 0 ? w.cost / qty : 0);
        if (std::strcmp(cost, l.unit_cost) != 0) {
            std::memcpy(l.unit_cost, cost, sizeof cost);
            *changed = true;
        }
    }
    return ok;
}

}  // namespace

int do_line_posted(const InvoiceLine& line) {
    return !doc_blank_code(line.item_code) && text_value(line.qty) != 0;
}

int unship_bookings(const InvoiceRecord& d, int n) {
    Remaining rest(d, n);
    const char* customer = d.h.customer_code;
    order_file.key_num = OK_CUSTOMER_DATE;
    set_order_key(customer, 1);
    int result = 0;
    int st = read_order(B_GET_LE);
    while (st == 0 && same_customer(customer)) {
        bool changed = false;
        int lines = order_line_count(order_len);
        for (int i = 0; i < lines; ++i) {
            OrderLine& b = order_rec.lines[i];
            double s = text_value(b.shipped);
            if (s <= 0) continue;
            int k = rest.line_of(b.item_code);
            if (k < 0 || rest.q[k] <= 0) continue;
            if (rest.q[k] >= s)
                std::memset(b.shipped, 0, sizeof b.shipped);
            else
                put_value2(b.shipped, s - rest.q[k]);
            rest.q[k] -= s;
            changed = true;
        }
        if (changed && (result = update_booking()) != 0) break;
        st = read_order(B_GET_PREVIOUS);
    }
    order_file.key_num = OK_CUSTOMER_PO;
    return result;
}

namespace {

// What the last save's shipping met, told once the save is committed.
ShipResult last_ship;
char last_po_no[8];

int same_line(const InvoiceLine& a, const InvoiceLine& b) {
    return doc_same_text(a.item_code, b.item_code, sizeof a.item_code) &&
           doc_same_value(a.qty, b.qty) && doc_same_value(a.price, b.price) &&
           doc_same_text(a.discount, b.discount, sizeof a.discount) &&
           do_line_posted(a) == do_line_posted(b);
}

int same_header(const InvoiceHeader& a, const InvoiceHeader& b, bool with_po) {
    return doc_same_text(a.do_no, b.do_no, sizeof a.do_no) &&
           doc_same_text(a.customer_code, b.customer_code, sizeof a.customer_code) &&
           (with_po ? doc_same_text(a.cust_po_no, b.cust_po_no, sizeof a.cust_po_no)
                    : doc_same_text(a.date, b.date, sizeof a.date));
}

// 1 when a posted line of d has lost its stock card entry to End of period.
int closed(const InvoiceRecord& d, int n) {
    for (int i = 0; i < n; ++i)
        if (do_line_posted(d.lines[i]) && doc_line_closed(d.lines[i].item_code, d.h.do_no, SC_OUT))
            return 1;
    return 0;
}

// What an Update keeps: stock[i] set for line i whose stock posting stays,
// ship[i] for line i whose shipments stay.
struct Kept {
    bool stock[IV_MAX_LINES] = {};
    bool ship[IV_MAX_LINES] = {};
};

Kept kept_lines(const InvoiceRecord& old, int on, const InvoiceRecord& now, int n) {
    Kept k;
    bool stock_header = same_header(old.h, now.h, false);
    bool ship_header = same_header(old.h, now.h, true);
    for (int i = 0; i < n && i < on; ++i) {
        const InvoiceLine& a = old.lines[i];
        const InvoiceLine& b = now.lines[i];
        if (!same_line(a, b)) {
            k.ship[i] = ship_header && do_line_posted(a) == do_line_posted(b) &&
                        doc_same_text(a.item_code, b.item_code, sizeof a.item_code) &&
                        doc_same_value(a.qty, b.qty);
            continue;
        }
        k.stock[i] = stock_header;
        k.ship[i] = ship_header;
    }
    return k;
}

// The shipments of the old image taken back, except those of kept lines,
// which go into *entries. A D/O saved before SHIPPED.TRN came in keeps
// nothing: the walk takes back all of it.
int take_back_shipments(const InvoiceRecord& old, int on, const bool* keep,
                        std::vector<ShippedEntry>* entries, bool* legacy) {
    int st = shipped_read(old.h.do_no);
    *legacy = st == BS_KEY_NOT_FOUND;
    if (*legacy) return unship_bookings(old, on);
    if (st != 0) return st;
    int count = shipped_entry_count(shipped_len);
    std::vector<ShippedEntry> all(shipped_rec.entries, shipped_rec.entries + count);
    if (keep)
        for (const ShippedEntry& e : all)
            if (e.do_line < IV_MAX_LINES && keep[e.do_line]) entries->push_back(e);
    return take_back_linked(all.data(), count, keep);
}

int post_saved_image(const InvoiceRecord* before, int before_lines) {
    int n = invoice_line_count(invoice_len);
    bool update = before != nullptr;
    const InvoiceRecord& old = update ? *before : invoice_rec;
    int on = update ? before_lines : 0;
    Kept k = update ? kept_lines(old, on, invoice_rec, n) : Kept{};

    if (update) {
        // Goods a customer returned against the D/O stay on it: its lines
        // (under the same number) keep at least what came back.
        bool same = std::strncmp(old.h.do_no, invoice_rec.h.do_no, 7) == 0;
        if (!lines_cover_returns(&custret_scan, old.h.do_no, invoice_rec.lines, IV_LINE_LEN,
                                 offsetof(InvoiceLine, qty), same ? n : 0))
            return 1;
    }

    if (update && closed(old, on)) {
        bool posts = false;
        for (int i = 0; i < on; ++i)
            if (do_line_posted(old.lines[i]) && !k.stock[i]) posts = true;
        for (int i = 0; i < n; ++i)
            if (do_line_posted(invoice_rec.lines[i]) && !k.stock[i]) posts = true;
        if (posts) {
            error_box("%s", DOC_CLOSED_PERIOD);
            return 1;
        }
    }

    bool reverse[IV_MAX_LINES], fresh[IV_MAX_LINES], ship[IV_MAX_LINES];
    for (int i = 0; i < IV_MAX_LINES; ++i) {
        reverse[i] = !k.stock[i];
        fresh[i] = !k.stock[i];
    }
    std::vector<ShippedEntry> entries;
    int st = 0;
    if (update) {
        st = post(old, on, PL_REVERSE, reverse);
        bool legacy = false;
        if (st == 0) st = take_back_shipments(old, on, k.ship, &entries, &legacy);
        if (legacy)
            for (bool& kept : k.ship) kept = false;
    } else if ((st = shipped_delete(invoice_rec.h.do_no)) != 0) {
        return st;  // a record left by a D/O of this number cleared away
    }
    if (st != 0) return st;

    bool costs_moved = false;
    if (!recheck_stock(n, fresh, &costs_moved)) return 1;
    if (costs_moved) {
        // The D/O keeps the cost of the goods it really took.
        uint16_t len = invoice_len;
        st = db_call_err(B_UPDATE, &invoice_file);
        invoice_len = len;
        if (st != 0) return st;
    }
    if ((st = post(invoice_rec, n, PL_POST, fresh)) != 0) return st;
    for (int i = 0; i < IV_MAX_LINES; ++i) ship[i] = !k.ship[i];
    if ((st = ship_linked(invoice_rec, n, ship, &entries, &last_ship)) != 0) return st;
    copy_field_text(last_po_no, invoice_rec.h.cust_po_no);
    return shipped_write(update ? old.h.do_no : nullptr, invoice_rec.h, entries);
}

}  // namespace

bool do_post(const InvoiceRecord* before, int before_lines) {
    wait_box_open();
    last_ship = ShipResult{};
    int st = fault(DP_WRITTEN);
    if (st == 0) st = post_saved_image(before, before_lines);
    wait_box_close();
    return st == 0;
}

bool do_reverse_for_delete() {
    wait_box_open();
    int n = invoice_line_count(invoice_len);
    int st = 0;
    if (closed(invoice_rec, n)) {
        error_box("%s", DOC_CLOSED_PERIOD);
        st = 1;
    }
    if (st == 0) st = post(invoice_rec, n, PL_REVERSE, nullptr);
    std::vector<ShippedEntry> none;
    bool legacy = false;
    if (st == 0) st = take_back_shipments(invoice_rec, n, nullptr, &none, &legacy);
    if (st == 0 && !legacy) st = shipped_delete(invoice_rec.h.do_no);
    wait_box_close();
    return st == 0;
}

void do_post_saved() {
    ShipResult r = last_ship;
    last_ship = ShipResult{};
    if (r.shipped_any_line && r.named_found && !r.named_open && !r.named_shipped)
        error_box("Booking %s was already shipped; this D/O shipped nothing against it.",
                  last_po_no);
}
