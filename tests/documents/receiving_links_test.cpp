// Receiving reports whose links to other records have changed under them: an
// item that has left the inventory master, a unit cost exactly between two
// four-place values.
#include "docs_fixture.h"
#include "documents/purchase.h"
#include "documents/receive.h"
#include "documents/receive_internal.h"
#include "stock/closing.h"

using namespace dt;

namespace {

void append_against_po() {
    headless_keys({'A', KEY_ENTER, KEY_ENTER, KEY_ENTER});
    headless_type("000001");
}

// The item and its stock card gone, as the inventory master deletes them.
void item_deleted(const char* code) {
    remove_record("STKCARD.MST", padded(code, 16), 17);
    remove_record("PRODUCT.MST", padded(code, 16), 17);
}

int rr_grid_rows() { return rr_grid.nrows; }

}  // namespace

TEST(ReceivingLinks, ADeletedItemIsSkippedWhenTheReportIsTakenBack) {
    start_company();
    put_po(
        make_po("000001", {{"ITEM1", "5.00", "10.00", "", ""}, {"ITEM2", "3.00", "10.00", "", ""}}),
        2);
    append_against_po();
    headless_keys({KEY_F10});
    headless_then([] { item_deleted("ITEM2"); });
    headless_keys({'D'});
    expect_box("Do you really want to erase current record?");
    expect_box("Item ITEM2 is no longer on file; line 2 had nothing to take back.");
    headless_keys({'E'});
    receiving_report();

    EXPECT_EQ(dump("RECEIVE.TRN").size(), 0u);
    int layers = -1, entries = -1;
    read_item("ITEM1", &layers);
    read_card("ITEM1", &entries);
    EXPECT_EQ(layers, 0);
    EXPECT_EQ(entries, 0);
    PurchaseRecord po = read_po("000001");
    EXPECT_STREQ(po.lines[0].received, "0.00");
    EXPECT_STREQ(po.lines[1].received, "0.00");
}

TEST(ReceivingLinks, AnUpdateDroppingTheDeletedItemsRowGoesThrough) {
    start_company();
    put_po(
        make_po("000001", {{"ITEM1", "5.00", "10.00", "", ""}, {"ITEM2", "3.00", "10.00", "", ""}}),
        2);
    append_against_po();
    headless_keys({KEY_F10});
    headless_then([] { item_deleted("ITEM2"); });
    headless_keys({'U', KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_CTRL_Y, KEY_F10});
    expect_box("Item ITEM2 is no longer on file; line 2 had nothing to take back.");
    headless_keys({'E'});
    receiving_report();

    int len = 0;
    read_rr("000001", &len);
    EXPECT_EQ(len, RR_FIXED_LEN + RR_LINE_LEN);
    int layers = 0;
    EXPECT_STREQ(read_item("ITEM1", &layers).layers[0].quantity, "5.00");
    EXPECT_EQ(layers, 1);
    PurchaseRecord po = read_po("000001");
    EXPECT_STREQ(po.lines[0].received, "5.00");
    EXPECT_STREQ(po.lines[1].received, "0.00");
}

// 32 units for 1.00 cost 0.03125 each: half up gives 0.0313 (a plain
// "%.4f" of the binary value gives 0.0312), as the delivery order rounds.
TEST(ReceivingLinks, UnitCostRoundsHalfUpToFourPlaces) {
    start_company();
    put_po(make_po("000001", {{"ITEM1", "32.00", "1.00", "31", ""}}), 1);
    append_against_po();
    headless_keys({KEY_F10, 'E'});
    receiving_report();
    ProductRecord item = read_item("ITEM1");
    EXPECT_STREQ(item.layers[0].unit_cost, "0.0313");
    EXPECT_STREQ(item.totals[MV_PURCHASE].value, "1.00");
}

// R/Rs name their P/O by number and take its vendor: once goods are
// received, both stay; a document number is never blank.
TEST(ReceivingLinks, AReceivedPoKeepsItsNumberAndVendor) {
    start_company();
    put_party("VENDOR.MST", "V2", "Vendor Two");
    put_po(make_po("000001", {{"ITEM1", "5.00", "10.00", "", "2.00"}}), 1);
    headless_keys({'U', KEY_CTRL_Y});
    headless_type("000099");  // six digits end the field
    expect_refusal("This P/O has already received",
                   [] { EXPECT_EQ(headless_row(2, 66, 6), "000001"); });
    headless_keys({KEY_ENTER, KEY_ENTER, KEY_CTRL_Y});
    type_field("V2");
    expect_refusal("This P/O has already received",
                   [] { EXPECT_EQ(headless_row(2, 11, 12), padded("V1", 12)); });
    headless_keys({KEY_F10, 'E'});
    purchase_order();
    PurchaseRecord po = read_po("000001");
    EXPECT_STREQ(po.h.vendor_code, padded("V1", 12).c_str());
}

TEST(ReceivingLinks, ADocumentNumberIsNeverBlank) {
    start_company();
    put_po(make_po("000001", {{"ITEM1", "5.00", "10.00", "", ""}}), 1);
    headless_keys({'U', KEY_CTRL_Y, KEY_ENTER});
    expect_refusal("Please enter document number",
                   [] { EXPECT_EQ(headless_row(2, 66, 6), "000001"); });
    headless_keys({KEY_ESC, 'E'});
    purchase_order();

    append_against_po();
    headless_keys({KEY_F10});
    headless_keys({'U', KEY_CTRL_Y, KEY_ENTER});
    expect_refusal("Please enter document number",
                   [] { EXPECT_EQ(headless_row(2, 65, 6), "000001"); });
    headless_keys({KEY_ESC, 'E'});
    receiving_report();
    read_rr("000001");
    EXPECT_STREQ(read_po("000001").h.po_no, "000001");
}

// The P/O's vendor has left VENDOR.MST: the R/R asks, as for a typed code.
TEST(ReceivingLinks, APoWhoseVendorIsGoneAsksToAddIt) {
    start_company();
    put_po(make_po("000001", {{"ITEM1", "5.00", "10.00", "", ""}}, "V9"), 1);
    append_against_po();
    expect_box("New or non-existing code. Add new one?", KEY_ESC);
    headless_then([] {
        EXPECT_EQ(headless_row(5, 65, 6), "      ") << "the P/O No. reverts";
        EXPECT_EQ(rr_grid_rows(), 0);
    });
    headless_type("000001");
    expect_box("New or non-existing code. Add new one?");  // Enter: INSERT
    headless_type("Vendor Nine");
    headless_keys({KEY_F10});  // the vendor master's add-new form stores it
    headless_then([] { EXPECT_EQ(rr_grid_rows(), 1); });
    headless_keys({KEY_F10, 'E'});
    receiving_report();
    EXPECT_STREQ(read_rr("000001").h.vendor_code, padded("V9", 12).c_str());
    Probe v("VENDOR.MST");
    ASSERT_EQ(v.find(padded("V9", 12).c_str(), 13), 0);
    EXPECT_STREQ(reinterpret_cast<const CustomerRecord*>(v.buf)->name, "Vendor Nine");
}

// Re-saving an R/R after changing one line leaves the others in place: the
// untouched ITEM1 lot stays the oldest (a lot posted again would go after
// R/R 000002's lot of the same date), its card entry where it was.
TEST(ReceivingLinks, AnUpdateLeavesUntouchedLinesAsPosted) {
    start_company();
    put_po(
        make_po("000001", {{"ITEM1", "5.00", "10.00", "", ""}, {"ITEM2", "3.00", "10.00", "", ""}}),
        2);
    put_po(make_po("000002", {{"ITEM1", "4.00", "12.00", "", ""}}), 1);
    append_against_po();
    headless_keys({KEY_F10});
    headless_keys({'A', KEY_ENTER, KEY_ENTER, KEY_ENTER});
    headless_type("000002");
    headless_keys({KEY_F10});
    headless_keys(
        {'P', 'U', KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_RIGHT, KEY_RIGHT});
    type_field("2");  // ITEM2 3 -> 2
    headless_keys({KEY_F10, 'E'});
    receiving_report();

    int layers = 0, entries = 0;
    ProductRecord item1 = read_item("ITEM1", &layers);
    ASSERT_EQ(layers, 2);
    EXPECT_STREQ(item1.layers[0].document, "000001");
    EXPECT_STREQ(item1.layers[1].document, "000002");
    StockCard card = read_card("ITEM1", &entries);
    ASSERT_EQ(entries, 2);
    EXPECT_STREQ(card.entries[0].document, "000001");
    EXPECT_STREQ(read_item("ITEM2").layers[0].quantity, "2");
    PurchaseRecord po = read_po("000001");
    EXPECT_STREQ(po.lines[0].received, "5.00");
    EXPECT_STREQ(po.lines[1].received, "2.00");
}

// An R/R posted before the last End of period cannot be deleted nor
// changed in what it posts; its tax rate still can.
TEST(ReceivingLinks, AReportOfAClosedPeriodStays) {
    start_company();
    ASSERT_EQ(create_file(&file_specs[FS_SUMMARY]), 0);
    put_po(make_po("000001", {{"ITEM1", "5.00", "10.00", "", ""}}), 1);
    append_against_po();
    headless_keys({KEY_F10, 'E'});
    receiving_report();
    ASSERT_EQ(close_period(), 0);
    std::string before = dump("PRODUCT.MST")[0];

    headless_keys({'D'});
    expect_box("Do you really want to erase current record?");
    expect_box("This document belongs to a closed period.");
    headless_keys({'U', KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_RIGHT, KEY_RIGHT});
    type_field("4");
    headless_keys({KEY_F10});
    expect_box("This document belongs to a closed period.");
    headless_keys({KEY_ESC});
    headless_keys({'U', KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_PGDN});
    type_field("8.00");  // the tax rate posts nothing
    headless_keys({KEY_F10, 'E'});
    receiving_report();

    ReceiveRecord rr = read_rr("000001");
    EXPECT_STREQ(rr.lines[0].qty, "5.00");
    EXPECT_STREQ(rr.h.tax_rate, "8.00");
    EXPECT_EQ(dump("PRODUCT.MST")[0], before);
    EXPECT_STREQ(read_po("000001").lines[0].received, "5.00");
}

// The deleted item's row stays as it was: an Update of the other row goes
// through without touching it.
TEST(ReceivingLinks, AnUpdateKeepingTheDeletedItemsRowGoesThrough) {
    start_company();
    put_po(
        make_po("000001", {{"ITEM1", "5.00", "10.00", "", ""}, {"ITEM2", "3.00", "10.00", "", ""}}),
        2);
    append_against_po();
    headless_keys({KEY_F10});
    headless_then([] { item_deleted("ITEM2"); });
    headless_keys({'U', KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_RIGHT, KEY_RIGHT});
    type_field("4");  // ITEM1 5 -> 4
    headless_keys({KEY_F10, 'E'});
    receiving_report();

    ReceiveRecord rr = read_rr("000001");
    EXPECT_STREQ(rr.lines[0].qty, "4");
    EXPECT_STREQ(rr.lines[1].item_code, padded("ITEM2", 16).c_str());
    EXPECT_STREQ(read_item("ITEM1").layers[0].quantity, "4");
    PurchaseRecord po = read_po("000001");
    EXPECT_STREQ(po.lines[0].received, "4.00");
    EXPECT_STREQ(po.lines[1].received, "3.00");
}
