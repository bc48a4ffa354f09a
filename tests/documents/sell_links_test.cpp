// Delivery orders whose links to other records have changed under them, and
// stock counted in cents: an item that has left the inventory master, a
// record that cannot be read inside the save, lots that add up exactly.
#include "documents/documents.h"
#include "records/data_screen.h"
#include "sales_fixture.h"

using namespace st;

namespace {

void item_deleted(const char* code) {
    for (const char* file : {"STKCARD.MST", "PRODUCT.MST"}) {
        Probe p(file);
        ASSERT_EQ(p.find(padded(code, 16).c_str(), 17), 0) << file;
        ASSERT_EQ(p.call(B_DELETE), 0) << file;
    }
}

}  // namespace

// 0.70 + 0.10 as doubles falls short of 0.80: the stock is counted in cents.
TEST(SellLinks, SellingExactlyWhatLotsWithDecimalsHold) {
    start_sales();
    put_stock("ITEM1", {{"0.70", "2.0000", CL_PURCHASE}, {"0.10", "3.0000", CL_PURCHASE}});
    type_do_head();
    type_do_line("ITEM1", "0.80");
    headless_then([] { EXPECT_STREQ(invoice_rec.lines[0].unit_cost, "2.1250"); });
    headless_keys({KEY_F10, 'E'});
    EXPECT_EQ(commercial_invoice(), 0);
    ASSERT_EQ(invoices().size(), 1u);
    EXPECT_DOUBLE_EQ(onhand("ITEM1"), 0);
    EXPECT_STREQ(stored_item("ITEM1").cogs, "1.70");
}

TEST(SellLinks, ADeletedItemIsSkippedWhenTheOrderIsTakenBack) {
    start_sales();
    put_stock("ITEMA", {{"20.00", "1.0000", CL_PURCHASE}});
    put_stock("ITEMB", {{"5.00", "1.0000", CL_PURCHASE}});
    type_do_head();
    type_do_line("ITEMA", "6");
    next_row();
    type_do_line("ITEMB", "2");
    headless_keys({KEY_F10});
    headless_then([] { item_deleted("ITEMB"); });
    headless_keys({'D', 'D'});
    expect_box("Item ITEMB is no longer on file; line 2 had nothing to take back.");
    headless_keys({'E'});
    EXPECT_EQ(commercial_invoice(), 0);
    EXPECT_TRUE(invoices().empty());
    EXPECT_DOUBLE_EQ(onhand("ITEMA"), 20);
}

// An item deleted between typing the line and F10: the save names it and
// the D/O stays in edit as typed.
TEST(SellLinks, ANewLineWhoseItemWentRefusesTheSaveNamingIt) {
    start_sales();
    put_stock("ITEMA", {{"20.00", "1.0000", CL_PURCHASE}});
    put_stock("ITEMB", {{"5.00", "1.0000", CL_PURCHASE}});
    type_do_head();
    type_do_line("ITEMA", "6");
    next_row();
    type_do_line("ITEMB", "2");
    static std::vector<std::string> before;
    headless_then([] {
        item_deleted("ITEMB");
        before = all_files();
    });
    headless_keys({KEY_F10});
    expect_box("Item ITEMB is no longer on file (line 2).");
    headless_then([] {
        EXPECT_EQ(all_files(), before);
        EXPECT_STREQ(invoice_rec.lines[1].qty, "2");
    });
    headless_keys({KEY_ESC, 'E'});
    EXPECT_EQ(commercial_invoice(), 0);
    EXPECT_TRUE(invoices().empty());
}

// A read inside the save that fails (a connection lost, a file gone) says
// its own status, never that the stock fell short; nothing is written.
TEST(SellLinks, AFailedReadInsideTheSaveSaysItsStatus) {
    start_sales();
    put_stock("ITEMA", {{"20.00", "1.0000", CL_PURCHASE}});
    static std::vector<std::string> before;
    before = all_files();
    type_do_head();
    type_do_line("ITEMA", "6");
    do_post_fault = [](int step) {
        if (step == DP_WRITTEN) db_call(B_CLOSE, &product_file);
        return 0;
    };
    headless_keys({KEY_F10});
    expect_box("BTRIEVE error on status 3.");
    headless_then([] {
        do_post_fault = nullptr;
        EXPECT_FALSE(on_screen("Quantity greater than onhand amount"));
        EXPECT_EQ(all_files(), before);
        EXPECT_TRUE(open_data_file(&product_file, "PRODUCT.MST"));
    });
    headless_keys({KEY_ESC, 'E'});
    EXPECT_EQ(commercial_invoice(), 0);
    EXPECT_TRUE(invoices().empty());
}

// D/Os ship against a booking by its customer and P/O No.: once goods are
// shipped, both stay; a D/O number is never blank.
TEST(SellLinks, AShippedBookingKeepsItsCustomerAndPoNumber) {
    start_sales();
    put_party("CUSTOMER.MST", "C2", "Customer Two");
    put_stock("ITEM1", {});
    put_booking("26/12/01", "000001", {{"ITEM1", "5.00", "2.00"}});
    headless_keys({'U', KEY_ENTER, KEY_CTRL_Y});
    type_field("C2");
    expect_refusal("Already shipped as booking",
                   [] { EXPECT_EQ(headless_row(3, 66, 12), padded("C1", 12)); });
    headless_keys({KEY_ENTER, KEY_CTRL_Y});
    headless_type("000099");  // six digits end the field
    expect_refusal("Already shipped as booking",
                   [] { EXPECT_EQ(headless_row(4, 66, 6), "000001"); });
    headless_keys({KEY_ESC, 'E'});
    EXPECT_EQ(order_entries(), 0);
    std::vector<OrderRecord> b = bookings();
    EXPECT_STREQ(b[0].h.customer_code, padded("C1", 12).c_str());
    EXPECT_STREQ(b[0].h.cust_po_no, "000001");
}

TEST(SellLinks, ADeliveryOrderNumberIsNeverBlank) {
    start_sales();
    type_do_head();
    headless_keys({KEY_F10});
    headless_keys({'U', KEY_CTRL_Y, KEY_ENTER});
    expect_refusal("Please enter document number",
                   [] { EXPECT_EQ(headless_row(2, 66, 6), "000001"); });
    headless_keys({KEY_ESC, 'E'});
    EXPECT_EQ(commercial_invoice(), 0);
    EXPECT_STREQ(invoices()[0].h.do_no, "000001");
}
