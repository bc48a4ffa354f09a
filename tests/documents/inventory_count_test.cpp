// Inventory-count scenarios through the real screen: F3 fills the grid with
// the scope's items and their stock on hand, a typed count posts its
// difference on save (a surplus as a lot at Cost/Unit, a shortage out of the
// oldest lots), Update takes the old differences back and works them out
// anew, Delete takes them back, and the refusals once a surplus lot has
// been used or the period closed.
#include "returns_fixture.h"
#include "stock/closing.h"

using namespace rt;

namespace {

// ITEM1: 10 at 2.00 and 10 at 3.00; ITEM2: 5 at 4.00 (Cost/Unit 10.00 each).
void stock_two_items() {
    start_returns_company();
    receive("ITEM1", "000001", "10.00", "2.0000", "26/01/05");
    receive("ITEM1", "000002", "10.00", "3.0000", "26/01/06");
    receive("ITEM2", "000003", "5.00", "4.0000", "26/01/06");
}

// Append a count of every item, F3 fills it; the cursor is on row 0, item.
void append_filled() {
    headless_keys({'A', KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_F3});
}

// Types a count into the row the cursor is on, from the item column, and
// goes back to the item column of the next row.
void type_count(const char* counted) {
    headless_keys({KEY_RIGHT, KEY_RIGHT});
    type_field(counted);
    headless_keys({KEY_CTRL_HOME, KEY_DOWN});
}

}  // namespace

TEST(InventoryCount, FillShowsTheItemsWithTheirStockAndASavedCountPostsItsDifferences) {
    stock_two_items();
    append_filled();
    headless_then([] {
        EXPECT_EQ(headless_row(10, 2, 16), padded("ITEM1", 16));
        EXPECT_EQ(headless_row(10, 21, 10), "Item ITEM1");
        EXPECT_EQ(headless_row(10, 64, 13), "        20.00");  // counted: the books until typed
        EXPECT_EQ(headless_row(11, 2, 16), padded("ITEM2", 16));
        EXPECT_EQ(headless_row(2, 65, 6), "I00001");
    });
    type_count("15");  // a shortage of 5
    type_count("7");   // a surplus of 2
    headless_keys({KEY_F10, 'E'});
    EXPECT_EQ(inventory_count(), 0);

    int len = 0;
    CountRecord c = read_count("I00001", &len);
    ASSERT_EQ(len, CT_HEADER_LEN + 2 * CT_LINE_LEN);
    EXPECT_STREQ(c.lines[0].counted, "15.00");  // stored as every quantity is
    EXPECT_STREQ(c.lines[0].onhand, "20.00");
    EXPECT_STREQ(c.lines[0].unit_cost, "2.0000");  // the 5 came out of the 2.00 lot
    EXPECT_STREQ(c.lines[1].onhand, "5.00");
    EXPECT_STREQ(c.lines[1].counted, "7.00");
    EXPECT_STREQ(c.lines[1].unit_cost, "10.0000");  // a surplus at Cost/Unit

    EXPECT_EQ(lots("ITEM1"), "5.00@2.0000 000001; 10.00@3.0000 000002");
    EXPECT_EQ(entries("ITEM1").substr(entries("ITEM1").rfind(';') + 2), "I00001 out 5.00");
    ProductRecord one = read_item("ITEM1");
    EXPECT_STREQ(one.totals[MV_ADJUST].quantity, "-5.00");
    EXPECT_STREQ(one.totals[MV_ADJUST].value, "-10.00");
    EXPECT_STREQ(one.cogs, "");

    EXPECT_EQ(lots("ITEM2"), "5.00@4.0000 000003; 2.00@10.0000 I00001");
    ProductRecord two = read_item("ITEM2");
    EXPECT_STREQ(two.totals[MV_ADJUST].quantity, "2.00");
    EXPECT_STREQ(two.totals[MV_ADJUST].value, "20.00");
    expect_books_agree();
}
