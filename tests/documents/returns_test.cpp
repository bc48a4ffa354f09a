// Back to supplier and customer returns through the real screens: the goods
// leave the oldest lots (kind 1, its value the cost of what left) or come
// back at the cost they left at (kind 3, out of the cost of goods sold),
// within what the R/R received or the D/O delivered less earlier returns;
// the R/R or D/O a return names is held; Update and Delete take the old
// image back, refused once a returned lot was used.
#include "documents/purchase.h"
#include "reports/reports.h"
#include "reports/stock_ledger.h"
#include "returns_fixture.h"

using namespace rt;

namespace {

// R/R 000001 of V1: ITEM1 10 at 2.00 (its lot), then a later lot 10 at 3.00.
void received_from_vendor() {
    start_returns_company();
    receive("ITEM1", "000001", "10.00", "2.0000", "26/01/05");
    receive("ITEM1", "000002", "10.00", "3.0000", "26/01/06");
    ReceiveRecord rr{};
    put_text_field(rr.h.rr_no, "000001");
    put_text_field(rr.h.date, "26/01/05");
    put_text_field(rr.h.vendor_code, padded("V1", 12));
    put_text_field(rr.lines[0].item_code, padded("ITEM1", 16));
    put_text_field(rr.lines[0].qty, "10.00");
    put_text_field(rr.lines[0].price, "2.00");
    ASSERT_EQ(Probe("RECEIVE.TRN").insert(&rr, RR_FIXED_LEN + RR_LINE_LEN), 0);
}

// A return of V1's goods against R/R 000001: into the first row.
void append_vendor_return() {
    headless_keys({'A', KEY_ENTER});
    type_field("V1");
    headless_type("000001");  // six digits end the field
    headless_keys({KEY_ENTER, KEY_ENTER});
}

// D/O 000001 of C1 sold 15 of ITEM1 from lots 10 at 10.00 and 10 at 20.00:
// the cost of goods sold is 200.00, the line's unit cost 13.3333.
void sold_to_customer() {
    start_returns_company();
    receive("ITEM1", "000001", "10.00", "10.0000", "26/01/05");
    receive("ITEM1", "000002", "10.00", "20.0000", "26/01/06");
    post_line(PL_POST, MV_SALES, SC_OUT, "ITEM1", "26/02/01", "000001", "15.00", "30.00", 450.0);
    InvoiceRecord d{};
    put_text_field(d.h.do_no, "000001");
    put_text_field(d.h.date, "26/02/01");
    put_text_field(d.h.customer_code, padded("C1", 12));
    put_text_field(d.h.due_date, "26/03/03");
    put_text_field(d.lines[0].item_code, padded("ITEM1", 16));
    put_text_field(d.lines[0].qty, "15.00");
    put_text_field(d.lines[0].price, "30.00");
    put_text_field(d.lines[0].unit_cost, "13.3333");
    ASSERT_EQ(Probe("INVOICE.TRN").insert(&d, IV_HEADER_LEN + IV_LINE_LEN), 0);
}

void append_customer_return() {
    headless_keys({'A', KEY_ENTER});
    type_field("C1");
    headless_type("000001");
    headless_keys({KEY_ENTER, KEY_ENTER});
}

}  // namespace

TEST(BackToSupplier, AReturnLeavesTheOldestLotAtItsCostUnderItsNumber) {
    received_from_vendor();
    append_vendor_return();
    type_field("ITEM1");
    headless_keys({KEY_ENTER});  // over the description to the quantity
    headless_then([] {
        EXPECT_EQ(headless_row(2, 65, 6), "B00001");
        EXPECT_EQ(headless_row(2, 13, 10), "Vendor One");
    });
    type_field("4");
    headless_keys({KEY_F10, 'E'});
    EXPECT_EQ(back_to_supplier(), 0);

    int len = 0;
    ReturnRecord r = read_return("VENDRET.TRN", "B00001", &len);
    ASSERT_EQ(len, RT_HEADER_LEN + RT_LINE_LEN);
    EXPECT_STREQ(r.h.ref_no, "000001");
    EXPECT_STREQ(r.lines[0].price, "2.00");  // the R/R line's price: the vendor's credit
    EXPECT_STREQ(r.lines[0].unit_cost, "2.0000");
    EXPECT_EQ(lots("ITEM1"), "6.00@2.0000 000001; 10.00@3.0000 000002");
    EXPECT_EQ(entries("ITEM1"), "000001 in 10.00; 000002 in 10.00; B00001 out 4.00");
    ProductRecord item = read_item("ITEM1");
    EXPECT_STREQ(item.totals[MV_RETURN].quantity, "4.00");
    EXPECT_STREQ(item.totals[MV_RETURN].value, "8.00");  // the cost of what left, once
    EXPECT_STREQ(item.cogs, "");
    expect_books_agree();
}

TEST(BackToSupplier, NoMoreThanOnHandNorThanTheRrLeftToReturn) {
    received_from_vendor();
    append_vendor_return();
    type_field("ITEM1");
    headless_keys({KEY_ENTER});  // over the description to the quantity
    type_field("4");
    headless_keys({KEY_F10});
    append_vendor_return();
    type_field("ITEM1");
    headless_keys({KEY_ENTER});  // over the description to the quantity
    type_field("7");             // 10 received, 4 returned already
    expect_refusal("Quantity greater than received less returned");
    headless_keys({KEY_ESC, KEY_ESC, 'E'});
    back_to_supplier();
    EXPECT_EQ(dump("VENDRET.TRN").size(), 1u);

    // Without an R/R only the stock on hand limits it.
    headless_keys({'A', KEY_ENTER});
    type_field("V1");
    headless_keys({KEY_ENTER, KEY_ENTER, KEY_ENTER});
    type_field("ITEM1");
    headless_keys({KEY_ENTER});  // over the description to the quantity
    type_field("17");            // 16 on hand
    expect_refusal("Quantity greater than onhand amount");
    headless_keys({KEY_ESC, KEY_ESC, 'E'});
    back_to_supplier();
    EXPECT_EQ(dump("VENDRET.TRN").size(), 1u);
    expect_books_agree();
}

TEST(BackToSupplier, UpdateAndDeleteTakeTheGoodsBackAsTheReversalPutsThem) {
    received_from_vendor();
    append_vendor_return();
    type_field("ITEM1");
    headless_keys({KEY_ENTER});  // over the description to the quantity
    type_field("4");
    headless_keys({KEY_F10});
    // 4 -> 6: the 4 come back as an UPDATE lot, then 6 leave the oldest lots.
    headless_keys({'U', KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER});
    headless_keys({KEY_RIGHT, KEY_RIGHT});
    type_field("6");
    headless_keys({KEY_F10, 'E'});
    back_to_supplier();
    EXPECT_EQ(lots("ITEM1"), "10.00@3.0000 000002; 4.00@2.0000 UPDATE");
    ProductRecord item = read_item("ITEM1");
    EXPECT_STREQ(item.totals[MV_RETURN].quantity, "6.00");
    EXPECT_STREQ(item.totals[MV_RETURN].value, "12.00");
    EXPECT_STREQ(read_return("VENDRET.TRN", "B00001").lines[0].unit_cost, "2.0000");

    headless_keys({'D'});
    expect_box("Do you really want to erase current record?");
    headless_keys({'E'});
    headless_keys({'E'});
    back_to_supplier();
    EXPECT_EQ(dump("VENDRET.TRN").size(), 0u);
    item = read_item("ITEM1");
    EXPECT_STREQ(item.totals[MV_RETURN].quantity, "0.00");
    EXPECT_STREQ(item.totals[MV_RETURN].value, "0.00");
    EXPECT_EQ(entries("ITEM1"), "000001 in 10.00; 000002 in 10.00");
    expect_books_agree();
}

TEST(BackToSupplier, TheRrItNamesCanNeitherBeDeletedNorCutBelowTheReturn) {
    received_from_vendor();
    append_vendor_return();
    type_field("ITEM1");
    headless_keys({KEY_ENTER});  // over the description to the quantity
    type_field("4");
    headless_keys({KEY_F10, 'E'});
    back_to_supplier();
    std::string before = dump_books();

    headless_keys({'D'});
    expect_box("Do you really want to erase current record?");
    expect_box("This document is held by return B00001");
    headless_keys({'E'});
    receiving_report();
    EXPECT_EQ(dump_books(), before);
}

TEST(CustomerReturn, GoodsComeBackAtTheCostTheyLeftAtAndLeaveTheCostOfGoodsSold) {
    sold_to_customer();
    EXPECT_STREQ(read_item("ITEM1").cogs, "200.00");
    append_customer_return();
    type_field("ITEM1");
    headless_keys({KEY_ENTER});  // over the description to the quantity
    type_field("5");
    headless_keys({KEY_F10, 'E'});
    EXPECT_EQ(customer_return(), 0);

    ReturnRecord r = read_return("CUSTRET.TRN", "U00001");
    EXPECT_STREQ(r.lines[0].price, "30.00");  // the D/O's price: the customer's credit
    EXPECT_STREQ(r.lines[0].unit_cost, "13.3333");
    EXPECT_EQ(lots("ITEM1"), "5.00@20.0000 000002; 5.00@13.3333 U00001");
    ProductRecord item = read_item("ITEM1");
    EXPECT_STREQ(item.cogs, "133.33");  // 200.00 - 66.67
    EXPECT_STREQ(item.totals[MV_CLAIM].quantity, "5.00");
    EXPECT_STREQ(item.totals[MV_CLAIM].value, "66.67");
    EXPECT_EQ(entries("ITEM1"),
              "000001 in 10.00; 000002 in 10.00; 000001 out 15.00; U00001 in 5.00");
    expect_books_agree();

    // F5: each entry under its document, in the column of its direction.
    start_files_for_posting();
    ASSERT_EQ(stock_card_read(padded("ITEM1", 16).c_str(), 0), 0);
    ledger_build_rows();
    stop_files_for_posting();
    ASSERT_EQ(ledger_row_count, 4);
    const LedgerRow& sale = ledger_rows[2];
    EXPECT_STREQ(sale.document, "000001");
    EXPECT_STREQ(sale.issued, "15.00");
    EXPECT_STREQ(sale.received, "");
    const LedgerRow& back = ledger_rows[3];
    EXPECT_STREQ(back.document, "U00001");
    EXPECT_STREQ(back.received, "5.00");
    EXPECT_STREQ(back.issued, "");
    EXPECT_STREQ(back.balance, "10.00");
}

TEST(CustomerReturn, NoMoreThanTheDoDeliveredLessEarlierReturns) {
    sold_to_customer();
    append_customer_return();
    type_field("ITEM1");
    headless_keys({KEY_ENTER});  // over the description to the quantity
    type_field("5");
    headless_keys({KEY_F10});
    append_customer_return();
    type_field("ITEM1");
    headless_keys({KEY_ENTER});  // over the description to the quantity
    type_field("11");
    expect_refusal("Quantity greater than delivered less returned");
    headless_keys({KEY_ESC, KEY_ESC, 'E'});
    customer_return();
    EXPECT_EQ(dump("CUSTRET.TRN").size(), 1u);
}

TEST(CustomerReturn, ALotSoldAgainFreezesTheReturnAndTheDoIsHeld) {
    sold_to_customer();
    append_customer_return();
    type_field("ITEM1");
    headless_keys({KEY_ENTER});  // over the description to the quantity
    type_field("5");
    headless_keys({KEY_F10, 'E'});
    customer_return();
    // The next sale takes the 5 at 20.00 and 2 of the returned lot.
    post_line(PL_POST, MV_SALES, SC_OUT, "ITEM1", "27/12/31", "000002", "7.00", "30.00", 210.0);
    std::string before = dump_books();

    // A new quantity would take the lot back: refused at the save, nothing
    // written; Delete the same.
    headless_keys({'U', KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER});
    headless_keys({KEY_RIGHT, KEY_RIGHT});
    type_field("4");
    headless_keys({KEY_F10});
    expect_box("Can not change an already posted document");
    headless_keys({KEY_ESC});
    headless_keys({'D'});
    expect_box("Do you really want to erase current record?");
    expect_box("Can not change an already posted document");
    headless_keys({'E'});
    customer_return();
    EXPECT_EQ(dump_books(), before);

    // The reason posts nothing: that edit goes through, the books stay.
    headless_keys({'U', KEY_ENTER, KEY_ENTER, KEY_ENTER});
    type_field("Wrong size");
    headless_keys({KEY_F10, 'E'});
    customer_return();
    EXPECT_STREQ(read_return("CUSTRET.TRN", "U00001").h.reason, "Wrong size");
    std::string after = dump_books();
    EXPECT_EQ(after.substr(0, after.find("CUSTRET.TRN")),
              before.substr(0, before.find("CUSTRET.TRN")));

    headless_keys({'D'});
    expect_box("Do you really want to erase current record?");
    expect_box("This document is held by return U00001");
    headless_keys({'E'});
    commercial_invoice();
    EXPECT_EQ(dump_books(), after);
}

TEST(CustomerReturn, WithoutADoTheGoodsComeBackAtTheAverageCostOnHand) {
    sold_to_customer();  // 5 left at 20.00
    headless_keys({'A', KEY_ENTER});
    type_field("C1");
    headless_keys({KEY_ENTER, KEY_ENTER, KEY_ENTER});
    type_field("ITEM1");
    headless_keys({KEY_ENTER});  // over the description to the quantity
    type_field("2");
    headless_keys({KEY_F10, 'E'});
    customer_return();
    EXPECT_STREQ(read_return("CUSTRET.TRN", "U00001").lines[0].unit_cost, "20.0000");
    ProductRecord item = read_item("ITEM1");
    EXPECT_STREQ(item.cogs, "160.00");
    EXPECT_STREQ(item.totals[MV_CLAIM].value, "40.00");
    expect_books_agree();
}

// A changed return posts again only the lines that changed: the line kept
// keeps its lot, its cost and its card entry where they were.
TEST(BackToSupplier, AnUnchangedLineIsNotPostedAgain) {
    received_from_vendor();
    receive("ITEM2", "000003", "10.00", "5.0000", "26/01/07");
    headless_keys({'A', KEY_ENTER});
    type_field("V1");
    headless_keys({KEY_ENTER, KEY_ENTER, KEY_ENTER});
    type_field("ITEM1");
    headless_keys({KEY_ENTER});
    type_field("4");
    headless_keys({KEY_CTRL_HOME, KEY_DOWN});
    type_field("ITEM2");
    headless_keys({KEY_ENTER});
    type_field("1");
    headless_keys({KEY_F10});
    static std::string item1_lots, item1_entries;
    headless_then([] {
        item1_lots = lots("ITEM1");
        item1_entries = entries("ITEM1");
    });
    headless_keys({'U', KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_DOWN});
    headless_keys({KEY_RIGHT, KEY_RIGHT});
    type_field("2");
    headless_keys({KEY_F10, 'E'});
    back_to_supplier();
    EXPECT_EQ(lots("ITEM1"), item1_lots);  // no UPDATE lot: ITEM1 was not taken back
    EXPECT_EQ(entries("ITEM1"), item1_entries);
    // ITEM2's 1 came back as an UPDATE lot, then 2 left the oldest lot.
    EXPECT_EQ(lots("ITEM2"), "7.00@5.0000 000003; 1.00@5.0000 UPDATE");
    EXPECT_EQ(item1_entries, "000001 in 10.00; 000002 in 10.00; B00001 out 4.00");
    EXPECT_STREQ(read_item("ITEM2").totals[MV_RETURN].quantity, "2.00");
    expect_books_agree();
}

// The physical inventory listing counts kinds 1, 3 and 4 as they come:
// 20 received, 4 back to the vendor, 2 back from a customer, 1 short.
TEST(ReturnsInReports, ThePhysicalInventoryEndsAtTheStockOnHand) {
    start_returns_company();
    receive("ITEM1", "000001", "20.00", "2.0000", "26/01/05");
    post_line(PL_POST, MV_RETURN, SC_OUT, "ITEM1", "26/02/01", "B00001", "4.00", "2.0000", 0,
              "2.0000");
    post_line(PL_POST, MV_CLAIM, SC_IN, "ITEM1", "26/02/02", "U00001", "2.00", "2.0000", 4.0);
    post_line(PL_POST, MV_ADJUST, SC_OUT, "ITEM1", "26/02/03", "I00001", "1.00", "2.0000", 0,
              "2.0000");
    int layers = 0;
    ProductRecord item = read_item("ITEM1", &layers);
    EXPECT_NEAR(product_onhand_qty(item, layers), 17.0, 1e-9);
    headless_keys({KEY_ENTER, KEY_ENTER});
    inventory_listing_report(5);
    const std::string& out = headless_printer();
    size_t at = out.find("ITEM1");
    ASSERT_NE(at, std::string::npos) << out;
    std::string line = out.substr(at, out.find('\n', at) - at);
    size_t p = 0;
    for (const char* figure : {"20.00", "4.00", "2.00", "-1.00", "17.00"}) {
        p = line.find(figure, p);
        EXPECT_NE(p, std::string::npos) << figure << " in " << line;
    }
    expect_books_agree();
}

// A D/O keeps at least what came back against it: cutting its line below
// the return is refused at the save, and nothing moves.
TEST(CustomerReturn, TheDoCannotBeCutBelowWhatCameBack) {
    sold_to_customer();
    append_customer_return();
    type_field("ITEM1");
    headless_keys({KEY_ENTER});
    type_field("5");
    headless_keys({KEY_F10, 'E'});
    customer_return();
    static std::string before;
    headless_then([] { before = dump_books(); });
    headless_keys(
        {'U', KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER});
    headless_keys({KEY_RIGHT, KEY_RIGHT});
    type_field("3");
    headless_keys({KEY_F10});
    expect_box("Item ITEM1: 5.00 returned by U00001");
    headless_keys({KEY_ESC, 'E'});
    commercial_invoice();
    EXPECT_EQ(dump_books(), before);
}
