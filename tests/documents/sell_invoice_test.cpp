// The delivery order: quantities limited by the stock walk, bookings taken
// whole or line by line, free lines, and the posting to stock and bookings
// that every save, change and delete keeps whole.
#include "documents/documents.h"
#include "sales_fixture.h"

using namespace st;

// The keys, expected boxes and checks are queued first and play in that order once
// commercial_invoice() runs; a step put in the wrong place meets another screen state. The stock
// is 5 + 10 = 15, so 16 is refused and 8 passes.
TEST(CommercialInvoice, QuantityIsLimitedByTheLayersOldestFirst) {
    start_sales();
    put_stock("ITEM1", {{"5.00", "2.0000", CL_PURCHASE}, {"10.00", "3.0000", CL_PURCHASE}});
    type_do_head();
    type_do_line("ITEM1", "16");
    expect_refusal("Quantity greater than onhand amount");
    type_field("8");
    // Checked before the save: 5 at 2.0000 and 3 at 3.0000 make 19.00, and 19.00 / 8 = 2.3750. The
    // amount uses the selling price, 8 x 15.00 = 120.00.
    headless_then([] {
        EXPECT_STREQ(invoice_rec.lines[0].unit_cost, "2.3750");
        EXPECT_STREQ(doc_amount[0], "120.00");
        EXPECT_TRUE(on_screen("Customer One")) << headless_screen();
    });
    headless_keys({KEY_F10, 'E'});
    EXPECT_EQ(commercial_invoice(), 0);

    std::vector<InvoiceRecord> all = invoices();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_STREQ(all[0].h.do_no, "000001");
    EXPECT_STREQ(all[0].h.tax_rate, "7.00");
    EXPECT_STREQ(all[0].h.due_date, "27/01/19");  // 12/20/26 + 30 credit days
    EXPECT_STREQ(all[0].lines[0].qty, "8");
    EXPECT_STREQ(all[0].lines[0].description, "Item ITEM1");
    EXPECT_STREQ(all[0].lines[0].unit_cost, "2.3750");
    EXPECT_DOUBLE_EQ(onhand("ITEM1"), 7);
    ProductRecord item = stored_item("ITEM1");
    // Cost and sales value are kept apart: 19.00 is what the layers cost, 120.00 below is what the
    // customer is charged.
    EXPECT_STREQ(item.cogs, "19.00");
    EXPECT_STREQ(item.totals[MV_SALES].quantity, "8.00");
    EXPECT_STREQ(item.totals[MV_SALES].value, "120.00");
    int entries = 0;
    StockCard card = card_of("ITEM1", &entries);
    ASSERT_EQ(entries, 1);
    EXPECT_STREQ(card.entries[0].document, "000001");
    EXPECT_EQ(card.entries[0].direction, SC_OUT);
}

// The booking asks for 12 and 5 while the stock holds 7 and 0. The first line is cut to 7, and the
// second, with nothing to ship, gets no row in the grid.
TEST(CommercialInvoice, BookingTakenWholeAsFarAsStockGoes) {
    start_sales();
    put_stock("ITEM1", {{"7.00", "2.0000", CL_PURCHASE}});
    put_stock("ITEM2", {});
    put_booking("26/12/01", "000001", {{"ITEM1", "12.00", ""}, {"ITEM2", "5.00", ""}});
    // The test owns the screen object so that the queued check can read its totals; it has to
    // outlive the run, as the lambda holds a reference.
    DoScreen screen;
    headless_keys({'A', KEY_ENTER, KEY_ENTER});
    type_field("C1");
    headless_keys({KEY_ENTER, KEY_ENTER, KEY_F2});  // the booking pick list on the P/O No.
    headless_keys({KEY_ENTER});
    // One box for each booking line that the stock can't fill, in the order of the lines.
    expect_box("Item Code#: ITEM1 Balance: 12.00 Onhand: 7.00");
    expect_box("Item Code#: ITEM2 Balance: 5.00 Onhand: 0.00");
    headless_then([&screen] {
        EXPECT_EQ(do_grid.nrows, 1);
        EXPECT_STREQ(invoice_rec.h.cust_po_no, "000001");
        EXPECT_STREQ(invoice_rec.lines[0].qty, "7.00");
        EXPECT_STREQ(invoice_rec.lines[0].price, "20.00");  // the booking's, not the item's
        EXPECT_DOUBLE_EQ(screen.totals.total, 140.00);
    });
    headless_keys({KEY_F10, 'E'});
    EXPECT_EQ(commercial_invoice_run(screen), 0);

    std::vector<InvoiceRecord> all = invoices();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_STREQ(all[0].lines[0].discount, "");
    EXPECT_STREQ(all[0].lines[0].unit_cost, "2.0000");
    std::vector<OrderRecord> b = bookings();
    EXPECT_STREQ(b[0].lines[0].shipped, "7.00");
    // A line with nothing shipped keeps its empty text, it does not become "0.00".
    EXPECT_STREQ(b[0].lines[1].shipped, "");
    // Still due: 5 of ITEM1 and all 5 of ITEM2 are open.
    EXPECT_EQ(b[0].h.due_in, 1);
    EXPECT_DOUBLE_EQ(onhand("ITEM1"), 0);
}

// The 6 units fill the older booking's 4 and put the other 2 on the newer one. The script then
// deletes the D/O, after which both bookings, the layers and the cards must stand as before the
// save.
TEST(CommercialInvoice, ShipsOldestBookingFirstAndDeleteTakesBackNewestFirst) {
    start_sales();
    put_stock("ITEMA", {{"20.00", "1.0000", CL_PURCHASE}});
    put_stock("ITEMB", {{"5.00", "1.0000", CL_PURCHASE}});
    put_booking("26/12/01", "000001", {{"ITEMA", "4.00", ""}});
    put_booking("26/12/05", "000002", {{"ITEMA", "10.00", ""}});
    type_do_head();
    type_do_line("ITEMA", "6");
    next_row();
    type_do_line("ITEMB", "2");  // on no booking
    headless_keys({KEY_F10});
    // Runs between the save and the delete, so it sees the posted state: 20 - 6 = 14 and 5 - 2 =
    // 3. ITEMB is sold from stock although no booking asks for it.
    headless_then([] {
        std::vector<OrderRecord> b = bookings();
        ASSERT_EQ(b.size(), 2u);
        EXPECT_STREQ(b[0].lines[0].shipped, "4.00");
        // The only line of this booking is fully shipped, so it is no longer due; the delete below
        // must set the flag again.
        EXPECT_EQ(b[0].h.due_in, 0);
        EXPECT_STREQ(b[1].lines[0].shipped, "2.00");
        EXPECT_EQ(b[1].h.due_in, 1);
        EXPECT_STREQ(invoices()[0].lines[0].qty, "6");
        EXPECT_DOUBLE_EQ(onhand("ITEMA"), 14);
        EXPECT_DOUBLE_EQ(onhand("ITEMB"), 3);
    });
    headless_keys({'D', 'D', 'E'});
    EXPECT_EQ(commercial_invoice(), 0);

    EXPECT_TRUE(invoices().empty());
    std::vector<OrderRecord> b = bookings();
    EXPECT_STREQ(b[0].lines[0].shipped, "");
    EXPECT_EQ(b[0].h.due_in, 1);
    EXPECT_STREQ(b[1].lines[0].shipped, "");
    EXPECT_DOUBLE_EQ(onhand("ITEMA"), 20);
    EXPECT_DOUBLE_EQ(onhand("ITEMB"), 5);
    // Starts at -1 so that the 0 expected below can only come from the card. The card itself must
    // still be found, with its entry gone.
    int entries = -1;
    card_of("ITEMA", &entries);
    EXPECT_EQ(entries, 0);
    EXPECT_STREQ(stored_item("ITEMA").cogs, "0.00");
}

// The first save empties the stock, so any quantity accepted in the Update comes from the D/O's
// own 4 units: 5 is refused, 4 passes, and 3 is what gets saved.
TEST(CommercialInvoice, UpdateCountsItsOwnGoodsAsStock) {
    start_sales();
    put_stock("ITEM1", {{"4.00", "1.5000", CL_PURCHASE}});
    put_booking("26/12/01", "000001", {{"ITEM1", "10.00", ""}});
    type_do_head();
    type_do_line("ITEM1", "4");  // the last 4 units
    headless_keys({KEY_F10});
    // Seven Enters pass the heading fields, then two steps right go from the item past the
    // description to the quantity.
    headless_keys({'U', KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER,
                   KEY_RIGHT, KEY_RIGHT});
    type_field("5");
    expect_refusal("Quantity greater than onhand amount");
    type_field("4");  // its own 4 units count during the Update
    // Typing a quantity moves on to the next column, so one step left returns to it.
    headless_keys({KEY_LEFT});
    type_field("3");
    headless_then([] { EXPECT_STREQ(invoice_rec.lines[0].unit_cost, "1.5000"); });
    headless_keys({KEY_F10, 'E'});
    EXPECT_EQ(commercial_invoice(), 0);

    EXPECT_STREQ(invoices()[0].lines[0].qty, "3");
    // The old posting is replaced, not added to: 4 - 3 = 1 on hand, a cost of 3 x 1.5000 = 4.50, 3
    // shipped on the booking and a single card entry of 3.
    EXPECT_DOUBLE_EQ(onhand("ITEM1"), 1);
    EXPECT_STREQ(stored_item("ITEM1").cogs, "4.50");
    EXPECT_STREQ(bookings()[0].lines[0].shipped, "3.00");
    int entries = 0;
    StockCard card = card_of("ITEM1", &entries);
    ASSERT_EQ(entries, 1);
    EXPECT_DOUBLE_EQ(text_value(card.entries[0].quantity), 3);
}

// A receipt lot dated on the D/O's own date stands before the goods the
// Update gives back (they go after every lot dated on or before the D/O):
// raising 4 to 6 takes the 5 at 3.0000 first and 1 of its own at 1.0000,
// 16.00 for 6, in the check and in the save alike.
TEST(CommercialInvoice, UpdateGivesItsGoodsBackAfterALotOfItsOwnDate) {
    start_sales();
    put_stock("ITEM1", {{"4.00", "1.0000", CL_PURCHASE}});
    type_do_head();
    type_do_line("ITEM1", "4");  // every unit, at 1.0000
    headless_keys({KEY_F10});
    headless_then([] {
        // Meanwhile a receipt of 5 at 3.0000, dated as the D/O.
        std::string date = invoices()[0].h.date;
        Probe p("PRODUCT.MST");
        ASSERT_EQ(p.find(padded("ITEM1", 16).c_str(), 16), 0);
        ProductRecord r{};
        std::memcpy(&r, p.buf, p.len);
        // The sale took every unit, and a used-up layer is dropped from the record, so the receipt
        // becomes layer 0.
        ASSERT_EQ(product_layer_count(p.len), 0);
        put_text_field(r.layers[0].date, date);
        put_text_field(r.layers[0].document, "000001");
        put_text_field(r.layers[0].quantity, "5.00");
        put_text_field(r.layers[0].unit_cost, "3.0000");
        r.layers[0].kind = CL_PURCHASE;
        std::memcpy(p.buf, &r, sizeof r);
        // The number of layers is worked out from the record length, so the length must grow by
        // one layer for the receipt to count.
        p.len = PR_FIXED_LEN + PR_LAYER_LEN;
        ASSERT_EQ(p.call(B_UPDATE), 0);
    });
    headless_keys({'U', KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER,
                   KEY_RIGHT, KEY_RIGHT});
    type_field("6");
    // 16.00 / 6, rounded to four places. The order matters: taking its own 4 units first would
    // give 4 x 1.0000 + 2 x 3.0000 = 10.00.
    headless_then([] { EXPECT_STREQ(invoice_rec.lines[0].unit_cost, "2.6667"); });
    headless_keys({KEY_F10, 'E'});
    EXPECT_EQ(commercial_invoice(), 0);

    EXPECT_STREQ(invoices()[0].lines[0].unit_cost, "2.6667");
    int layers = 0;
    ProductRecord item = stored_item("ITEM1", &layers);
    ASSERT_EQ(layers, 1);  // what is left of the goods given back
    // The layer made from returned goods carries this text in place of a document number, which
    // tells it from the receipt 000001. It holds 4 - 1 = 3.
    EXPECT_STREQ(item.layers[0].document, "UPDATE");
    EXPECT_STREQ(item.layers[0].quantity, "3.00");
    // The 4.00 of the first save has been taken out again; otherwise this would be 20.00.
    EXPECT_STREQ(item.cogs, "16.00");
}

// With neither item nor quantity, the price alone is the line's amount, and neither the layers nor
// the stock card may change.
TEST(CommercialInvoice, FreeLineCarriesItsPriceOnly) {
    start_sales();
    put_stock("ITEM1", {{"4.00", "1.5000", CL_PURCHASE}});
    DoScreen screen;
    type_do_head();
    headless_keys({KEY_RIGHT});  // no item
    type_field("Delivery service");
    headless_keys({KEY_RIGHT, KEY_RIGHT});
    type_field("50");
    headless_then([&screen] {
        EXPECT_DOUBLE_EQ(screen.totals.total, 50);
        EXPECT_STREQ(doc_amount[0], "50.00");
    });
    headless_keys({KEY_F10});
    headless_then([] {
        char out[19] = {};
        do_list_column(8, out);
        EXPECT_STREQ(out, "53.50");  // and 7 % tax
    });
    headless_keys({'E'});
    EXPECT_EQ(commercial_invoice_run(screen), 0);
    EXPECT_STREQ(invoices()[0].lines[0].price, "50");
    EXPECT_DOUBLE_EQ(onhand("ITEM1"), 4);
    int entries = -1;
    card_of("ITEM1", &entries);
    EXPECT_EQ(entries, 0);
}

// A failed posting at any step leaves every file as it was, and the D/O on
// screen as typed.
TEST(CommercialInvoice, FailedSaveWritesNothing) {
    start_sales();
    put_stock("ITEMA", {{"20.00", "1.0000", CL_PURCHASE}});
    put_stock("ITEMB", {{"5.00", "1.0000", CL_PURCHASE}});
    put_booking("26/12/01", "000001", {{"ITEMA", "4.00", ""}});
    put_booking("26/12/05", "000002", {{"ITEMA", "10.00", ""}});
    // Static because the queued lambdas capture nothing, and so can't reach an ordinary local
    // variable.
    static std::vector<std::string> before;
    before = all_files();
    static int failing_step, calls;
    for (int step : {DP_WRITTEN, DP_LINE, DP_BOOKING}) {
        failing_step = step;
        calls = 0;
        // Fails only the first time the chosen step is reached. The step is compared before the
        // counter is raised, so other steps don't use up the one failure.
        do_post_fault = [](int s) { return int(s == failing_step && ++calls == 1); };
        type_do_head();
        type_do_line("ITEMA", "6");
        next_row();
        type_do_line("ITEMB", "2");
        headless_keys({KEY_F10});
        expect_box("BTRIEVE error on status 2.");
        headless_then([] {
            EXPECT_EQ(all_files(), before) << failing_step;
            EXPECT_STREQ(invoice_rec.lines[1].qty, "2");  // still in edit, as typed
        });
        // Escape drops the unsaved D/O, so that the next pass starts from the same files and an
        // empty screen.
        headless_keys({KEY_ESC, 'E'});
        EXPECT_EQ(commercial_invoice(), 0);
        EXPECT_EQ(all_files(), before);
    }
    // The hook is global and would otherwise stay set for the tests that follow in this process.
    do_post_fault = nullptr;
}

// The 6 units pass the check while typing, when 10 are on hand. The stock then falls to 3 behind
// the screen's back, so the save has to check again against the stored record.
TEST(CommercialInvoice, StockTakenMeanwhileRefusesTheSave) {
    start_sales();
    put_stock("ITEM1", {{"10.00", "1.0000", CL_PURCHASE}});
    static std::vector<std::string> before;
    type_do_head();
    type_do_line("ITEM1", "6");
    headless_then([] {
        // Another user sells 7 of the 10 meanwhile.
        Probe p("PRODUCT.MST");
        ASSERT_EQ(p.find(padded("ITEM1", 16).c_str(), 17), 0);
        ProductRecord* r = reinterpret_cast<ProductRecord*>(p.buf);
        std::strcpy(r->layers[0].quantity, "3.00");
        ASSERT_EQ(p.call(B_UPDATE), 0);
        // Taken after the other sale, so that the comparison shows only what the refused save did.
        before = all_files();
    });
    headless_keys({KEY_F10});
    expect_box("Quantity greater than onhand amount");
    headless_then([] { EXPECT_EQ(all_files(), before); });
    headless_keys({KEY_ESC, 'E'});
    EXPECT_EQ(commercial_invoice(), 0);
    EXPECT_TRUE(invoices().empty());
    EXPECT_DOUBLE_EQ(onhand("ITEM1"), 3);
}

// The D/O is saved without a fault first. The snapshot taken after that save holds its postings,
// and the failed delete must leave exactly that state.
TEST(CommercialInvoice, FailedDeleteKeepsTheDeliveryOrderAndItsPostings) {
    start_sales();
    put_stock("ITEMA", {{"20.00", "1.0000", CL_PURCHASE}});
    put_booking("26/12/01", "000001", {{"ITEMA", "10.00", ""}});
    type_do_head();
    type_do_line("ITEMA", "6");
    headless_keys({KEY_F10});
    static std::vector<std::string> before;
    headless_then([] {
        before = all_files();
        EXPECT_STREQ(bookings()[0].lines[0].shipped, "6.00");
        // Set only now, from within the script, because set any earlier it would make the save
        // fail as well.
        do_post_fault = [](int step) { return int(step == DP_BOOKING); };
    });
    headless_keys({'D', 'D'});
    expect_box("BTRIEVE error on status 2.");
    headless_then([] {
        EXPECT_EQ(all_files(), before);
        do_post_fault = nullptr;
    });
    headless_keys({'E'});
    EXPECT_EQ(commercial_invoice(), 0);
    EXPECT_EQ(all_files(), before);
    // 20 - 6 = 14: the goods still count as sold, as the D/O is still on file.
    EXPECT_DOUBLE_EQ(onhand("ITEMA"), 14);
}
