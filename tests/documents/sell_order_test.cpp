// Order entries: the due-in flag that follows the lines, balances against
// shipped goods, the locks shipped goods put on a booking, and the booking
// as the delivery order asks for it.
#include "documents/order_internal.h"
#include "sales_fixture.h"

using namespace st;

namespace {

// Append up to the grid: today's date, customer C1, the P/O number, today's
// delivery date, past the note.
void type_booking_head(const char* po) {
    headless_keys({'A', KEY_ENTER});
    type_field("C1");
    type_field(po);
    headless_keys({KEY_ENTER, KEY_ENTER});
}

// In the grid's current row: item, then the quantity (price left as taken).
void type_booking_line(const char* item, const char* qty) {
    type_field(item);
    headless_keys({KEY_RIGHT});
    type_field(qty);
}

}  // namespace

TEST(OrderEntries, DueInFollowsTheLinesOfANewBooking) {
    start_sales();
    put_stock("ITEM1", {});
    type_booking_head("000001");
    type_booking_line("ITEM1", "10");
    headless_then([] {
        EXPECT_TRUE(on_screen("Customer One")) << headless_screen();
        EXPECT_STREQ(ord_description[0], "Item ITEM1");
        EXPECT_STREQ(ord_balance[0], "10.00");
    });
    headless_keys({KEY_F10});
    type_booking_head("000002");  // a booking without lines
    headless_keys({KEY_F10, KEY_ESC, 'E'});
    EXPECT_EQ(order_entries(), 0);

    std::vector<OrderRecord> all = bookings();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_STREQ(all[0].h.cust_po_no, "000001");
    EXPECT_EQ(all[0].h.due_in, 1);
    EXPECT_STREQ(all[0].lines[0].item_code, "ITEM1           ");
    EXPECT_STREQ(all[0].lines[0].qty, "10");
    EXPECT_STREQ(all[0].lines[0].price, "15.00");
    EXPECT_STREQ(all[1].h.cust_po_no, "000002");
    EXPECT_EQ(all[1].h.due_in, 0);
    std::vector<std::string> rows = dump("ORDER.TRN");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(dumped_length(rows[0]), OR_HEADER_LEN + OR_LINE_LEN);
    EXPECT_EQ(dumped_length(rows[1]), OR_HEADER_LEN);
}

TEST(OrderEntries, QuantityKeepsAboveWhatWasShipped) {
    start_sales();
    put_stock("ITEM1", {});
    put_booking("26/12/01", "000001", {{"ITEM1", "10.00", "4.00"}});
    headless_then([] {
        EXPECT_STREQ(ord_shipped[0], "4.00");
        EXPECT_STREQ(ord_balance[0], "6.00");
    });
    headless_keys({'U', KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER});
    headless_keys({KEY_RIGHT, KEY_RIGHT});
    type_field("12");
    headless_then([] { EXPECT_STREQ(ord_balance[0], "8.00"); });
    headless_keys({KEY_LEFT});
    type_field("3");
    expect_refusal("Shipping Quantity exceeds booking Quantity",
                   [] { EXPECT_STREQ(order_rec.lines[0].qty, "12"); });
    headless_keys({KEY_ESC, KEY_LEFT, KEY_LEFT});
    type_field("OTHER");  // a shipped line keeps its item
    expect_refusal("Goods has already been shipped to customer");
    headless_keys({KEY_ESC, KEY_CTRL_Y});
    expect_box("Goods has already been shipped to customer");
    headless_keys({KEY_F10});
    headless_keys({'D', 'D'});
    expect_box("Already shipped as booking");
    headless_keys({'E'});
    EXPECT_EQ(order_entries(), 0);

    std::vector<OrderRecord> all = bookings();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_STREQ(all[0].lines[0].item_code, "ITEM1           ");
    EXPECT_STREQ(all[0].lines[0].qty, "12");
    EXPECT_STREQ(all[0].lines[0].shipped, "4.00");
    EXPECT_EQ(all[0].h.due_in, 1);
}

TEST(OrderEntries, ShowBookingNamesWhatItCannotOffer) {
    start_sales();
    put_stock("ITEM1", {});
    put_booking("26/12/01", "000001", {{"ITEM1", "10.00", "10.00"}});
    put_booking("26/12/02", "000002", {});
    put_booking("26/12/03", "000003", {{"ITEM1", "5.00", ""}});
    put_booking("26/12/04", "000003", {{"ITEM1", "7.00", ""}});
    Probe keep_open("PRODUCT.MST");
    std::strcpy(static_cast<char*>(order_file.key_buf), "ORDER.TRN");
    ASSERT_EQ(db_call(B_OPEN, &order_file), 0);
    std::strcpy(static_cast<char*>(product_file.key_buf), "PRODUCT.MST");
    ASSERT_EQ(db_call(B_OPEN, &product_file), 0);
    order_file.key_num = OK_CUSTOMER_PO;

    const struct {
        const char* po;
        const char* message;
    } refused[] = {
        {"000001", "Complete shipment as booking"},
        {"000002", "No pre-booking from customer"},
        {"000009", "No close-match found."},
    };
    for (const auto& c : refused) {
        expect_box(c.message);
        EXPECT_EQ(show_booking("C1          ", c.po), -1) << c.po;
    }
    // Two bookings with one P/O number: the first in key order, browsed;
    // F10 chooses the row.
    headless_then([] {
        EXPECT_STREQ(ord_balance[0], "5.00");
        EXPECT_TRUE(on_screen("Item ITEM1")) << headless_screen();
    });
    headless_keys({KEY_F10});
    EXPECT_EQ(show_booking("C1          ", "000003"), 0);
    EXPECT_STREQ(order_rec.h.date, "26/12/03");
    headless_keys({KEY_ESC});
    EXPECT_EQ(show_booking("C1          ", "000003"), -1);
    db_call(B_CLOSE, &product_file);
    db_call(B_CLOSE, &order_file);
}

// A booking line may come down to exactly what was shipped: its balance is 0
// and the booking is no longer due in.
TEST(OrderEntries, QuantityEqualToWhatWasShippedIsAccepted) {
    start_sales();
    put_stock("ITEM1", {});
    put_booking("26/12/01", "000001", {{"ITEM1", "10.00", "4.00"}});
    headless_keys({'U', KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER});
    headless_keys({KEY_RIGHT, KEY_RIGHT});
    type_field("4");
    headless_then([] {
        EXPECT_STREQ(order_rec.lines[0].qty, "4");
        EXPECT_STREQ(ord_balance[0], "0.00");
        EXPECT_EQ(headless_screen().find("exceeds"), std::string::npos) << headless_screen();
    });
    headless_keys({KEY_F10, 'E'});
    EXPECT_EQ(order_entries(), 0);
    std::vector<OrderRecord> all = bookings();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_STREQ(all[0].lines[0].qty, "4");
    EXPECT_STREQ(all[0].lines[0].shipped, "4.00");
    EXPECT_EQ(all[0].h.due_in, 0);
}
