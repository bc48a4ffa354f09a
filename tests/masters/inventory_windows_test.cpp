// The inventory master's F3 and F4 windows, the computed query columns, the
// checks of the amount fields, and the add-new form of the documents.
#include "masters/inventory.h"
#include "masters/inventory_internal.h"
#include "masters_fixture.h"
#include "records/form_editor.h"
#include "tests/support/screen_picture.h"

using namespace mt;

namespace {

// An item with purchases and sales: layers 4 @ 2.50 and 6 @ 3.00, a sale of
// 5 that cost 12.50.
ProductRecord traded_item() {
    // The figures agree with each other, so a screen can be checked by hand. Purchases are 4 x
    // 2.50 + 6 x 3.00 = 28.00; the quantity is 5 + 10 - 5 = 10, the sum of the layers; the value
    // is 12.50 + 28.00 - 12.50 = 28.00, their worth.
    ProductRecord r = make_item("ITEM1", "FOOD",
                                {{"4.00", "2.5000", CL_PURCHASE}, {"6.00", "3.0000", CL_PURCHASE}});
    put_text_field(r.begin_qty, "5.00");
    put_text_field(r.begin_value, "12.50");
    put_text_field(r.totals[MV_PURCHASE].quantity, "10.00");
    put_text_field(r.totals[MV_PURCHASE].value, "28.00");
    put_text_field(r.totals[MV_SALES].quantity, "5.00");
    // The sales total is the selling amount. What the goods cost is kept apart in cogs, and the
    // margin is the difference of the two.
    put_text_field(r.totals[MV_SALES].value, "40.00");
    put_text_field(r.cogs, "12.50");
    return r;
}

// Opens a file through the program's own control block, for code that is called without its
// screen. B_OPEN takes the file name from the key buffer, which is cleared first so that nothing
// of an earlier key follows the name. The caller closes the file with B_CLOSE.
void open_named(DbFile* f, const char* name) {
    std::memset(f->key_buf, 0, KEY_BUF_SIZE);
    std::strcpy(static_cast<char*>(f->key_buf), name);
    ASSERT_EQ(db_call(B_OPEN, f), 0);
}

}  // namespace

TEST(InventoryWindows, StatisticsShowTheTotalsAndTheMargin) {
    start();
    put_item(traded_item(), 2);
    headless_keys({KEY_F3});
    // Ending is 10.00 worth 28.00, and the margin is 40.00 - 12.50 = 27.50. Movements without a
    // total show as zero, not as blanks.
    headless_then([] {
        // The three amounts end in the same column.
        EXPECT_EQ(screen_picture(11, 2, 55, 19), R"(
┌─────────────────────────────────────────────────────┐
│                 Inventory Statistics                │
├─────────────────────────────────────────────────────┤
│                   Quantity        Actual Value      │
│ ┌────────────┬───────────────┬────────────────────┐ │
│ │ Beginning  │          5.00 │             $12.50 │ │
│ ├────────────┼───────────────┼────────────────────┤ │
│ │ Purchase   │         10.00 │             $28.00 │ │
│ │ Rejects    │          0.00 │              $0.00 │ │
│ │ Sales      │          5.00 │             $40.00 │ │
│ │ Claims     │          0.00 │              $0.00 │ │
│ │ Adjustment │          0.00 │              $0.00 │ │
│ ├────────────┼───────────────┼────────────────────┤ │
│ │ Ending     │         10.00 │             $28.00 │ │
│ └────────────┴───────────────┴────────────────────┘ │
│       Sales                            $40.00       │
│       - Cost of goods sold             $12.50       │
│       Gross Margin                     $27.50       │
└─────────────────────────────────────────────────────┘
)");
        // headless_attr takes the column first and then the row, the other way round from
        // headless_row. Column 29 of row 3 is the first letter of the window's title.
        EXPECT_EQ(headless_attr(29, 3), 0x60);
    });
    headless_keys({KEY_DOWN, KEY_ENTER, 'x'});  // browsing only: nothing changes
    headless_keys({KEY_ESC});
    headless_then([] { EXPECT_FALSE(on_screen("Inventory Statistics")); });
    headless_keys({'E'});
    inventory_master();
    Probe p("PRODUCT.MST");
    ASSERT_EQ(p.call(B_GET_FIRST), 0);
    // Two comparisons: the stored record against the one still in memory, then against a freshly
    // built item with both layers. They go byte by byte, so a number merely rewritten in another
    // form would fail too.
    EXPECT_EQ(std::memcmp(p.buf, &product_rec, PR_FIXED_LEN), 0);
    ProductRecord want = traded_item();
    EXPECT_EQ(std::memcmp(p.buf, &want, PR_FIXED_LEN + 2 * PR_LAYER_LEN), 0);
}

TEST(InventoryWindows, CostBreakdownListsTheLayersWithTheAverageCost) {
    start();
    put_item(traded_item(), 2);
    headless_keys({KEY_F4});
    // The average is weighted by quantity; the plain mean of 2.50 and 3.00 would be 2.75. The
    // window has room for five layers, and unused rows stay blank.
    headless_then([] {
        // 10 on hand worth 28.00: 2.80 each.
        EXPECT_EQ(screen_picture(3, 3, 73, 17), R"(
┌───────────────────────────────────────────────────────────────────────┐
│                     Cost Break-down information                       │
├───────────────────────────────────────────────────────────────────────┤
│                                                                       │
│ ┌──────────┬──────────┬───────────────┬──────────────────┬──────────┐ │
│ │   Date   │ Doc. No. │   Quantity    │       Cost       │   Type   │ │
│ ├──────────┼──────────┼───────────────┼──────────────────┼──────────┤ │
│ │ 01/01/93 │  R00001  │          4.00 │          $2.5000 │ Purchase │ │
│ │ 01/02/93 │  R00002  │          6.00 │          $3.0000 │ Purchase │ │
│ │          │          │               │                  │          │ │
│ │          │          │               │                  │          │ │
│ │          │          │               │                  │          │ │
│ └──────────┴──────────┴───────────────┴──────────────────┴──────────┘ │
│                                                                       │
│  Onhand QTY.:         10.00  PCS      Average cost:          $2.8000  │
│                                                                       │
└───────────────────────────────────────────────────────────────────────┘
)");
    });
    headless_keys({KEY_ESC, 'E'});
    inventory_master();
}

TEST(InventoryWindows, RefusalsOfF3AndF4) {
    start();
    // The last argument leaves out the stock card, which makes this an item with a layer that the
    // screen can not count.
    put_item(make_item("NOCARD", "FOOD", {{"1.00", "1.0000", CL_PURCHASE}}), 1, false);
    put_item(make_item("EMPTY", "FOOD"), 0);
    // EMPTY comes first: a card but no layers.
    headless_keys({KEY_F4});
    expect_box("No quantity in stock for this item");
    headless_keys({'N'});  // NOCARD: layers but no stock card
    // The layer of 1.00 is in the record, yet the quantity on hand reads zero, because layers
    // count only together with a stock card.
    headless_then([] { EXPECT_EQ(headless_row(16, 22, 13), "         0.00"); });
    headless_keys({KEY_F3});
    expect_box("Blank database file.");
    headless_keys({KEY_F4});
    expect_box("Blank database file.");
    // While a record is edited both only beep.
    static int bells;
    headless_keys({'U'});
    // The count is taken after the edit has begun, so bells from the boxes above do not matter.
    // The variable is static so that both lambdas can use it without a capture.
    headless_then([] { bells = headless_bells(); });
    headless_keys({KEY_F3, KEY_F4});
    headless_then([] {
        EXPECT_EQ(headless_bells(), bells + 2);
        // The refused keys must not end the edit; the flag drops to 0 only with the Esc below.
        EXPECT_EQ(product_entry_open, 1);
    });
    headless_keys({KEY_ESC});
    headless_then([] { EXPECT_EQ(product_entry_open, 0); });
    headless_keys({'E'});
    inventory_master();
}

TEST(InventoryWindows, QueryComputesAverageEndingAndMargin) {
    start();
    put_item(traded_item(), 2);
    put_item(make_item("NOCARD", "FOOD", {{"1.00", "1.0000", CL_PURCHASE}}), 1, false);
    // 9999999999.99 x 9999999.9999 is just under 10^17. That is 17 digits, or 20 characters with
    // the point and two decimals, more than the 18 the column takes, so the value is expected in
    // exponent form.
    put_item(make_item("HUGE", "FOOD", {{"9999999999.99", "9999999.9999", CL_PURCHASE}}), 1);
    // The columns are computed here without the screen, so the test opens the card file itself;
    // whether an item has a card decides if its layers count.
    open_named(&stock_file, "STKCARD.MST");
    struct Case {
        const char* code;
        int column;
        const char* want;
    } cases[] = {
        {"ITEM1", 4, "2.8000"},   // average cost: 28.00 / 10
        {"ITEM1", 18, "10.00"},   // ending quantity
        {"ITEM1", 19, "28.00"},   // ending value
        {"ITEM1", 21, "27.50"},   // gross margin: 40.00 - 12.50
        {"NOCARD", 4, "0.0000"},  // without a stock card the layers do not count
        {"NOCARD", 18, "0.00"},    {"NOCARD", 19, "0.00"},
        {"HUGE", 19, "1.000e+17"},  // too wide for "%.2f" in 18 characters: never cut
    };
    for (const Case& c : cases) {
        Probe p("PRODUCT.MST");
        ASSERT_EQ(p.find(padded(c.code, 16).c_str(), 17), 0);
        // column_value() gets only a column number and a buffer. The item has to be in
        // product_rec, and its length in product_len, before the call.
        std::memcpy(&product_rec, p.buf, p.len);
        product_len = p.len;
        char out[20];
        // Filled with x so that the result must bring its own NUL; in a zeroed buffer a missing
        // one would go unnoticed.
        std::memset(out, 'x', sizeof out);
        inventory_query.column_value(c.column, out);
        EXPECT_STREQ(out, c.want) << c.code << " column " << c.column;
    }
    // The column list ends with a null pointer. The sum of the column sizes has to equal the
    // grid's row size, so a new or widened column changes both, and with them the number of rows
    // View can hold.
    int size = 0;
    for (FieldDesc* const* col = inventory_query.grid->columns; *col; ++col)
        size += query_field_size(*col);
    EXPECT_EQ(size, 386);
    EXPECT_EQ(inventory_query.grid->row_size, 386);
    db_call(B_CLOSE, &stock_file);
}

TEST(InventoryWindows, NegativeAmountsAreRefused) {
    start();
    // Calls the field check directly, with the state the form editor would have left: the new text
    // in the field, the old one in prev_value, and field_changed set.
    for (int index : {IF_COST, IF_PRICE, IF_MIN_QTY, IF_MAX_QTY, IF_BEGIN_QTY}) {
        FieldDesc* f = inventory_fields[index];
        char* value = static_cast<char*>(f->data);
        std::strcpy(prev_value, "7");
        std::strcpy(value, "-1.5");
        field_changed = 1;
        int key = KEY_ENTER;
        // Queued before the call, because the check shows its box and waits for a key before it
        // returns.
        expect_box("Position amount or value only");
        InventoryScreen screen;
        // 0 refuses the value and 1 accepts it. On a refusal the check itself copies prev_value
        // back, so the field reads 7 again.
        EXPECT_EQ(inventory_check(&screen, &index, value, &key), 0) << index;
        EXPECT_STREQ(value, "7") << index;
    }
    // Unchanged, a value is not checked at all.
    int index = IF_PRICE;
    std::strcpy(product_rec.price, "-1");
    field_changed = 0;
    int key = KEY_ENTER;
    InventoryScreen screen;
    EXPECT_EQ(inventory_check(&screen, &index, product_rec.price, &key), 1);
}

TEST(InventoryWindows, AddNewFormInsertsTheItemWithItsCard) {
    start();
    put_group("FOOD", "Foodstuff");
    // The caller has to open the item file before product_add_new() and close it afterwards.
    open_named(&product_file, "PRODUCT.MST");
    // The keys and this check are queued ahead of the call further down. The code is passed as
    // bolt-7 and shown in capitals.
    headless_then([] {
        EXPECT_TRUE(on_screen("Inventory Database File"));
        EXPECT_EQ(headless_row(8, 22, 16), padded("BOLT-7", 16));
        EXPECT_EQ(cursor_row(), 9);  // the code is shown only
    });
    type_field("Bolt seven");
    type_field("FOOD");
    type_field("PCS");
    type_field("2");
    // Three Enters pass the price, minimum and maximum, so the 3 that follows is the beginning
    // quantity.
    headless_keys({KEY_ENTER, KEY_ENTER, KEY_ENTER});
    type_field("3");
    headless_keys({KEY_F10});
    EXPECT_EQ(product_add_new("bolt-7", 1, 1), 1);
    EXPECT_FALSE(on_screen("Inventory Database File"));
    db_call(B_CLOSE, &product_file);

    Probe p("PRODUCT.MST");
    ASSERT_EQ(p.find(padded("BOLT-7", 16).c_str(), 17), 0);
    // 380 bytes of fixed part plus one layer of 48: the beginning quantity has made an opening
    // layer. Its value is 2 x 3 = 6.00.
    EXPECT_EQ(p.len, 428);
    const ProductRecord* r = reinterpret_cast<const ProductRecord*>(p.buf);
    EXPECT_STREQ(r->description, "Bolt seven");
    EXPECT_STREQ(r->begin_value, "6.00");
    Probe s("STKCARD.MST");
    ASSERT_EQ(s.find(padded("BOLT-7", 16).c_str(), 17), 0);
    // The card's balance forward is the beginning quantity as typed, without decimals.
    EXPECT_STREQ(reinterpret_cast<const StockCard*>(s.buf)->balance, "3");

    // Esc adds nothing.
    open_named(&product_file, "PRODUCT.MST");
    type_field("Nut");
    headless_keys({KEY_ESC});
    // 0 reports that no item was added, although a description had been typed.
    EXPECT_EQ(product_add_new("NUT-1", 0, 1), 0);
    db_call(B_CLOSE, &product_file);
    EXPECT_EQ(dump("PRODUCT.MST").size(), 1u);
}

// View's result buffer holds 65535 bytes when memory is to spare: 169 rows
// of 386 bytes. Up to that many items are all listed; one more shows
// "Not enough memory." and what was found.
TEST(InventoryWindows, ViewHoldsAsManyRowsAsItsBufferTakes) {
    struct Case {
        int items;
        bool full;
        int listed;
    };
    // 169 rows take 169 x 386 = 65234 bytes; a 170th would need 65620, more than the buffer's
    // 65535. So 162 items fit and 170 are one too many.
    for (const Case& c : {Case{162, false, 162}, Case{170, true, 169}}) {
        SCOPED_TRACE(c.items);
        start();
        {
            // The braces close both probes before the screen opens the same files.
            Probe p("PRODUCT.MST");
            Probe s("STKCARD.MST");
            for (int i = 0; i < c.items; ++i) {
                char code[17];
                std::snprintf(code, sizeof code, "ITEM%03d", i);
                ProductRecord r = make_item(code, "FOOD");
                ASSERT_EQ(p.insert(&r, PR_FIXED_LEN), 0);
                StockCard card{};
                // Copied from the item record and not from the short text above, so the card has
                // the same key bytes as its item.
                std::memcpy(card.code, r.code, sizeof card.code);
                ASSERT_EQ(s.insert(&card, SC_HEADER_LEN), 0);
            }
        }
        headless_keys({'V', KEY_ENTER});  // "Execute the command"
        if (c.full) expect_box("Not enough memory.");
        // Runs after the box has been closed: running out of room does not abandon the query, and
        // the rows found so far stay listed.
        headless_then([&c] {
            EXPECT_TRUE(on_screen("Database Query")) << headless_screen();
            EXPECT_FALSE(on_screen("Not enough memory."));
            EXPECT_EQ(inventory_query.grid->nrows, c.listed);
        });
        headless_keys({KEY_ESC, 'E'});
        inventory_master();
    }
}
