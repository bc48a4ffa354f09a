// Delivery orders whose links to other records have changed under them, and
// stock counted in cents: an item that has left the inventory master, a
// record that cannot be read inside the save, lots that add up exactly.
#include "documents/documents.h"
#include "records/data_screen.h"
#include "sales_fixture.h"
#include "stock/closing.h"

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

// Bookings know what each D/O shipped: deleting one takes back exactly what
// it shipped, never what another D/O on file shipped.
TEST(SellLinks, ADeleteTakesBackOnlyWhatThatOrderShipped) {
    start_sales();
    put_stock("ITEMA", {{"20.00", "1.0000", CL_PURCHASE}});
    put_booking("26/12/01", "000001", {{"ITEMA", "4.00", ""}});
    type_do_head();
    type_do_line("ITEMA", "10");  // ships 4 to 000001
    headless_keys({KEY_F10});
    headless_then([] { put_booking("26/12/02", "000002", {{"ITEMA", "5.00", ""}}); });
    type_do_head();
    type_do_line("ITEMA", "3");  // ships 3 to 000002
    headless_keys({KEY_F10});
    headless_keys({'P', 'D', 'D', 'E'});  // D/O 000001 goes
    EXPECT_EQ(commercial_invoice(), 0);

    ASSERT_EQ(invoices().size(), 1u);
    std::vector<OrderRecord> b = bookings();
    EXPECT_STREQ(b[0].lines[0].shipped, "");
    EXPECT_EQ(b[0].h.due_in, 1);
    EXPECT_STREQ(b[1].lines[0].shipped, "3.00") << "D/O 000002 is still on file";
    EXPECT_EQ(b[1].h.due_in, 1);
    Probe s("SHIPPED.TRN");
    EXPECT_NE(s.find("000001", 7), 0);
    ASSERT_EQ(s.find("000002", 7), 0);
    ASSERT_EQ(shipped_entry_count(s.len), 1);
    EXPECT_STREQ(reinterpret_cast<const ShippedRecord*>(s.buf)->entries[0].qty, "3.00");
}

// F2 on the P/O No. takes booking 000002: the save ships 000002, not the
// customer's older booking.
TEST(SellLinks, TheBookingTakenWithF2IsShippedFirst) {
    start_sales();
    put_stock("ITEMA", {{"20.00", "1.0000", CL_PURCHASE}});
    put_booking("26/12/01", "000001", {{"ITEMA", "4.00", ""}});
    put_booking("26/12/02", "000002", {{"ITEMA", "5.00", ""}});
    headless_keys({'A', KEY_ENTER, KEY_ENTER});
    type_field("C1");
    headless_keys({KEY_ENTER, KEY_ENTER, KEY_F2, KEY_DOWN, KEY_ENTER});  // booking 000002
    headless_then([] { EXPECT_STREQ(invoice_rec.h.cust_po_no, "000002"); });
    headless_keys({KEY_F10, 'E'});
    EXPECT_EQ(commercial_invoice(), 0);
    std::vector<OrderRecord> b = bookings();
    EXPECT_STREQ(b[0].lines[0].shipped, "");
    EXPECT_STREQ(b[1].lines[0].shipped, "5.00");
    EXPECT_EQ(b[1].h.due_in, 0);
}

// Both copies took booking 000002 with F2; the other saved first. This
// copy's sale stands, and the user is told it shipped nothing against it.
TEST(SellLinks, ABookingShippedMeanwhileIsNamed) {
    start_sales();
    put_stock("ITEMA", {{"20.00", "1.0000", CL_PURCHASE}});
    put_booking("26/12/01", "000001", {{"ITEMA", "4.00", ""}});
    put_booking("26/12/02", "000002", {{"ITEMA", "5.00", ""}});
    headless_keys({'A', KEY_ENTER, KEY_ENTER});
    type_field("C1");
    headless_keys({KEY_ENTER, KEY_ENTER, KEY_F2, KEY_DOWN, KEY_ENTER});
    headless_then([] {
        // As the other copy's D/O leaves booking 000002: shipped in full.
        Probe p("ORDER.TRN", OK_CUSTOMER_PO);
        char key[21] = {};
        std::memcpy(key, "C1          ", 12);
        std::memcpy(key + 13, "000002", 6);
        std::memcpy(p.key, key, sizeof key);
        ASSERT_EQ(p.call(B_GET_EQUAL), 0);
        OrderRecord* r = reinterpret_cast<OrderRecord*>(p.buf);
        std::strcpy(r->lines[0].shipped, "5.00");
        r->h.due_in = 0;
        ASSERT_EQ(p.call(B_UPDATE), 0);
    });
    headless_keys({KEY_F10});
    expect_box("Booking 000002 was already shipped; this D/O shipped nothing against it.");
    headless_keys({'E'});
    EXPECT_EQ(commercial_invoice(), 0);
    ASSERT_EQ(invoices().size(), 1u);
    EXPECT_DOUBLE_EQ(onhand("ITEMA"), 15);
    std::vector<OrderRecord> b = bookings();
    EXPECT_STREQ(b[0].lines[0].shipped, "4.00") << "the customer's other open booking";
    EXPECT_STREQ(b[1].lines[0].shipped, "5.00");
}

// Re-saving a D/O after changing one line leaves the others as they were:
// the untouched PAP line keeps its 3.0000 cost, though the older lot it
// took from is gone by now.
TEST(SellLinks, AnUpdateLeavesUntouchedLinesAsPosted) {
    start_sales();
    put_stock("PAP", {{"2.00", "3.0000", CL_PURCHASE}, {"10.00", "3.5000", CL_PURCHASE}});
    put_stock("SOAP", {{"10.00", "1.0000", CL_PURCHASE}});
    type_do_head();
    type_do_line("PAP", "2");
    next_row();
    type_do_line("SOAP", "1");
    headless_keys({KEY_F10});
    type_do_head();
    type_do_line("PAP", "1");  // takes 3.50
    headless_keys({KEY_F10});
    static std::string card_before;
    headless_then([] {
        int entries = 0;
        StockCard c = card_of("PAP", &entries);
        card_before.assign(reinterpret_cast<const char*>(&c),
                           size_t(SC_HEADER_LEN + SC_ENTRY_LEN * entries));
        EXPECT_STREQ(stored_item("PAP").cogs, "9.50");
    });
    headless_keys({'P', 'U', KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER,
                   KEY_ENTER, KEY_RIGHT, KEY_RIGHT, KEY_DOWN});
    type_field("2");  // SOAP 1 -> 2
    headless_keys({KEY_F10, 'E'});
    EXPECT_EQ(commercial_invoice(), 0);

    std::vector<InvoiceRecord> all = invoices();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_STREQ(all[0].lines[0].unit_cost, "3.0000");
    EXPECT_STREQ(all[0].lines[1].qty, "2");
    EXPECT_STREQ(stored_item("PAP").cogs, "9.50");
    EXPECT_DOUBLE_EQ(onhand("PAP"), 9);
    EXPECT_DOUBLE_EQ(onhand("SOAP"), 8);
    int entries = 0;
    StockCard c = card_of("PAP", &entries);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&c),
                          size_t(SC_HEADER_LEN + SC_ENTRY_LEN * entries)),
              card_before);
}

// A D/O posted before the last End of period: it cannot be deleted nor
// changed in what it posts; its pay terms still can.
TEST(SellLinks, ADeliveryOrderOfAClosedPeriodStays) {
    start_sales();
    ASSERT_EQ(create_file(&file_specs[FS_SUMMARY]), 0);
    put_stock("ITEMA", {{"20.00", "1.0000", CL_PURCHASE}});
    type_do_head();
    type_do_line("ITEMA", "6");
    headless_keys({KEY_F10, 'E'});
    EXPECT_EQ(commercial_invoice(), 0);
    ASSERT_EQ(close_period(), 0);

    headless_keys({'D', 'D'});
    expect_box("This document belongs to a closed period.");
    headless_keys({'U', KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER});
    type_field("NET 30");
    headless_keys({KEY_F10});  // posts nothing: saved
    headless_keys({'U', KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER,
                   KEY_RIGHT, KEY_RIGHT});
    type_field("5");
    headless_keys({KEY_F10});
    expect_box("This document belongs to a closed period.");
    headless_keys({KEY_ESC, 'E'});
    EXPECT_EQ(commercial_invoice(), 0);

    std::vector<InvoiceRecord> all = invoices();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_STREQ(all[0].lines[0].qty, "6");
    EXPECT_STREQ(all[0].h.pay_terms, "NET 30");
    EXPECT_DOUBLE_EQ(onhand("ITEMA"), 14);
    ProductRecord item = stored_item("ITEMA");
    EXPECT_STREQ(item.totals[MV_SALES].quantity, "") << "the closed period's sales stay closed";
    EXPECT_STREQ(item.cogs, "");
}

TEST(SellLinks, AnUpdateKeepingTheDeletedItemsRowGoesThrough) {
    start_sales();
    put_stock("ITEMA", {{"20.00", "1.0000", CL_PURCHASE}});
    put_stock("ITEMB", {{"5.00", "1.0000", CL_PURCHASE}});
    type_do_head();
    type_do_line("ITEMA", "6");
    next_row();
    type_do_line("ITEMB", "2");
    headless_keys({KEY_F10});
    headless_then([] { item_deleted("ITEMB"); });
    headless_keys({'U', KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER,
                   KEY_RIGHT, KEY_RIGHT});
    type_field("4");  // ITEMA 6 -> 4
    headless_keys({KEY_F10, 'E'});
    EXPECT_EQ(commercial_invoice(), 0);
    std::vector<InvoiceRecord> all = invoices();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_STREQ(all[0].lines[0].qty, "4");
    EXPECT_STREQ(all[0].lines[1].qty, "2");
    EXPECT_DOUBLE_EQ(onhand("ITEMA"), 16);
}

// The other copy deleted the D/O while this copy was changing it: F10 says
// so, as for a changed one, and writes nothing; so does Esc, which cannot
// show it as stored.
TEST(SellLinks, AnUpdateOfADeliveryOrderTheOtherCopyDeletedSaysSo) {
    start_sales();
    put_stock("ITEMA", {{"20.00", "1.0000", CL_PURCHASE}});
    type_do_head();
    type_do_line("ITEMA", "6");
    headless_keys({KEY_F10, 'U', KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER,
                   KEY_ENTER, KEY_RIGHT, KEY_RIGHT});
    type_field("5");
    static std::vector<std::string> before;
    headless_then([] {
        Probe p("INVOICE.TRN");
        ASSERT_EQ(p.find("000001", 7), 0);
        ASSERT_EQ(p.call(B_DELETE), 0);
        before = all_files();
    });
    headless_keys({KEY_F10});
    expect_box("This document was deleted by another user.");
    headless_then([] { EXPECT_EQ(all_files(), before); });
    headless_keys({KEY_ESC});
    expect_box("This document was deleted by another user.");
    headless_keys({'E'});
    EXPECT_EQ(commercial_invoice(), 0);
    EXPECT_TRUE(invoices().empty());
}
