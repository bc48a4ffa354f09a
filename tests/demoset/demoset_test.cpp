// DEMOSET writes a coherent sample company: the files pass the record
// manager's check, every item's lots add up to its stock card, and it never
// writes over data that is there.
#include "tools/demoset/demoset.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "documents/invoice.h"
#include "documents/orders.h"
#include "documents/purchase.h"
#include "documents/receive.h"
#include "masters/group.h"
#include "masters/party.h"
#include "platform/headless.h"
#include "records/catalogue.h"
#include "records/company.h"
#include "records/layouts/product.h"
#include "records/layouts/summary.h"
#include "records/memo_file.h"
#include "stock/stock.h"
#include "tests/support/fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs demoset_run in a new temporary directory and checks the files it leaves behind. The first
// test reads them back through the program's own file blocks and compares figures that are stored
// in more than one place: receipts against purchase orders, and lots against stock cards. The
// second puts a file in the way and expects a refusal. The record buffers are global, so each pass
// opens its file, walks it from first to last and closes it again.
class Demoset : public ::testing::Test {
   protected:
    void SetUp() override {
        dir = enter_temp_dir("demoset");
        headless_start();
    }
    fs::path dir;
};

DosDateTime run_day() {
    DosDateTime d{};
    d.year = 2027;
    d.month = 1;
    d.day = 15;
    return d;
}

// Opens the file, walks it in the order of key 0 and closes it. The result is -1 if it cannot be
// opened, which no expected count can match, while an empty file gives 0.
int count_records(DbFile* f, const char* name, uint16_t max_len) {
    // The open call takes the file name from the key buffer, so the buffer is cleared of any
    // earlier key first.
    std::memset(f->key_buf, 0, KEY_BUF_SIZE);
    std::strcpy(static_cast<char*>(f->key_buf), name);
    f->key_num = 0;
    if (db_call(B_OPEN, f) != 0) return -1;
    int n = 0;
    *f->data_len = max_len;
    // A read leaves the length of the record it got in data_len, so the full room is put back
    // before the next one; otherwise a longer record would not fit the length given.
    for (int st = db_call(B_GET_FIRST, f); st == 0; st = db_call(B_GET_NEXT, f)) {
        ++n;
        *f->data_len = max_len;
    }
    db_call(B_CLOSE, f);
    return n;
}

// Returns what the command printed. If it cannot be started the text is empty, and the caller's
// check for a leading "ok: " then fails.
std::string output_of(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

}  // namespace

TEST_F(Demoset, WritesACoherentCompany) {
    ASSERT_EQ(demoset_run(run_day()), 0);

    for (const FileSpecEntry& entry : file_specs) {
        std::string out =
            output_of(std::string(VANTOR_BIN_DIR) + "/recutil check " + entry.name + " 2>&1");
        EXPECT_EQ(out.rfind("ok: ", 0), 0u) << entry.name << ": " << out;
    }

    load_company();
    EXPECT_STREQ(company.name, "Harbour Lane Office Supplies Ltd.");
    EXPECT_GT(text_value(company.tax_rate), 0);
    EXPECT_EQ(count_records(&group_file, "GROUP.MST", GR_LEN), 6);
    EXPECT_EQ(count_records(&vendor_file, "VENDOR.MST", CU_LEN), 8);
    EXPECT_EQ(count_records(&customer_file, "CUSTOMER.MST", CU_LEN), 10);
    EXPECT_EQ(count_records(&product_file, "PRODUCT.MST", PR_MAX_LEN), 40);
    EXPECT_EQ(count_records(&stock_file, "STKCARD.MST", SC_MAX_LEN), 40);
    EXPECT_GE(count_records(&memo_file, "MEMO.DAT", MEMO_BUF_BYTES), 5);
    EXPECT_EQ(count_records(&purchase_file, "PURCHASE.TRN", PO_MAX_LEN), 12);
    EXPECT_EQ(count_records(&receive_file, "RECEIVE.TRN", RR_MAX_LEN), 11);
    EXPECT_EQ(count_records(&order_file, "ORDER.TRN", OR_MAX_LEN), 8);
    EXPECT_EQ(count_records(&invoice_file, "INVOICE.TRN", IV_MAX_LEN), 10);
    EXPECT_EQ(count_records(&summary_file, "SUMMARY.DAT", SM_LEN),
              6);  // one closed period, six groups

    // Every P/O line has received what the R/Rs against it hold; some P/Os are
    // received in full, some in part or not at all.
    std::map<std::string, double> received;  // P/O number + item -> quantity
    std::strcpy(static_cast<char*>(receive_file.key_buf), "RECEIVE.TRN");
    receive_file.key_num = 0;
    ASSERT_EQ(db_call(B_OPEN, &receive_file), 0);
    // The length must be the full buffer before each read, and afterwards it tells how many lines
    // the document has.
    receive_len = RR_MAX_LEN;
    for (int st = db_call(B_GET_FIRST, &receive_file); st == 0;
         st = db_call(B_GET_NEXT, &receive_file)) {
        int n = doc_line_count(receive_len, RR_FIXED_LEN, RR_LINE_LEN);
        // Several receipts may hold the same item of the same P/O, so the quantities are summed:
        // 30.00 on one and 20.00 on another make 50.00 to compare below.
        for (int i = 0; i < n; ++i)
            received[std::string(receive_rec.h.po_no) + receive_rec.lines[i].item_code] +=
                text_value(receive_rec.lines[i].qty);
        receive_len = RR_MAX_LEN;
    }
    db_call(B_CLOSE, &receive_file);
    int po_open = 0, po_closed = 0;
    std::strcpy(static_cast<char*>(purchase_file.key_buf), "PURCHASE.TRN");
    purchase_file.key_num = 0;
    ASSERT_EQ(db_call(B_OPEN, &purchase_file), 0);
    purchase_len = PO_MAX_LEN;
    for (int st = db_call(B_GET_FIRST, &purchase_file); st == 0;
         st = db_call(B_GET_NEXT, &purchase_file)) {
        int n = doc_line_count(purchase_len, PO_FIXED_LEN, PO_LINE_LEN);
        // A line with no receipt finds no key in the map, which then yields 0, so its received
        // field must be zero too. The tolerance is half of the last of two decimals.
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(
                text_value(purchase_rec.lines[i].received),
                received[std::string(purchase_rec.h.po_no) + purchase_rec.lines[i].item_code],
                0.005)
                << purchase_rec.h.po_no << " " << purchase_rec.lines[i].item_code;
        (po_due_in(purchase_rec, n) ? po_open : po_closed) += 1;
        purchase_len = PO_MAX_LEN;
    }
    db_call(B_CLOSE, &purchase_file);
    EXPECT_GE(po_open, 3);
    EXPECT_GE(po_closed, 6);

    // Some bookings are shipped in full, some only in part.
    int open = 0, closed = 0;
    std::strcpy(static_cast<char*>(order_file.key_buf), "ORDER.TRN");
    order_file.key_num = 0;
    ASSERT_EQ(db_call(B_OPEN, &order_file), 0);
    order_len = OR_MAX_LEN;
    for (int st = db_call(B_GET_FIRST, &order_file); st == 0;
         st = db_call(B_GET_NEXT, &order_file)) {
        // The due_in flag stored in the header must agree with what order_due works out from the
        // lines.
        EXPECT_EQ(order_rec.h.due_in, order_due(order_rec, order_line_count(order_len)));
        (order_rec.h.due_in ? open : closed) += 1;
        order_len = OR_MAX_LEN;
    }
    db_call(B_CLOSE, &order_file);
    EXPECT_GE(open, 3);
    EXPECT_GE(closed, 2);

    // Every item: its lots add up to its stock card's closing balance, and
    // the opening lots are dated before the run day.
    std::memset(product_file.key_buf, 0, KEY_BUF_SIZE);
    std::strcpy(static_cast<char*>(product_file.key_buf), "PRODUCT.MST");
    product_file.key_num = 0;
    ASSERT_EQ(db_call(B_OPEN, &product_file), 0);
    // Both files stay open through the loop below, because stock_card_read looks up a card for
    // each product while the product file is being walked. The two have separate buffers, so the
    // lookup does not disturb the walk.
    std::memset(stock_file.key_buf, 0, KEY_BUF_SIZE);
    std::strcpy(static_cast<char*>(stock_file.key_buf), "STKCARD.MST");
    ASSERT_EQ(db_call(B_OPEN, &stock_file), 0);
    int items = 0, with_stock = 0, at_min = 0, above_max = 0;
    product_len = PR_MAX_LEN;
    for (int st = db_call(B_GET_FIRST, &product_file); st == 0;
         st = db_call(B_GET_NEXT, &product_file)) {
        ++items;
        int layers = product_layer_count(product_len);
        double onhand = product_onhand_qty(product_rec, layers);
        ASSERT_EQ(stock_card_read(product_rec.code, 0), 0) << product_rec.code;
        // The card's balance field is only the balance forward. The entries are applied to it to
        // get the closing balance: 10.00 with 5.00 in and 3.00 out gives 12.00.
        double balance = text_value(stock_card.balance);
        int entries = (stock_card_len - SC_HEADER_LEN) / SC_ENTRY_LEN;
        for (int i = 0; i < entries; ++i) {
            double q = text_value(stock_card.entries[i].quantity);
            balance += stock_card.entries[i].direction == SC_IN ? q : -q;
        }
        EXPECT_NEAR(onhand, balance, 0.005) << product_rec.code;
        // Dates are text with the year first, so comparing them as strings puts them in calendar
        // order.
        for (int i = 0; i < layers; ++i)
            EXPECT_LT(std::string(product_rec.layers[i].date), "27/01/15");
        if (onhand > 0) ++with_stock;
        // Items with nothing on hand are left out here, so the count shows items that are low but
        // not sold out.
        if (onhand > 0 && onhand <= text_value(product_rec.min_qty)) ++at_min;
        if (onhand > text_value(product_rec.max_qty)) ++above_max;
        product_len = PR_MAX_LEN;
    }
    db_call(B_CLOSE, &stock_file);
    db_call(B_CLOSE, &product_file);
    EXPECT_EQ(items, 40);
    EXPECT_GT(with_stock, 25);
    EXPECT_GE(at_min, 2);
    EXPECT_GE(above_max, 2);
}

TEST_F(Demoset, NeverWritesOverData) {
    // One file of the company is enough to make the run refuse, even though PRODUCT.MST is absent.
    std::FILE* f = std::fopen("GROUP.MST", "w");
    std::fputs("precious", f);
    std::fclose(f);
    EXPECT_EQ(demoset_run(run_day()), 1);
    EXPECT_FALSE(fs::exists(dir / "PRODUCT.MST"));
    // The eight bytes are the length of "precious": the file was neither replaced nor added to.
    EXPECT_EQ(fs::file_size(dir / "GROUP.MST"), 8u);
}
