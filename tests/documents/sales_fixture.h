// Helpers of the booking, delivery-order and shipment scenarios: a small
// company in a fresh data directory (removed when the test's process ends)
// with one customer and items with cost layers, bookings and D/Os put in
// and read back from outside the screens.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../masters/masters_fixture.h"
#include "documents/invoice.h"
#include "documents/orders.h"
#include "records/company.h"
#include "tests/support/fixture.h"

namespace st {

using namespace mt;

// The files of the sales screens, created empty, the company's tax rate and
// customer C1 ("Customer One", 30 credit days).
inline void start_sales() {
    headless_start();
    screen_init();
    for (int y = 1; y < 24; ++y)
        for (int x = 0; x < 80; ++x) put_cell(x, y, 0x70, 0xB0);
    enter_temp_dir("sales");
    for (int f :
         {FS_MEMO, FS_PRODUCT, FS_GROUP, FS_STKCARD, FS_CUSTOMER, FS_VENDOR, FS_ORDER, FS_INVOICE})
        ASSERT_EQ(create_file(&file_specs[f]), 0);
    std::memset(&company, 0, sizeof company);
    std::strcpy(company.name, "Acme Trading");
    std::strcpy(company.tax_rate, "7.00");
    put_group("FOOD", "Foodstuff");
    put_party("CUSTOMER.MST", "C1", "Customer One", "Joe", "30");
}

// An item with its layers (quantity, unit cost) and price 15.00.
inline void put_stock(const std::string& code, std::vector<Layer> layers) {
    ProductRecord r = make_item(code, "FOOD", layers);
    put_text_field(r.price, "15.00");
    put_item(r, int(layers.size()));
}

struct Line {
    std::string item, qty, shipped;
};

// A booking of C1 with the given date and P/O number; due_in follows the lines.
inline void put_booking(const std::string& date, const std::string& po, std::vector<Line> lines,
                        const std::string& customer = "C1") {
    OrderRecord r{};
    put_text_field(r.h.date, date);
    put_text_field(r.h.customer_code, padded(customer, 12));
    put_text_field(r.h.cust_po_no, po);
    put_text_field(r.h.delivery, date);
    for (size_t i = 0; i < lines.size(); ++i) {
        put_text_field(r.lines[i].item_code, padded(lines[i].item, 16));
        put_text_field(r.lines[i].qty, lines[i].qty);
        put_text_field(r.lines[i].price, "20.00");
        put_text_field(r.lines[i].shipped, lines[i].shipped);
    }
    r.h.due_in = uint8_t(order_due(r, int(lines.size())));
    Probe p("ORDER.TRN");
    ASSERT_EQ(p.insert(&r, OR_HEADER_LEN + OR_LINE_LEN * int(lines.size())), 0);
}

// Every booking on file in key-0 (date) order.
inline std::vector<OrderRecord> bookings() {
    std::vector<OrderRecord> out;
    Probe p("ORDER.TRN");
    for (int st = p.call(B_GET_FIRST); st == 0; st = p.call(B_GET_NEXT)) {
        OrderRecord r{};
        std::memcpy(&r, p.buf, p.len);
        out.push_back(r);
    }
    return out;
}

// The product record of an item as stored.
inline ProductRecord stored_item(const std::string& code, int* layers = nullptr) {
    Probe p("PRODUCT.MST");
    ProductRecord r{};
    EXPECT_EQ(p.find(padded(code, 16).c_str(), 17), 0) << code;
    std::memcpy(&r, p.buf, p.len);
    if (layers) *layers = product_layer_count(p.len);
    return r;
}

inline double onhand(const std::string& code) {
    int n = 0;
    ProductRecord r = stored_item(code, &n);
    return product_onhand_qty(r, n);
}

// Every record of the data files, as recutil dumps them.
inline std::vector<std::string> all_files() {
    std::vector<std::string> out;
    for (const char* f : {"PRODUCT.MST", "STKCARD.MST", "ORDER.TRN", "INVOICE.TRN"})
        for (const std::string& line : dump(f)) out.push_back(std::string(f) + " " + line);
    return out;
}

// ---- Typing a delivery order ------------------------------------------------

// Append up to the grid: proposed number, today's date, customer C1, and
// past the due date, pay terms, P/O No. and salesman.
inline void type_do_head() {
    headless_keys({'A', KEY_ENTER, KEY_ENTER});
    type_field("C1");
    headless_keys({KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER});
}

// In the grid's current row: the item, past its description, the quantity.
inline void type_do_line(const char* item, const char* qty) {
    type_field(item);
    headless_keys({KEY_RIGHT});
    type_field(qty);
}

// The next row of the grid (from the unit column of the row above).
inline void next_row() { headless_keys({KEY_DOWN, KEY_CTRL_HOME}); }

inline std::vector<InvoiceRecord> invoices() {
    std::vector<InvoiceRecord> out;
    Probe p("INVOICE.TRN");
    for (int st = p.call(B_GET_FIRST); st == 0; st = p.call(B_GET_NEXT)) {
        InvoiceRecord r{};
        std::memcpy(&r, p.buf, p.len);
        out.push_back(r);
    }
    return out;
}

inline StockCard card_of(const std::string& code, int* entries) {
    Probe p("STKCARD.MST");
    StockCard c{};
    EXPECT_EQ(p.find(padded(code, 16).c_str(), 17), 0);
    std::memcpy(&c, p.buf, p.len);
    *entries = (p.len - SC_HEADER_LEN) / SC_ENTRY_LEN;
    return c;
}

}  // namespace st
