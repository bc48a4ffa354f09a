// Inventory master scenarios: the stock card follows its item through
// Delete and a new code; the group code's pick list and add-new form; the
// duplicate code; what the screen leaves behind.
#include "masters/inventory.h"
#include "masters_fixture.h"
#include "records/form_editor.h"

using namespace mt;

namespace {

std::vector<std::string> card_codes() {
    std::vector<std::string> out;
    Probe p("STKCARD.MST");
    for (int st = p.call(B_GET_FIRST); st == 0; st = p.call(B_GET_NEXT))
        out.push_back(reinterpret_cast<const StockCard*>(p.buf)->code);
    return out;
}

}  // namespace

TEST(InventoryCard, DeletingAnItemDeletesItsStockCard) {
    start();
    put_item(make_item("APPLE", "FOOD"), 0);
    put_item(make_item("PEAR", "FOOD"), 0);
    headless_keys({'D'});
    expect_box("Do you really want to erase current record?");  // Enter: DELETE
    headless_then([] { EXPECT_EQ(headless_row(8, 22, 16), padded("PEAR", 16)); });
    headless_keys({'E'});
    inventory_master();

    std::vector<std::string> cards = dump("STKCARD.MST");
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_NE(cards[0].find("PEAR"), std::string::npos);
    EXPECT_EQ(cards[0].find("APPLE"), std::string::npos);
    EXPECT_EQ(dump("PRODUCT.MST").size(), 1u);
}

TEST(InventoryCard, RenamingAnItemRenamesItsStockCard) {
    start();
    put_item(make_item("APPLE", "FOOD"), 0);
    put_item(make_item("PEAR", "FOOD"), 0);
    headless_keys({'U', KEY_CTRL_Y});
    type_field("APRICOT");
    headless_keys({KEY_F10, 'E'});
    inventory_master();

    EXPECT_EQ(card_codes(), std::vector<std::string>({padded("APRICOT", 16), padded("PEAR", 16)}));
    std::vector<std::string> cards = dump("STKCARD.MST");
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].find("APPLE"), std::string::npos);
    Probe p("PRODUCT.MST");
    EXPECT_EQ(p.find(padded("APRICOT", 16).c_str(), 17), 0);
    EXPECT_NE(p.find(padded("APPLE", 16).c_str(), 17), 0);
}

TEST(InventoryCard, DuplicateItemCodeIsRefusedAndTheOldCodeComesBack) {
    start();
    put_item(make_item("APPLE", "FOOD"), 0);
    put_item(make_item("PEAR", "FOOD"), 0);
    headless_keys({'U', KEY_CTRL_Y});
    type_field("PEAR");
    expect_refusal("Duplicate item code or product code", [] {
        EXPECT_STREQ(product_rec.code, padded("APPLE", 16).c_str());
        EXPECT_EQ(cursor_row(), 8);
        EXPECT_EQ(product_len, PR_FIXED_LEN);
    });
    headless_keys({KEY_ESC});
    headless_then([] { EXPECT_EQ(headless_row(8, 22, 16), padded("APPLE", 16)); });
    headless_keys({'E'});
    inventory_master();
    EXPECT_EQ(card_codes(), std::vector<std::string>({padded("APPLE", 16), padded("PEAR", 16)}));
}

TEST(InventoryCard, GroupCodeMissingAndDeclinedKeepsTheCursorThere) {
    start();
    put_group("FOOD", "Foodstuff");
    headless_keys({'A'});
    type_field("NUT");
    type_field("Cashew");
    type_field("NOPE");
    headless_then([] {
        EXPECT_TRUE(on_screen("New or non-existing code. Add new one?")) << headless_screen();
    });
    headless_keys({KEY_ESC});  // neither INSERT nor anything else
    headless_then([] {
        EXPECT_EQ(cursor_row(), 10);  // on the group code again
        EXPECT_GE(cursor_col(), 22);
        EXPECT_LT(cursor_col(), 32);
        EXPECT_STREQ(product_rec.group, padded("NOPE", 10).c_str());  // the typed code stays
    });
    headless_keys({KEY_F2});  // the pick list lists from NOPE on: none after it, so from the first
    headless_then([] { EXPECT_TRUE(on_screen("Foodstuff")) << headless_screen(); });
    headless_keys({KEY_ENTER});
    headless_then([] {
        EXPECT_EQ(cursor_row(), 12);  // chosen: on to the unit count
        EXPECT_EQ(headless_row(10, 22, 10), padded("FOOD", 10));
        EXPECT_EQ(headless_row(11, 22, 9), "Foodstuff");
    });
    headless_keys({KEY_F10, 'E'});
    inventory_master();
    Probe p("PRODUCT.MST");
    ASSERT_EQ(p.call(B_GET_FIRST), 0);
    EXPECT_STREQ(reinterpret_cast<const ProductRecord*>(p.buf)->group, padded("FOOD", 10).c_str());
}

TEST(InventoryCard, MissingGroupAddedThroughTheGroupForm) {
    start();
    headless_keys({'A'});
    type_field("NUT");
    type_field("Cashew");
    type_field("nuts");
    expect_box("New or non-existing code. Add new one?");  // Enter: INSERT
    headless_then([] {
        EXPECT_TRUE(on_screen("Group/Categories Database File"));
        EXPECT_EQ(headless_row(11, 26, 10), padded("NUTS", 10));
        EXPECT_EQ(cursor_row(), 12);  // the code is shown only: the name comes first
    });
    type_field("Nuts and seeds");
    headless_keys({KEY_UP, KEY_UP});  // over the code: the walk comes round to the note
    headless_then([] { EXPECT_EQ(cursor_row(), 13); });
    headless_keys({KEY_F10});
    headless_then([] {
        EXPECT_TRUE(on_screen("Inventory Database File"));
        EXPECT_FALSE(on_screen("Group/Categories Database File"));
        EXPECT_EQ(headless_row(11, 22, 14), "Nuts and seeds");
        EXPECT_EQ(cursor_row(), 12);  // on to the unit count
    });
    headless_keys({KEY_F10, 'E'});
    inventory_master();

    Probe g("GROUP.MST");
    ASSERT_EQ(g.find(padded("NUTS", 10).c_str(), 11), 0);
    EXPECT_STREQ(reinterpret_cast<const GroupRecord*>(g.buf)->name, "Nuts and seeds");
    EXPECT_EQ(card_codes(), std::vector<std::string>({padded("NUT", 16)}));
}

TEST(InventoryCard, LeavingRestoresGridSettingsAndRemovesHotkeys) {
    start();
    headless_then([] {
        EXPECT_EQ(grid_editable, 0);
        EXPECT_EQ(grid_can_grow, 0);
        EXPECT_EQ(grid_exit_at_edges, 0);
        EXPECT_EQ(
            headless_row(23, 0, 80),
            "F1:Help F2:Pick List F3:Stat F4:FIFO F5:Ledger F10:Confirm Esc:Cancel Alt-M:Memo");
    });
    headless_keys({KEY_F3});
    expect_box("Blank database file.");  // no item, so no stock card
    headless_keys({KEY_ESC});
    EXPECT_EQ(inventory_master(), 0);
    EXPECT_EQ(grid_editable, 1);
    EXPECT_EQ(grid_can_grow, 1);
    EXPECT_EQ(grid_exit_at_edges, 1);
    EXPECT_EQ(hotkey_unregister(KEY_F3), 0);
    EXPECT_EQ(hotkey_unregister(KEY_F4), 0);
    EXPECT_EQ(hotkey_unregister(KEY_ALT_M), 0);
    // The window is gone: the desktop is back.
    EXPECT_EQ(headless_char(40, 10), 0xB0);
}
