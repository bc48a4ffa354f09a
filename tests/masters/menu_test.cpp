// The masters reached through the real menu: Database -> Inventory and the
// other three, each leaving the menu screen exactly as it was.
#include "app/app.h"
#include "masters_fixture.h"

using namespace mt;

TEST(MastersMenu, DatabaseEntriesOpenTheirScreensAndLeaveTheMenuAsBefore) {
    start();
    headless_keys({' ', KEY_ENTER});  // past the About screen; Database opens at Inventory
    static const char* const titles[] = {"Inventory Database File",
                                         "Group/Categories Database File", "Customer Database File",
                                         "Vendor/Suppliers Database File"};
    for (int item = 0; item < 4; ++item) {
        static std::string before;
        headless_then([] { before = snapshot(); });
        headless_keys({KEY_ENTER});
        headless_then([item] {
            EXPECT_TRUE(on_screen(titles[item])) << headless_screen();
            EXPECT_EQ(headless_row(0, 0, 8), " Append ");
        });
        headless_keys({item % 2 ? int('E') : int(KEY_ESC)});  // Exit, or Esc on the bar
        headless_then([item] {
            EXPECT_EQ(snapshot(), before) << item << "\n" << headless_screen();
            EXPECT_EQ(menu_state[1], item);
        });
        headless_keys({KEY_DOWN});
    }
    headless_keys({KEY_ESC, 'x'});
    EXPECT_EQ(vantor_main(), 0);
    EXPECT_EQ(headless_pending(), 0);
}

TEST(MastersMenu, InventoryWithAnItemAndItsLedger) {
    start();
    put_item(make_item("ITEM1", "FOOD"), 0);
    headless_keys({' ', KEY_ENTER});
    static std::string before;
    headless_then([] { before = snapshot(); });
    headless_keys({KEY_ENTER});
    headless_then([] { EXPECT_EQ(headless_row(8, 22, 16), padded("ITEM1", 16)); });
    headless_keys({KEY_F5});
    headless_then([] { EXPECT_TRUE(on_screen("S T O C K   L E D G E R")) << headless_screen(); });
    headless_keys({KEY_ESC, 'E'});
    headless_then([] { EXPECT_EQ(snapshot(), before); });
    headless_keys({KEY_ESC, 'x'});
    EXPECT_EQ(vantor_main(), 0);
}
