// Inventory master scenarios: a new item's beginning quantity, value and
// opening cost layer; the checks of the form; the stock card following the
// item.
#include "masters/inventory.h"
#include "masters_fixture.h"
#include "reports/stock_ledger.h"

using namespace mt;

namespace {

// An item opened with 10 at 2.50, as the screen leaves it: one "Begin" lot
// and a card with the beginning quantity as its balance forward.
ProductRecord opened_item(const char* begin_qty) {
    bool none = std::strcmp(begin_qty, "") == 0;
    ProductRecord r = make_item("APPLE", "FOOD");
    if (!none) r = make_item("APPLE", "FOOD", {{"10.00", "2.5000", CL_BEGIN}});
    put_text_field(r.layers[0].document, none ? "" : "BEGENT");
    put_text_field(r.cost, "2.50");
    put_text_field(r.begin_qty, begin_qty);
    put_text_field(r.begin_value, none ? "" : "25.00");
    return r;
}

// A sale of APPLE posted as an invoice posts it, through the program's own
// file controls.
void post_sale(const char* qty, double amount) {
    for (auto [f, name] : {std::pair{&product_file, "PRODUCT.MST"}, {&stock_file, "STKCARD.MST"}}) {
        std::memset(f->key_buf, 0, KEY_BUF_SIZE);
        std::strcpy(static_cast<char*>(f->key_buf), name);
        ASSERT_EQ(db_call(B_OPEN, f), 0);
    }
    std::string code = padded("APPLE", 16);
    PostingLine line = {PL_POST,  MV_SALES, SC_OUT, code.c_str(), "93/03/05",
                        "000101", qty,      "5.00", amount,       nullptr};
    ASSERT_EQ(post_lines(&line, 1), 0);
    db_call(B_CLOSE, &stock_file);
    db_call(B_CLOSE, &product_file);
}

// Rows of the inventory screen's values.
std::string shown_onhand_qty() { return headless_row(16, 22, 13); }
std::string shown_onhand_value() { return headless_row(16, 54, 18); }

// Append keys for an item up to (not including) the beginning quantity:
// code, description, group, unit, cost per unit, price, minimum, maximum.
void type_item_head(const char* code, const char* group, const char* cost) {
    headless_keys({'A'});
    type_field(code);
    type_field("Widget");
    type_field(group);
    type_field("PCS");
    type_field(cost);
    type_field("3");
    type_field("");
    type_field("");
}

}  // namespace

TEST(InventoryEntry, NewItemGetsBeginValueAndOneBeginLayer) {
    start();
    put_group("FOOD", "Foodstuff");
    type_item_head("ITEM1", "FOOD", "2.5");
    headless_then([] { EXPECT_EQ(headless_row(11, 22, 9), "Foodstuff"); });
    type_field("10");
    headless_then([] { EXPECT_EQ(headless_row(15, 54, 18), "            $25.00"); });
    type_field("W1");
    headless_keys({KEY_ENTER});  // past the note: saved, a blank item follows
    headless_keys({KEY_ESC});
    headless_then([] {
        EXPECT_EQ(shown_onhand_qty(), "        10.00");
        EXPECT_EQ(shown_onhand_value(), "            $25.00");
        EXPECT_EQ(headless_attr(22, 16), 0x1E);
        EXPECT_EQ(headless_attr(22, 11), 0x1E);
    });
    headless_keys({KEY_F4});
    headless_then([] {
        EXPECT_TRUE(on_screen("Cost Break-down information")) << headless_screen();
        EXPECT_TRUE(on_screen("Average cost:          $2.5000")) << headless_screen();
        EXPECT_TRUE(on_screen("Onhand QTY.:         10.00  PCS")) << headless_screen();
        EXPECT_TRUE(on_screen("BEGENT")) << headless_screen();
        EXPECT_TRUE(on_screen("Begin")) << headless_screen();
    });
    headless_keys({KEY_ESC, 'E'});
    EXPECT_EQ(inventory_master(), 0);

    std::vector<std::string> items = dump("PRODUCT.MST");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(dumped_length(items[0]), 428);
    Probe p("PRODUCT.MST");
    ASSERT_EQ(p.find(padded("ITEM1", 16).c_str(), 17), 0);
    ASSERT_EQ(p.len, 428);
    const ProductRecord* r = reinterpret_cast<const ProductRecord*>(p.buf);
    EXPECT_STREQ(r->begin_value, "25.00");
    EXPECT_STREQ(r->layers[0].date, "26/12/20");
    EXPECT_STREQ(r->layers[0].document, "BEGENT");
    EXPECT_STREQ(r->layers[0].quantity, "10.00");
    EXPECT_STREQ(r->layers[0].unit_cost, "2.5000");
    EXPECT_EQ(r->layers[0].kind, CL_BEGIN);

    std::vector<std::string> cards = dump("STKCARD.MST");
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_NE(cards[0].find(padded("ITEM1", 16)), std::string::npos) << cards[0];
}

TEST(InventoryEntry, BeginningQuantityBackToZeroDropsTheLayers) {
    start();
    put_group("FOOD", "Foodstuff");
    ProductRecord r = make_item("ITEM1", "FOOD", {{"10.00", "2.5000", CL_BEGIN}});
    put_text_field(r.cost, "2.50");
    put_text_field(r.begin_qty, "10.00");
    put_text_field(r.begin_value, "25.00");
    put_item(r, 1);
    headless_then([] { EXPECT_EQ(shown_onhand_qty(), "        10.00"); });
    headless_keys({'U'});
    for (int i = 0; i < 8; ++i) headless_keys({KEY_ENTER});  // on to the beginning quantity
    headless_keys({KEY_CTRL_Y});
    type_field("0");
    headless_then([] { EXPECT_EQ(headless_row(15, 54, 18), "             $0.00"); });
    headless_keys({KEY_F10});
    headless_then([] {
        EXPECT_EQ(shown_onhand_qty(), "         0.00");
        EXPECT_EQ(shown_onhand_value(), "             $0.00");
    });
    headless_keys({'E'});
    inventory_master();

    std::vector<std::string> items = dump("PRODUCT.MST");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(dumped_length(items[0]), 380);
    EXPECT_EQ(items[0].find("BEGENT"), std::string::npos) << items[0];
}

TEST(InventoryEntry, BeginningValueReachingTenToTheTwelfthIsRefused) {
    start();
    put_group("FOOD", "Foodstuff");
    type_item_head("BIG", "FOOD", "100000");
    type_field("10000000");  // 100000 x 10000000 = 10^12
    expect_refusal("Number too large.", [] {
        EXPECT_EQ(cursor_row(), 15);  // the quantity is edited again, as it was
        EXPECT_STREQ(product_rec.begin_qty, "");
        EXPECT_STREQ(product_rec.begin_value, "0.00");
    });
    type_field("9999999");  // 999999900000: below the limit
    headless_then([] { EXPECT_STREQ(product_rec.begin_value, "999999900000.00"); });
    headless_keys({KEY_F10});
    // The cost per unit counts the same way.
    headless_keys({'U'});
    for (int i = 0; i < 4; ++i) headless_keys({KEY_ENTER});
    headless_keys({KEY_CTRL_Y});
    type_field("100001");
    expect_refusal("Number too large.", [] {
        EXPECT_EQ(cursor_row(), 13);
        EXPECT_STREQ(product_rec.cost, "100000");
    });
    headless_keys({KEY_ESC, 'E'});
    inventory_master();

    Probe p("PRODUCT.MST");
    ASSERT_EQ(p.call(B_GET_FIRST), 0);
    const ProductRecord* r = reinterpret_cast<const ProductRecord*>(p.buf);
    EXPECT_STREQ(r->cost, "100000");
    EXPECT_STREQ(r->begin_qty, "9999999");
    EXPECT_STREQ(r->begin_value, "999999900000.00");
    EXPECT_STREQ(r->layers[0].quantity, "9999999.00");
    EXPECT_STREQ(r->layers[0].unit_cost, "100000.0000");
    EXPECT_EQ(p.len, 428);
}

// A new cost per unit is the opening lot's cost while that lot is the first
// layer, so the beginning value and the value on hand agree; a lot of any
// other kind keeps the cost it came in at.
TEST(InventoryEntry, NewCostPerUnitRevaluesTheOpeningLotOnly) {
    struct Case {
        uint8_t kind;
        const char* layer_cost;
        const char* onhand_value;
    };
    for (const Case& c : {Case{CL_BEGIN, "3.0000", "            $30.00"},
                          Case{CL_PURCHASE, "2.5000", "            $25.00"}}) {
        SCOPED_TRACE(int(c.kind));
        start();
        put_group("FOOD", "Foodstuff");
        ProductRecord r = make_item("ITEM1", "FOOD", {{"10.00", "2.5000", c.kind}});
        put_text_field(r.cost, "2.50");
        put_text_field(r.begin_qty, "10.00");
        put_text_field(r.begin_value, "25.00");
        if (c.kind == CL_BEGIN) put_text_field(r.layers[0].document, "BEGENT");
        put_item(r, 1);
        headless_keys({'U'});
        for (int i = 0; i < 4; ++i) headless_keys({KEY_ENTER});  // on to the cost per unit
        headless_keys({KEY_CTRL_Y});
        type_field("3");
        headless_then([] { EXPECT_EQ(headless_row(15, 54, 18), "            $30.00"); });
        headless_keys({KEY_F10});
        headless_then([&c] { EXPECT_EQ(shown_onhand_value(), c.onhand_value); });
        headless_keys({'E'});
        inventory_master();

        Probe p("PRODUCT.MST");
        ASSERT_EQ(p.call(B_GET_FIRST), 0);
        ASSERT_EQ(p.len, 428);
        const ProductRecord* stored = reinterpret_cast<const ProductRecord*>(p.buf);
        EXPECT_STREQ(stored->begin_value, "30.00");
        EXPECT_STREQ(stored->layers[0].quantity, "10.00");
        EXPECT_STREQ(stored->layers[0].unit_cost, c.layer_cost);
    }
}

// Posted lots are the stock card's history: an edit of the beginning quantity
// on an item that holds them leaves every lot and the record length as they were.
TEST(InventoryEntry, BeginningQuantityLeavesPostedLotsAlone) {
    for (const char* qty : {"0", "20"}) {
        SCOPED_TRACE(qty);
        start();
        put_group("FOOD", "Foodstuff");
        ProductRecord r = make_item(
            "ITEM1", "FOOD", {{"10.00", "2.5000", CL_BEGIN}, {"5.00", "3.0000", CL_PURCHASE}});
        put_text_field(r.cost, "2.50");
        put_text_field(r.begin_qty, "10.00");
        put_text_field(r.begin_value, "25.00");
        put_item(r, 2);
        headless_keys({'U'});
        for (int i = 0; i < 8; ++i) headless_keys({KEY_ENTER});  // on to the beginning quantity
        headless_keys({KEY_CTRL_Y});
        type_field(qty);
        headless_keys({KEY_F10});
        headless_then([] { EXPECT_EQ(shown_onhand_qty(), "        15.00"); });
        headless_keys({'E'});
        inventory_master();

        Probe p("PRODUCT.MST");
        ASSERT_EQ(p.call(B_GET_FIRST), 0);
        ASSERT_EQ(p.len, PR_FIXED_LEN + 2 * PR_LAYER_LEN);
        const ProductRecord* stored = reinterpret_cast<const ProductRecord*>(p.buf);
        EXPECT_STREQ(stored->layers[0].quantity, "10.00");
        EXPECT_STREQ(stored->layers[0].unit_cost, "2.5000");
        EXPECT_STREQ(stored->layers[1].quantity, "5.00");
        EXPECT_STREQ(stored->layers[1].unit_cost, "3.0000");
    }
}

// Enter keeps what lies left of the cursor: in a value that fills its
// picture the digit under the cursor goes too, with or without a "$".
TEST(InventoryEntry, EnterInAPicturedNumberStoresWhatWasTyped) {
    start();
    put_group("FOOD", "Foodstuff");
    ProductRecord r = make_item("ITEM1", "FOOD");
    put_text_field(r.cost, "12345678.00");
    put_text_field(r.min_qty, "12345678.00");
    put_item(r, 0);
    headless_keys({'U'});
    for (int i = 0; i < 4; ++i) headless_keys({KEY_ENTER});  // on to the cost per unit
    type_field("3");
    headless_keys({KEY_ENTER});  // the selling price as it is
    type_field("9");             // the minimum quantity
    headless_keys({KEY_F10});
    headless_then([] {
        EXPECT_EQ(headless_row(13, 22, 14), "         $3.00");
        EXPECT_EQ(headless_row(14, 22, 13), "         9.00");
    });
    headless_keys({'E'});
    inventory_master();

    Probe p("PRODUCT.MST");
    ASSERT_EQ(p.call(B_GET_FIRST), 0);
    const ProductRecord* stored = reinterpret_cast<const ProductRecord*>(p.buf);
    EXPECT_STREQ(stored->cost, "3");
    EXPECT_STREQ(stored->min_qty, "9");
}

// A stored text or number is its characters, then zero bytes to the end of
// its field: a shortened value, and a refused one put back, leave nothing of
// the longer one behind the NUL, whichever editor wrote it.
TEST(InventoryEntry, ShortenedValuesLeaveNoBytesBehind) {
    start();
    put_group("FOOD", "Foodstuff");
    ProductRecord r = make_item("APPLE", "FOOD");
    put_text_field(r.description, "Widget Large");
    put_text_field(r.cost, "12.50");
    put_text_field(r.min_qty, "5");
    put_text_field(r.max_qty, "150");
    put_item(r, 0);
    headless_keys({'U', KEY_CTRL_Y});
    type_field("FIG");        // picture text
    headless_type("Widget");  // free text: typed over, the rest erased
    headless_keys({KEY_CTRL_Y, KEY_ENTER});
    headless_keys({KEY_ENTER, KEY_ENTER});  // group, unit
    type_field("3");                        // "$" number
    headless_keys({KEY_ENTER});             // selling price
    type_field("-12345");                   // refused: the 5 comes back
    expect_refusal("Position amount or value only");
    headless_keys({KEY_ENTER});
    type_field("7");  // pictured number
    headless_keys({KEY_F10, 'E'});
    inventory_master();

    Probe p("PRODUCT.MST");
    ASSERT_EQ(p.call(B_GET_FIRST), 0);
    const ProductRecord* stored = reinterpret_cast<const ProductRecord*>(p.buf);
    struct Field {
        const char* data;
        size_t size;
        std::string text;
    };
    for (const Field& f : {Field{stored->code, sizeof stored->code, padded("FIG", 16)},
                           Field{stored->description, sizeof stored->description, "Widget"},
                           Field{stored->cost, sizeof stored->cost, "3"},
                           Field{stored->min_qty, sizeof stored->min_qty, "5"},
                           Field{stored->max_qty, sizeof stored->max_qty, "7"}}) {
        EXPECT_EQ(std::string(f.data, f.size), f.text + std::string(f.size - f.text.size(), '\0'));
    }
}

// Once a sale has used the opening lot, retyping the beginning quantity or
// changing the cost per unit leaves the lot as the sale left it: 6 at 2.50,
// as the stock card says.
TEST(InventoryEntry, OpeningLotUsedBySalesIsLeftAlone) {
    struct Case {
        const char* name;
        int enters;  // to the field
        const char* typed;
    };
    for (const Case& c :
         {Case{"beginning quantity retyped", 8, "10"}, Case{"beginning quantity changed", 8, "12"},
          Case{"cost per unit", 4, "5"}}) {
        SCOPED_TRACE(c.name);
        start();
        put_group("FOOD", "Foodstuff");
        put_item(opened_item("10.00"), 1);
        post_sale("4.00", 20.0);
        headless_keys({'U'});
        for (int i = 0; i < c.enters; ++i) headless_keys({KEY_ENTER});
        headless_keys({KEY_CTRL_Y});
        type_field(c.typed);
        headless_keys({KEY_F10});
        headless_then([] {
            EXPECT_EQ(shown_onhand_qty(), "         6.00");
            EXPECT_EQ(shown_onhand_value(), "            $15.00");
        });
        headless_keys({'E'});
        inventory_master();

        Probe p("PRODUCT.MST");
        ASSERT_EQ(p.call(B_GET_FIRST), 0);
        ASSERT_EQ(p.len, PR_FIXED_LEN + PR_LAYER_LEN);
        const ProductRecord* stored = reinterpret_cast<const ProductRecord*>(p.buf);
        EXPECT_STREQ(stored->layers[0].quantity, "6.00");
        EXPECT_STREQ(stored->layers[0].unit_cost, "2.5000");
        Probe s("STKCARD.MST");
        ASSERT_EQ(s.call(B_GET_FIRST), 0);
        EXPECT_STREQ(reinterpret_cast<const StockCard*>(s.buf)->balance, "10.00");
    }
}

// While nothing has moved, the card's balance forward follows the beginning
// quantity as the opening lot does, and F5 starts and ends with it.
TEST(InventoryEntry, BalanceForwardFollowsTheBeginningQuantity) {
    struct Case {
        const char* before;
        const char* typed;
        const char* forward;
    };
    for (const Case& c :
         {Case{"", "10", "10.00"}, Case{"10.00", "5", " 5.00"}, Case{"10.00", "0", " 0.00"}}) {
        SCOPED_TRACE(c.typed);
        start();
        put_group("FOOD", "Foodstuff");
        put_item(opened_item(c.before), c.before[0] ? 1 : 0);
        inventory_ledger_hook = stock_ledger_screen;
        headless_keys({'U'});
        for (int i = 0; i < 8; ++i) headless_keys({KEY_ENTER});
        headless_keys({KEY_CTRL_Y});
        type_field(c.typed);
        headless_keys({KEY_F10});
        headless_then([&c] { EXPECT_EQ(shown_onhand_qty(), std::string(8, ' ') + c.forward); });
        headless_keys({KEY_F5});
        headless_then([&c] {
            EXPECT_EQ(headless_row(10, 44, 31),
                      std::string("Balance Forward:         ") + c.forward + " ");
        });
        headless_keys({KEY_ESC, 'E'});
        inventory_master();

        Probe s("STKCARD.MST");
        ASSERT_EQ(s.call(B_GET_FIRST), 0);
        EXPECT_STREQ(reinterpret_cast<const StockCard*>(s.buf)->balance, c.typed);
    }
}
