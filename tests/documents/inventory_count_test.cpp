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
    ASSERT_EQ(len, SK_HEADER_LEN + 2 * SK_LINE_LEN);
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

TEST(InventoryCount, UpdateTakesTheOldDifferencesBackAndWorksThemOutAnew) {
    stock_two_items();
    append_filled();
    type_count("15");  // ITEM1 short by 5
    type_count("7");   // ITEM2 over by 2
    headless_keys({KEY_F10});
    // ITEM1 now counted 18 (short by 2), ITEM2 as the books say.
    headless_keys({'U', KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER});
    type_count("18");
    type_count("5");
    headless_keys({KEY_F10, 'E'});
    inventory_count();

    CountRecord c = read_count("I00001");
    EXPECT_STREQ(c.lines[0].onhand, "20.00");  // the old shortage was back in stock first
    EXPECT_STREQ(c.lines[1].onhand, "5.00");
    EXPECT_STREQ(c.lines[1].unit_cost, "");  // no difference, nothing posted
    // The 5 taken came back as an UPDATE lot at 2.0000; the 2 short now
    // come out of the oldest lot.
    EXPECT_EQ(lots("ITEM1"), "3.00@2.0000 000001; 10.00@3.0000 000002; 5.00@2.0000 UPDATE");
    ProductRecord one = read_item("ITEM1");
    EXPECT_STREQ(one.totals[MV_ADJUST].quantity, "-2.00");
    EXPECT_STREQ(one.totals[MV_ADJUST].value, "-4.00");
    EXPECT_EQ(lots("ITEM2"), "5.00@4.0000 000003");
    ProductRecord two = read_item("ITEM2");
    EXPECT_STREQ(two.totals[MV_ADJUST].quantity, "0.00");
    EXPECT_STREQ(two.totals[MV_ADJUST].value, "0.00");
    EXPECT_EQ(entries("ITEM2"), "000003 in 5.00");
    expect_books_agree();
}

TEST(InventoryCount, DeleteTakesEveryDifferenceBack) {
    stock_two_items();
    std::string lots_before = lots("ITEM2");
    append_filled();
    type_count("20");  // ITEM1 as the books say
    type_count("9");   // ITEM2 over by 4
    headless_keys({KEY_F10, 'D'});
    expect_box("Do you really want to erase current record?");
    headless_keys({'E'});
    inventory_count();
    EXPECT_EQ(dump("STKCOUNT.TRN").size(), 0u);
    EXPECT_EQ(lots("ITEM2"), lots_before);
    EXPECT_EQ(entries("ITEM2"), "000003 in 5.00");
    EXPECT_STREQ(read_item("ITEM2").totals[MV_ADJUST].value, "0.00");
    expect_books_agree();
}

// A surplus lot that later movements used, or postings closed by End of
// period, freeze the count: Update and Delete are refused and nothing moves.
struct Frozen {
    const char* name;
    void (*after_save)();
    const char* message;
};

class InventoryCountFrozen : public ::testing::TestWithParam<Frozen> {};

TEST_P(InventoryCountFrozen, UpdateAndDeleteAreRefused) {
    stock_two_items();
    append_filled();
    type_count("20");
    type_count("9");  // ITEM2: a lot of 4 at 10.0000
    headless_keys({KEY_F10, 'E'});
    inventory_count();
    GetParam().after_save();
    std::string before = dump_books();

    headless_keys({'U'});
    expect_box(GetParam().message);
    headless_keys({'D'});
    expect_box("Do you really want to erase current record?");
    expect_box(GetParam().message);
    headless_keys({'E'});
    inventory_count();
    EXPECT_EQ(dump_books(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InventoryCountFrozen,
    ::testing::Values(Frozen{"SurplusLotUsed",
                             [] {
                                 // A sale of 7 takes the 5 of the old lot and 2 of the surplus.
                                 post_line(PL_POST, MV_SALES, SC_OUT, "ITEM2", "27/12/31", "900001",
                                           "7.00", "20.00", 140.0);
                             },
                             "Can not change an already posted document"},
                      Frozen{"PeriodClosed", [] { ASSERT_EQ(close_period(), 0); },
                             "This document belongs to a closed period."}),
    [](const ::testing::TestParamInfo<Frozen>& i) { return std::string(i.param.name); });

TEST(InventoryCount, AGroupScopeFillsOnlyItsItemsAndALongCountGoesOnInANextDocument) {
    stock_two_items();
    put_group("TOOLS", "Tools");
    // 22 tools: the first count takes twenty, the next the other two.
    for (int i = 0; i < 22; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "T%02d", i);
        put_item(make_item(code, "TOOLS"), 0);
    }
    headless_keys({'A', KEY_ENTER});
    type_field("TOOLS");
    headless_keys({KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_F3});
    headless_then([] {
        EXPECT_EQ(headless_row(10, 2, 16), padded("T00", 16));
        EXPECT_EQ(headless_row(2, 13, 11), "Group Tools");
    });
    type_count("1");  // T00 found one
    headless_keys({KEY_F10});
    headless_keys({'A'});
    expect_box("The count goes on after item T19");
    headless_keys({'N'});  // NEXT
    headless_then([] {
        EXPECT_EQ(headless_row(10, 2, 16), padded("T20", 16));
        EXPECT_EQ(headless_row(11, 2, 16), padded("T21", 16));
        EXPECT_EQ(headless_row(12, 2, 16), std::string(16, ' '));
        EXPECT_EQ(headless_row(2, 65, 6), "I00002");
    });
    headless_keys({KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER});
    type_count("2");  // T20 found two
    headless_keys({KEY_F10, 'E'});
    inventory_count();

    int len = 0;
    CountRecord first = read_count("I00001", &len);
    EXPECT_EQ(len, SK_HEADER_LEN + 20 * SK_LINE_LEN);
    EXPECT_STREQ(first.h.group_code, padded("TOOLS", 10).c_str());
    CountRecord next = read_count("I00002", &len);
    EXPECT_EQ(len, SK_HEADER_LEN + 2 * SK_LINE_LEN);
    EXPECT_STREQ(next.h.date, first.h.date);
    EXPECT_STREQ(next.h.group_code, first.h.group_code);
    EXPECT_EQ(lots("T00"), "1.00@0.0000 I00001");
    EXPECT_EQ(lots("T20"), "2.00@0.0000 I00002");
    EXPECT_EQ(lots("ITEM1"), "10.00@2.0000 000001; 10.00@3.0000 000002");  // not in the scope
    expect_books_agree();
}

TEST(InventoryCount, AnItemGoneSinceItWasCountedRefusesTheSaveNamingIt) {
    stock_two_items();
    append_filled();
    type_count("19");
    static std::string before;
    headless_then([] {
        remove_record("PRODUCT.MST", padded("ITEM2", 16), 17);
        before = dump_books();
    });
    headless_keys({KEY_F10});
    expect_box("Item ITEM2 is not on file");
    headless_keys({KEY_ESC, 'E'});
    inventory_count();
    EXPECT_EQ(dump_books(), before);
}

// Two clerks count at once: the one who saves second keeps the next free
// number, and is told so.
TEST(InventoryCount, AProposedNumberAnotherUserSavedMeanwhileTakesTheNextFree) {
    stock_two_items();
    append_filled();
    type_count("19");
    headless_then([] {
        CountRecord other{};
        put_text_field(other.h.count_no, "I00001");
        put_text_field(other.h.date, "26/12/01");
        ASSERT_EQ(Probe("STKCOUNT.TRN").insert(&other, SK_HEADER_LEN), 0);
    });
    headless_keys({KEY_F10});
    expect_box("Saved as Count No. I00002.");
    headless_keys({'E'});
    inventory_count();
    CountRecord c = read_count("I00002");
    EXPECT_STREQ(c.lines[0].counted, "19.00");
    EXPECT_EQ(entries("ITEM1").substr(entries("ITEM1").rfind(';') + 2), "I00002 out 1.00");
    expect_books_agree();
}
