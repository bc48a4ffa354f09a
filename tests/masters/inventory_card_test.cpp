// Inventory master scenarios: the stock card follows its item through
// Delete and a new code; the group code's pick list and add-new form; the
// duplicate code; what the screen leaves behind.
#include "masters/inventory.h"
#include "masters_fixture.h"
#include "records/form_editor.h"
#include "records/layouts/order.h"
#include "records/layouts/purchase.h"

using namespace mt;

namespace {

// Reads the stock card file in key order and returns the codes as stored, blanks included, so
// callers compare against a sorted list of padded codes. A non-zero status ends the walk, the end
// of the file as much as an error.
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
    // The second argument is the number of cost layers stored with the item; 0 leaves the record
    // at its fixed length.
    put_item(make_item("APPLE", "FOOD"), 0);
    put_item(make_item("PEAR", "FOOD"), 0);
    // Keys, expected boxes and checks are queued here and played in this order once
    // inventory_master() runs, so a check sees the screen as the keys before it left it. The
    // screen opens on the lowest code, so D hits APPLE.
    headless_keys({'D'});
    expect_box("Do you really want to erase current record?");  // Enter: DELETE
    // Row 8 from column 22 is the item code. After the erase the screen moves on to the next item
    // instead of going blank.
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
    // U starts the edit on the code field, and Ctrl-Y empties it before the new code is typed.
    headless_keys({'U', KEY_CTRL_Y});
    type_field("APRICOT");
    headless_keys({KEY_F10, 'E'});
    inventory_master();

    // Two codes, not three, show that the card was rewritten under the new code and not copied.
    // APRICOT sorts before PEAR, so it takes the first place.
    EXPECT_EQ(card_codes(), std::vector<std::string>({padded("APRICOT", 16), padded("PEAR", 16)}));
    std::vector<std::string> cards = dump("STKCARD.MST");
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].find("APPLE"), std::string::npos);
    Probe p("PRODUCT.MST");
    // The key is the 16 padded characters plus the closing NUL, hence 17. A result of 0 means
    // found, so the old code must give something else.
    EXPECT_EQ(p.find(padded("APRICOT", 16).c_str(), 17), 0);
    EXPECT_NE(p.find(padded("APPLE", 16).c_str(), 17), 0);
}

TEST(InventoryCard, DuplicateItemCodeIsRefusedAndTheOldCodeComesBack) {
    start();
    put_item(make_item("APPLE", "FOOD"), 0);
    put_item(make_item("PEAR", "FOOD"), 0);
    headless_keys({'U', KEY_CTRL_Y});
    type_field("PEAR");
    // The lambda looks at the program's state right after the refusal: the record in memory has
    // its old code again, the cursor is still on the code row, and the length is that of an item
    // without layers.
    expect_refusal("Duplicate item code or product code", [] {
        EXPECT_STREQ(product_rec.code, padded("APPLE", 16).c_str());
        EXPECT_EQ(cursor_row(), 8);
        EXPECT_EQ(product_len, PR_FIXED_LEN);
    });
    headless_keys({KEY_ESC});
    headless_then([] { EXPECT_EQ(headless_row(8, 22, 16), padded("APPLE", 16)); });
    headless_keys({'E'});
    inventory_master();
    // Both cards are as they were before the edit, so the refused code reached neither of them.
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
        // The group code field is ten characters wide from column 22, so columns 22 to 31 are
        // inside it.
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
    // F10 confirms from the unit count on, without a walk through the fields below it.
    headless_keys({KEY_F10, 'E'});
    inventory_master();
    Probe p("PRODUCT.MST");
    ASSERT_EQ(p.call(B_GET_FIRST), 0);
    // The code picked from the list is stored, not the NOPE that was typed first.
    EXPECT_STREQ(reinterpret_cast<const ProductRecord*>(p.buf)->group, padded("FOOD", 10).c_str());
}

TEST(InventoryCard, MissingGroupAddedThroughTheGroupForm) {
    start();
    headless_keys({'A'});
    type_field("NUT");
    type_field("Cashew");
    // Typed in small letters on purpose: the add-new form shows the code as NUTS, and the group is
    // later found under that key.
    type_field("nuts");
    expect_box("New or non-existing code. Add new one?");  // Enter: INSERT
    headless_then([] {
        EXPECT_TRUE(on_screen("Group/Categories Database File"));
        EXPECT_EQ(headless_row(11, 26, 10), padded("NUTS", 10));
        EXPECT_EQ(cursor_row(), 12);  // the code is shown only: the name comes first
    });
    type_field("Nuts and seeds");
    // After the name the cursor is on the note in row 13. The first Up goes to the name in row 12;
    // the second passes the code in row 11, which can not be entered, and wraps to row 13.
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
    // The group key is ten characters plus the NUL, hence 11.
    ASSERT_EQ(g.find(padded("NUTS", 10).c_str(), 11), 0);
    EXPECT_STREQ(reinterpret_cast<const GroupRecord*>(g.buf)->name, "Nuts and seeds");
    EXPECT_EQ(card_codes(), std::vector<std::string>({padded("NUT", 16)}));
}

TEST(InventoryCard, LeavingRestoresGridSettingsAndRemovesHotkeys) {
    start();
    // Queued before the first key, so it runs as soon as the screen is up. The three grid settings
    // are shared globals: the screen clears them while it runs and has to put them back to 1 for
    // other grids.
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
    // With the box closed, Esc leaves the screen just as E does in the other tests.
    headless_keys({KEY_ESC});
    EXPECT_EQ(inventory_master(), 0);
    EXPECT_EQ(grid_editable, 1);
    EXPECT_EQ(grid_can_grow, 1);
    EXPECT_EQ(grid_exit_at_edges, 1);
    // A result of 0 means there was nothing left to unregister, because the screen dropped its
    // hotkeys on the way out.
    EXPECT_EQ(hotkey_unregister(KEY_F3), 0);
    EXPECT_EQ(hotkey_unregister(KEY_F4), 0);
    EXPECT_EQ(hotkey_unregister(KEY_ALT_M), 0);
    // The window is gone: the desktop is back.
    EXPECT_EQ(headless_char(40, 10), 0xB0);
}

// Documents and the stock card name items by code: an item that still holds
// stock, has moved this period or waits on an open order line is not
// deleted, and the screen says why.
TEST(InventoryCard, AnItemStillInUseIsNotDeleted) {
    // One reason an item may or may not be erased: make() stores the records that set it up, and
    // message is the text the refusal shows.
    struct Case {
        const char* why;
        std::function<void()> make;
        const char* message;  // nullptr: the item goes
    };
    const Case cases[] = {
        {"stock on hand",
         [] {
             put_item(make_item("APPLE", "FOOD", {{"0.10", "1.0000", CL_PURCHASE}}), 1);
         },
         "Item APPLE has stock on hand; it can not be deleted."},
        {"entries on the card",
         [] {
             // Stored without a card, because this case inserts its own card with one entry under
             // the same code.
             put_item(make_item("APPLE", "FOOD"), 0, false);
             StockCard c{};
             put_text_field(c.code, padded("APPLE", 16));
             put_text_field(c.entries[0].date, "26/12/01");
             put_text_field(c.entries[0].document, "000001");
             put_text_field(c.entries[0].quantity, "2.00");
             Probe s("STKCARD.MST");
             // The record length tells how many entries a card holds: the header plus one entry
             // length is a card with one movement.
             ASSERT_EQ(s.insert(&c, SC_HEADER_LEN + SC_ENTRY_LEN), 0);
         },
         "Item APPLE has stock card entries this period; it can not be deleted."},
        {"a P/O line still awaiting goods",
         [] {
             put_item(make_item("APPLE", "FOOD"), 0);
             PurchaseRecord po{};
             put_text_field(po.h.po_no, "000014");
             put_text_field(po.lines[0].item_code, padded("APPLE", 16));
             put_text_field(po.lines[0].qty, "5.00");
             // 4.99 of 5.00 received leaves 0.01 open, which is enough to hold the item. The last
             // case has 5.00 of 5.00 and lets it go.
             put_text_field(po.lines[0].received, "4.99");
             Probe p("PURCHASE.TRN");
             ASSERT_EQ(p.insert(&po, PO_FIXED_LEN + PO_LINE_LEN), 0);
         },
         "Item APPLE is on P/O 000014, not yet fully received."},
        {"a booking line still to ship",
         [] {
             put_item(make_item("APPLE", "FOOD"), 0);
             // The record starts zeroed and no shipped quantity is filled in, so the whole 3.00 is
             // still to ship.
             OrderRecord b{};
             put_text_field(b.h.customer_code, padded("C1", 12));
             put_text_field(b.lines[0].item_code, padded("APPLE", 16));
             put_text_field(b.lines[0].qty, "3.00");
             Probe p("ORDER.TRN");
             ASSERT_EQ(p.insert(&b, OR_HEADER_LEN + OR_LINE_LEN), 0);
         },
         "Item APPLE is on a booking of C1 not yet fully shipped."},
        {"orders complete, no stock, no entries",
         [] {
             put_item(make_item("APPLE", "FOOD"), 0);
             PurchaseRecord po{};
             put_text_field(po.h.po_no, "000014");
             put_text_field(po.lines[0].item_code, padded("APPLE", 16));
             put_text_field(po.lines[0].qty, "5.00");
             put_text_field(po.lines[0].received, "5.00");
             Probe p("PURCHASE.TRN");
             ASSERT_EQ(p.insert(&po, PO_FIXED_LEN + PO_LINE_LEN), 0);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts afresh, since APPLE is stored again every time.
        start();
        // The order files must exist before make() inserts into them; in the cases that do not use
        // them they stay empty.
        ASSERT_EQ(create_file(&file_specs[FS_PURCHASE]), 0);
        ASSERT_EQ(create_file(&file_specs[FS_ORDER]), 0);
        c.make();
        headless_keys({'D'});
        expect_box("Do you really want to erase current record?");
        // The reason comes after the confirmation, so a refused erase shows two boxes and a
        // permitted one shows just the first.
        if (c.message) expect_box(c.message);
        headless_keys({'E'});
        inventory_master();
        Probe p("PRODUCT.MST");
        // Item and card must be found exactly when a refusal was expected. For the last case
        // message is nullptr, so both sides have to be false.
        EXPECT_EQ(p.find(padded("APPLE", 16).c_str(), 17) == 0, c.message != nullptr);
        Probe s("STKCARD.MST");
        EXPECT_EQ(s.find(padded("APPLE", 16).c_str(), 17) == 0, c.message != nullptr)
            << "the card stays with its item";
    }
}
