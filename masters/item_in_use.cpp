// Whether an item may leave the inventory master: documents and the stock
// card name items by code, so an item that still holds stock, has moved this
// period or waits on an open order line stays.
#include <cstdio>
#include <cstring>

#include "masters/inventory_internal.h"
#include "records/layouts/order.h"
#include "records/layouts/purchase.h"
#include "shell/message_box.h"
#include "stock/stock.h"

namespace {

// A data file read from start to end through a file control of its own,
// so the screens' buffers and positions stay as they are.
struct Scan {
    uint8_t buf[PO_MAX_LEN > OR_MAX_LEN ? PO_MAX_LEN : OR_MAX_LEN] = {};
    uint16_t len = 0;
    char key[KEY_BUF_SIZE] = {};
    DbFile f = make_db_file(buf, &len, key);
    int open = 0;
    explicit Scan(const char* name) {
        std::strncpy(key, name, sizeof key - 1);
        open = db_call(B_OPEN, &f) == 0;
    }
    ~Scan() {
        if (open) db_call(B_CLOSE, &f);
    }
    // Get First, then Get Next; 0 while a record was read.
    int read(bool first) {
        len = sizeof buf;
        return db_call(first ? B_GET_FIRST : B_GET_NEXT, &f);
    }
};

int same_code(const char* a, const char* b) { return std::strncmp(a, b, 17) == 0; }

// The code as the messages show it: without its padding blanks.
void shown_code(char* out, size_t size, const char* code) {
    std::snprintf(out, size, "%.16s", code);
    for (size_t n = std::strlen(out); n > 0 && out[n - 1] == ' '; --n) out[n - 1] = '\0';
}

// 1 with *document set when a P/O has a line of the item still awaiting goods.
int open_po_line(const char* code, char* document) {
    Scan s("PURCHASE.TRN");
    if (!s.open) return 0;
    for (int st = s.read(true); st == 0; st = s.read(false)) {
        const auto* po = reinterpret_cast<const PurchaseRecord*>(s.buf);
        int n = (s.len - PO_FIXED_LEN) / PO_LINE_LEN;
        for (int i = 0; i < n && i < DOC_MAX_LINES; ++i) {
            const PurchaseLine& l = po->lines[i];
            if (same_code(l.item_code, code) &&
                in_cents(text_value(l.qty)) > in_cents(text_value(l.received))) {
                std::snprintf(document, 8, "%.6s", po->h.po_no);
                return 1;
            }
        }
    }
    return 0;
}

// 1 with *customer set when a booking has a line of the item still to ship.
int open_booking_line(const char* code, char* customer) {
    Scan s("ORDER.TRN");
    if (!s.open) return 0;
    for (int st = s.read(true); st == 0; st = s.read(false)) {
        const auto* b = reinterpret_cast<const OrderRecord*>(s.buf);
        int n = (s.len - OR_HEADER_LEN) / OR_LINE_LEN;
        for (int i = 0; i < n && i < OR_MAX_LINES; ++i) {
            const OrderLine& l = b->lines[i];
            if (same_code(l.item_code, code) &&
                in_cents(text_value(l.qty)) > in_cents(text_value(l.shipped))) {
                shown_code(customer, 13, b->h.customer_code);
                return 1;
            }
        }
    }
    return 0;
}

}  // namespace

int inventory_may_delete() {
    const ProductRecord& item = product_rec;
    char code[17], other[17];
    shown_code(code, sizeof code, item.code);
    if (in_cents(product_onhand_qty(item, product_layer_count(product_len))) != 0) {
        error_box("Item %s has stock on hand; it can not be deleted.", code);
        return 0;
    }
    if (stock_card_read(item.code, 0) == 0 && stock_card_len > SC_HEADER_LEN) {
        error_box("Item %s has stock card entries this period; it can not be deleted.", code);
        return 0;
    }
    if (open_po_line(item.code, other)) {
        error_box("Item %s is on P/O %s, not yet fully received.", code, other);
        return 0;
    }
    if (open_booking_line(item.code, other)) {
        error_box("Item %s is on a booking of %s not yet fully shipped.", code, other);
        return 0;
    }
    return 1;
}
