// Shipment analysis: the due booking lines of an item in due order with the
// stock projected to remain, from the menu and from F4 of the delivery order.
#include "documents/shipment.h"
#include "masters/inventory.h"
#include "records/record_screen.h"
#include "sales_fixture.h"

using namespace st;

// Stock starts at 100.00 and each due booking takes off its unshipped quantity: 30 leaves 70, 60
// less the 10 shipped leaves 20, and 40 leaves -20. The 99.00 line never counts because booking
// 000002 already has an ITEM1 line. Booking 000003 is still due for ITEM2, yet its ITEM1 line is
// fully shipped and gives no row.
TEST(ShipmentAnalysis, ProjectsTheStockOverTheDueBookings) {
    start_sales();
    put_stock("ITEM1", {{"100.00", "1.0000", CL_PURCHASE}});
    put_stock("ITEM2", {});
    put_booking("26/12/01", "000001", {{"ITEM1", "30.00", ""}});
    put_booking("26/12/02", "000002",
                {{"ITEM2", "5.00", ""},
                 {"ITEM1", "60.00", "10.00"},
                 {"ITEM1", "99.00", ""}});  // the first line counts
    put_booking("26/12/03", "000003", {{"ITEM1", "8.00", "8.00"}, {"ITEM2", "1.00", ""}});
    put_booking("26/12/04", "000004", {{"ITEM1", "40.00", ""}});
    put_booking("26/12/05", "000005", {{"ITEM1", "9.00", "9.00"}});  // no longer due
    // The checks and keys are queued first and run inside shipment_analysis(), called last, so
    // they see the screen while it is up.
    headless_then([] {
        EXPECT_EQ(shipment_rows, 3);
        EXPECT_DOUBLE_EQ(shipment_onhand, -20);
        EXPECT_TRUE(on_screen("Shipment Analysis")) << headless_screen();
        EXPECT_TRUE(on_screen("Foodstuff"));
        EXPECT_TRUE(on_screen("100.00 PCS")) << headless_screen();
        EXPECT_TRUE(on_screen("Order Date"));
        EXPECT_EQ(headless_row(5, 22, 16), "ITEM1           ");  // three rows up
        // These flags belong to the shared record screen, so the command must put them back on
        // leaving; the end of the test checks that.
        EXPECT_EQ(view_commands[RS_APPEND].enabled, 0);
        EXPECT_EQ(view_commands[RS_DELETE].enabled, 0);
        EXPECT_EQ(view_commands[RS_VIEW].enabled, 0);
    });
    headless_then([] {
        const char* balance[] = {"30.00", "50.00", "40.00"};
        const char* projected[] = {"70.00", "20.00", "-20.00"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_STREQ(shipment_balance[i], balance[i]);
            EXPECT_STREQ(shipment_projected[i], projected[i]);
        }
        EXPECT_NE(headless_row(13, 4, 71).find("Customer One"), std::string::npos);
    });
    headless_keys({'N'});
    // ITEM2 is still due on bookings 000002 and 000003, 5.00 and 1.00, hence two rows.
    headless_then([] { EXPECT_EQ(shipment_rows, 2); });  // ITEM2
    headless_keys({'E'});
    EXPECT_EQ(shipment_analysis(), 0);

    // Everything the command changed is back.
    for (int i : {RS_APPEND, RS_DELETE, RS_VIEW}) EXPECT_EQ(view_commands[i].enabled, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(shipment_fields[i]->editable, 1);
    // Rows 8 and 10 are the fields' usual places. The view drew them three rows higher, and a move
    // left in place would shift the next screen that uses these fields.
    EXPECT_EQ(shipment_fields[0]->row, 8);
    EXPECT_EQ(shipment_fields[2]->row, 10);
    EXPECT_EQ(grid_editable, 1);
    EXPECT_EQ(grid_can_grow, 1);
}

// The 21st booking is neither listed nor taken off: 100 less 20 bookings of 1.00 is 80, where
// counting it would give 79.
TEST(ShipmentAnalysis, ListsTwentyBookingsAtMost) {
    start_sales();
    put_stock("ITEM1", {{"100.00", "1.0000", CL_PURCHASE}});
    for (int i = 1; i <= 21; ++i) {
        // Eight characters of date and six of P/O number, each with its closing null.
        char date[9], po[7];
        std::snprintf(date, sizeof date, "26/11/%02d", i);
        std::snprintf(po, sizeof po, "%06d", i);
        put_booking(date, po, {{"ITEM1", "1.00", ""}});
    }
    headless_then([] {
        EXPECT_EQ(shipment_rows, 20);
        EXPECT_DOUBLE_EQ(shipment_onhand, 80);
    });
    headless_keys({'E'});
    EXPECT_EQ(shipment_analysis(), 0);
}

// Shipment analysis makes the inventory fields read-only while it runs. If they stayed so, or the
// commands stayed disabled, the Update below could not change the record.
TEST(ShipmentAnalysis, InventoryMasterEditsItsFieldsAfterwards) {
    start_sales();
    put_stock("ITEM1", {{"100.00", "1.0000", CL_PURCHASE}});
    headless_keys({'E'});
    EXPECT_EQ(shipment_analysis(), 0);

    headless_keys({'U'});
    type_field("ITEM9");
    type_field("Renamed");
    headless_keys({KEY_F10, 'E'});
    EXPECT_EQ(inventory_master(), 0);
    Probe p("PRODUCT.MST");
    ASSERT_EQ(p.find(padded("ITEM9", 16).c_str(), 17), 0);
    // Typing overwrites in place: the seven letters of "Renamed" cover "Item IT" of "Item ITEM1",
    // and "EM1" remains.
    EXPECT_STREQ(reinterpret_cast<ProductRecord*>(p.buf)->description, "RenamedEM1");
}

TEST(ShipmentAnalysis, F4OnTheDeliveryOrder) {
    start_sales();
    put_stock("ITEM1", {{"10.00", "1.0000", CL_PURCHASE}});
    put_stock("ITEM2", {{"10.00", "1.0000", CL_PURCHASE}});
    put_booking("26/12/01", "000001", {{"ITEM1", "4.00", ""}});
    headless_keys({'A', KEY_ENTER, KEY_ENTER});
    type_field("C1");
    headless_keys({KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER});
    type_field("ITEM1");
    headless_keys({KEY_LEFT, KEY_F4});
    headless_then([] {
        EXPECT_EQ(shipment_rows, 1);
        // 10.00 on hand less the 4.00 booked; the D/O line has no quantity yet.
        EXPECT_DOUBLE_EQ(shipment_onhand, 6);
        EXPECT_TRUE(on_screen("Shipment Analysis")) << headless_screen();
    });
    headless_keys({KEY_ESC});
    headless_then([] { EXPECT_FALSE(on_screen("Shipment Analysis")) << headless_screen(); });
    headless_keys({KEY_DOWN, KEY_CTRL_HOME});
    type_field("ITEM2");
    headless_keys({KEY_LEFT, KEY_F4});
    expect_box("No booking from customer on this item");
    headless_keys({KEY_ESC, KEY_ESC, KEY_ESC, 'E'});
    EXPECT_EQ(commercial_invoice(), 0);
}
