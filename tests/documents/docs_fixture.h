// Helpers of the document scenarios: a small company in a fresh data
// directory (removed when the test's process ends), P/Os and R/Rs put in
// and read back from outside the screens.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../masters/masters_fixture.h"
#include "documents/documents.h"
#include "documents/receive.h"
#include "records/company.h"
#include "tests/support/fixture.h"

namespace dt {

using namespace mt;

// The company's rate, the files of the two screens, a vendor with 30 credit
// days and two items with their stock cards.
inline void start_company() {
    headless_start();
    screen_init();
    for (int y = 1; y < 24; ++y)
        for (int x = 0; x < 80; ++x) put_cell(x, y, 0x70, 0xB0);
    enter_temp_dir("docs");
    for (int f : {FS_MEMO, FS_PRODUCT, FS_GROUP, FS_STKCARD, FS_CUSTOMER, FS_VENDOR, FS_PURCHASE,
                  FS_RECEIVE})
        ASSERT_EQ(create_file(&file_specs[f]), 0);
    std::memset(&company, 0, sizeof company);
    std::strcpy(company.name, "Acme Trading");
    std::strcpy(company.tax_rate, "7.00");
    put_group("FOOD", "Foodstuff");
    put_party("VENDOR.MST", "V1", "Vendor One", "Jane", "30");
    for (const char* code : {"ITEM1", "ITEM2"}) {
        ProductRecord r = make_item(code, "FOOD");
        put_text_field(r.cost, "10.00");
        put_text_field(r.price, "15.00");
        put_item(r, 0);
    }
}

struct Line {
    std::string item, qty, price, discount, received;
};

inline PurchaseRecord make_po(const std::string& no, std::vector<Line> lines,
                              const std::string& vendor = "V1") {
    PurchaseRecord po{};
    put_text_field(po.h.po_no, no);
    put_text_field(po.h.date, "90/01/10");
    put_text_field(po.h.vendor_code, padded(vendor, 12));
    put_text_field(po.h.delivery, "90/01/15");
    put_text_field(po.h.due_date, "90/02/14");
    put_text_field(po.h.tax_rate, "7.00");
    for (size_t i = 0; i < lines.size(); ++i) {
        PurchaseLine& l = po.lines[i];
        put_text_field(l.item_code, padded(lines[i].item, 16));
        put_text_field(l.qty, lines[i].qty);
        put_text_field(l.price, lines[i].price);
        put_text_field(l.discount, lines[i].discount);
        put_text_field(l.received, lines[i].received);
    }
    return po;
}

inline void put_po(const PurchaseRecord& po, int lines) {
    Probe p("PURCHASE.TRN");
    ASSERT_EQ(p.insert(&po, PO_FIXED_LEN + PO_LINE_LEN * lines), 0);
}

// The stored P/O of number no; its length in *len.
inline PurchaseRecord read_po(const std::string& no, int* len = nullptr) {
    PurchaseRecord po{};
    Probe p("PURCHASE.TRN");
    EXPECT_EQ(p.find(no.c_str(), 7), 0) << no;
    std::memcpy(&po, p.buf, p.len);
    if (len) *len = p.len;
    return po;
}

// Every data file as recutil dumps it, for comparing before and after.
inline std::string dump_all() {
    std::string all;
    for (const char* f :
         {"PRODUCT.MST", "STKCARD.MST", "VENDOR.MST", "PURCHASE.TRN", "RECEIVE.TRN"})
        for (const std::string& line : dump(f)) all += std::string(f) + " " + line + "\n";
    return all;
}

}  // namespace dt

namespace dt {

// The stored R/R of number no; its length in *len.
inline ReceiveRecord read_rr(const std::string& no, int* len = nullptr) {
    ReceiveRecord rr{};
    Probe p("RECEIVE.TRN");
    EXPECT_EQ(p.find(no.c_str(), 7), 0) << no;
    std::memcpy(&rr, p.buf, p.len);
    if (len) *len = p.len;
    return rr;
}

// An item and its card as stored.
inline ProductRecord read_item(const std::string& code, int* layers = nullptr) {
    ProductRecord r{};
    Probe p("PRODUCT.MST");
    EXPECT_EQ(p.find(padded(code, 16).c_str(), 17), 0) << code;
    std::memcpy(&r, p.buf, p.len);
    if (layers) *layers = (p.len - PR_FIXED_LEN) / PR_LAYER_LEN;
    return r;
}
inline StockCard read_card(const std::string& code, int* entries = nullptr) {
    StockCard c{};
    Probe p("STKCARD.MST");
    EXPECT_EQ(p.find(padded(code, 16).c_str(), 17), 0) << code;
    std::memcpy(&c, p.buf, p.len);
    if (entries) *entries = (p.len - SC_HEADER_LEN) / SC_ENTRY_LEN;
    return c;
}

// Removes a record from outside the screens (a failure for the screen to meet).
inline void remove_record(const char* file, const std::string& key, int key_len) {
    Probe p(file);
    ASSERT_EQ(p.find(key.c_str(), key_len), 0) << key;
    ASSERT_EQ(p.call(B_DELETE), 0);
}

}  // namespace dt

namespace dt {

// PRODUCT.MST and STKCARD.MST open in the program's own file controls, for
// posting from outside the screens.
inline void start_files_for_posting() {
    std::strcpy(static_cast<char*>(product_file.key_buf), "PRODUCT.MST");
    ASSERT_EQ(db_call(B_OPEN, &product_file), 0);
    std::strcpy(static_cast<char*>(stock_file.key_buf), "STKCARD.MST");
    ASSERT_EQ(db_call(B_OPEN, &stock_file), 0);
}
inline void stop_files_for_posting() {
    db_call(B_CLOSE, &stock_file);
    db_call(B_CLOSE, &product_file);
}

}  // namespace dt
