// Helpers of the return and count scenarios: the documents' company with a
// customer and the return and count files, lots posted from outside the
// screens, and the books read back as short texts.
#pragma once

#include <cstdio>
#include <string>

#include "docs_fixture.h"
#include "documents/invoice.h"
#include "documents/returns.h"
#include "stock/stock.h"

namespace rt {

using namespace dt;

inline void start_returns_company() {
    start_company();
    for (int f : {FS_SUMMARY, FS_ORDER, FS_INVOICE, FS_VENDRET, FS_CUSTRET, FS_STKCOUNT})
        ASSERT_EQ(create_file(&file_specs[f]), 0);
    put_party("CUSTOMER.MST", "C1", "Customer One", "Joe", "0");
}

// One line posted from outside the screens, as a document would post it.
inline void post_line(uint8_t op, uint8_t kind, uint8_t direction, const std::string& item,
                      const char* date, const char* doc, const char* qty, const char* unit_cost,
                      double amount, const char* cost = nullptr) {
    start_files_for_posting();
    std::string code = padded(item, 16);
    PostingLine p = {op, kind, direction, code.c_str(), date, doc, qty, unit_cost, amount, cost};
    ASSERT_EQ(post_lines(&p, 1), 0);
    stop_files_for_posting();
}

// A receipt of qty at cost under doc (an R/R's lot).
inline void receive(const std::string& item, const char* doc, const char* qty, const char* cost,
                    const char* date = "27/01/05") {
    post_line(PL_POST, MV_PURCHASE, SC_IN, item, date, doc, qty, cost,
              text_value(qty) * text_value(cost));
}

// The item's lots as "qty@cost doc" joined by "; ".
inline std::string lots(const std::string& item) {
    int n = 0;
    ProductRecord r = read_item(item, &n);
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (i) s += "; ";
        s += std::string(r.layers[i].quantity) + "@" + r.layers[i].unit_cost + " " +
             r.layers[i].document;
    }
    return s;
}

// The item's card entries as "doc in qty" / "doc out qty" joined by "; ".
inline std::string entries(const std::string& item) {
    int n = 0;
    StockCard c = read_card(item, &n);
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (i) s += "; ";
        s += std::string(c.entries[i].document) +
             (c.entries[i].direction == SC_IN ? " in " : " out ") + c.entries[i].quantity;
    }
    return s;
}

// The invariant of the books: for every item the lots hold what the card's
// balance says is on hand.
inline void expect_books_agree() {
    Probe p("PRODUCT.MST");
    for (int st = p.call(B_GET_FIRST); st == 0; st = p.call(B_GET_NEXT)) {
        ProductRecord r{};
        std::memcpy(&r, p.buf, p.len);
        int layers = (p.len - PR_FIXED_LEN) / PR_LAYER_LEN;
        int n = 0;
        StockCard c = read_card(r.code, &n);
        double balance = text_value(c.balance);
        for (int i = 0; i < n; ++i)
            balance +=
                (c.entries[i].direction == SC_IN ? 1 : -1) * text_value(c.entries[i].quantity);
        EXPECT_NEAR(product_onhand_qty(r, layers), balance, 0.001) << r.code;
    }
}

// Every file the returns and counts touch, as recutil dumps it.
inline std::string dump_books() {
    std::string all;
    for (const char* f : {"PRODUCT.MST", "STKCARD.MST", "RECEIVE.TRN", "INVOICE.TRN", "VENDRET.TRN",
                          "CUSTRET.TRN", "STKCOUNT.TRN"})
        for (const std::string& line : dump(f)) all += std::string(f) + " " + line + "\n";
    return all;
}

inline std::string money(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// The stored count, return of number no; its length in *len.
inline CountRecord read_count(const std::string& no, int* len = nullptr) {
    CountRecord c{};
    Probe p("STKCOUNT.TRN");
    EXPECT_EQ(p.find(no.c_str(), 7), 0) << no;
    std::memcpy(&c, p.buf, p.len);
    if (len) *len = p.len;
    return c;
}
inline ReturnRecord read_return(const char* file, const std::string& no, int* len = nullptr) {
    ReturnRecord r{};
    Probe p(file);
    EXPECT_EQ(p.find(no.c_str(), 7), 0) << no;
    std::memcpy(&r, p.buf, p.len);
    if (len) *len = p.len;
    return r;
}

}  // namespace rt
