// A saved D/O goes to stock as sales and is shipped against the customer's
// bookings; a changed or deleted one is first taken back from both.
#include <cstddef>
#include <cstring>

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

// The record position of the booking in the buffer (0 when none).
uint32_t order_position() {
    uint32_t pos = 0;
    uint16_t len = sizeof pos;
    if (btrieve_call(B_GET_POSITION, order_file.pos_block, &pos, &len, order_file.key_buf,
                     order_file.key_num) != 0)
        return 0;
    return pos;
}

int read_order(int op) {
    order_len = OR_MAX_LEN;
    return db_call(op, &order_file);
}

int read_order_at(uint32_t pos) {
    std::memcpy(&order_rec, &pos, sizeof pos);
    return read_order(B_GET_DIRECT);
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

// Line by line, each joining the save's transaction. A reversed line whose
// item has left the inventory master has nothing to take back (said so).
int post(const InvoiceRecord& d, int n, uint8_t op) {
    for (int i = 0; i < n; ++i) {
        if (!do_line_posted(d.lines[i])) continue;
        int st = doc_line_item(d.lines[i].item_code, i + 1, op);
        if (st == DL_SKIP) continue;
        if (st != 0) return st;
        PostingLine line = posting_line(d, i, op);
        if ((st = post_lines(&line, 1)) != 0 || (st = fault(DP_LINE)) != 0) return st;
    }
    return 0;
}

// The reversal of an image: stock first, then the shipments.
int reverse(const InvoiceRecord& d, int n) {
    int st = post(d, n, PL_REVERSE);
    return st != 0 ? st : unship_bookings(d, n);
}

// The stock as it is now, inside the save: every posted line must still be
// covered (another user may have taken the goods since the quantity was
// typed), and its unit cost becomes the cost of the goods it takes now.
// Returns 0 when a line is not covered; *changed is set when a cost moved.
int recheck_stock(int n, bool* changed) {
    int ok = 1;
    for (int i = 0; i < n && ok; ++i) {
        InvoiceLine& l = invoice_rec.lines[i];
        if (!do_line_posted(l)) continue;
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

int ship_bookings(const InvoiceRecord& d, int n) {
    Remaining rest(d, n);
    const char* customer = d.h.customer_code;
    order_file.key_num = OK_DUE_CUSTOMER_DATE;
    set_order_key(customer, 0);
    int result = 0;
    int st = read_order(B_GET_GE);
    while (st == 0 && oh.due_in == 1 && same_customer(customer)) {
        // The Update below may move this booking in key 7: note the next one.
        uint32_t here = order_position();
        uint32_t next = read_order(B_GET_NEXT) == 0 ? order_position() : 0;
        if ((result = read_order_at(here)) != 0) {
            error_box("BTRIEVE error on status %d.", result);
            break;
        }
        bool changed = false;
        int lines = order_line_count(order_len);
        for (int i = 0; i < lines; ++i) {
            OrderLine& b = order_rec.lines[i];
            double balance = text_value(b.qty) - text_value(b.shipped);
            if (balance <= 0) continue;
            int k = rest.line_of(b.item_code);
            if (k < 0 || rest.q[k] <= 0) continue;
            if (rest.q[k] >= balance)
                std::memcpy(b.shipped, b.qty, sizeof b.shipped);
            else
                put_value2(b.shipped, text_value(b.shipped) + rest.q[k]);
            rest.q[k] -= balance;
            changed = true;
        }
        if (changed && (result = update_booking()) != 0) break;
        if (next == 0) break;
        st = read_order_at(next);
        if (st != 0) {
            result = st;
            error_box("BTRIEVE error on status %d.", st);
            break;
        }
    }
    order_file.key_num = OK_CUSTOMER_PO;
    return result;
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

bool do_post(const InvoiceRecord* before, int before_lines) {
    wait_box_open();
    int n = invoice_line_count(invoice_len);
    int st = fault(DP_WRITTEN);
    if (st == 0 && before) {
        // Goods a customer returned against the D/O stay on it: its lines
        // (under the same number) keep at least what came back.
        bool same = std::strncmp(before->h.do_no, invoice_rec.h.do_no, 7) == 0;
        if (!lines_cover_returns(&custret_scan, before->h.do_no, invoice_rec.lines, IV_LINE_LEN,
                                 offsetof(InvoiceLine, qty), same ? n : 0))
            st = 1;
    }
    if (st == 0 && before) st = reverse(*before, before_lines);
    bool changed = false;
    if (st == 0 && !recheck_stock(n, &changed)) st = 1;
    if (st == 0 && changed) {
        // The D/O keeps the cost of the goods it really took.
        uint16_t len = invoice_len;
        st = db_call_err(B_UPDATE, &invoice_file);
        invoice_len = len;
    }
    if (st == 0) st = post(invoice_rec, n, PL_POST);
    if (st == 0) st = ship_bookings(invoice_rec, n);
    wait_box_close();
    return st == 0;
}

bool do_reverse_for_delete() {
    wait_box_open();
    int st = reverse(invoice_rec, invoice_line_count(invoice_len));
    wait_box_close();
    return st == 0;
}
