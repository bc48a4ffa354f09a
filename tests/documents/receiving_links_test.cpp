// Receiving reports whose links to other records have changed under them: an
// item that has left the inventory master, a unit cost exactly between two
// four-place values.
#include "docs_fixture.h"
#include "documents/purchase.h"
#include "documents/receive.h"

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
