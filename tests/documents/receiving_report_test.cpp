// Receiving-report scenarios through the real screen: the P/O's outstanding
// lines coming over, posting on save (cost layer, purchase totals, stock card,
// the P/O's received quantities), Update and Delete reversing it first, and
// the refusal once goods have been issued.
#include "docs_fixture.h"
#include "documents/purchase.h"
#include "documents/receive.h"

using namespace dt;

namespace {

// Append an R/R against P/O 000001: number, date and vendor as they come, the
// P/O typed (its six digits end the field), then the rows.
void append_against_po() {
    headless_keys({'A', KEY_ENTER, KEY_ENTER, KEY_ENTER});
    headless_type("000001");
}

// Sells qty of an item from outside the screens, as an invoice would.
void sell(const char* item, const char* qty) {
    dt::start_files_for_posting();
    PostingLine sale = {PL_POST,  MV_SALES, SC_OUT,  nullptr, "27/01/01",
                        "900001", qty,      "20.00", 0,       nullptr};
    std::string code = padded(item, 16);
    sale.item_code = code.c_str();
    sale.amount = 20.0 * text_value(qty);
    ASSERT_EQ(post_lines(&sale, 1), 0);
    dt::stop_files_for_posting();
}

}  // namespace

TEST(ReceivingReport, OutstandingLinesComeOverAndSavingPostsThemAndFillsThePo) {
    start_company();
    put_po(make_po("000001", {{"ITEM1", "10.00", "10.00", "", "4.00"},
                              {"ITEM2", "5.00", "10.00", "", "5.00"}}),
           2);
    append_against_po();
    headless_then([] {
        EXPECT_EQ(headless_row(9, 2, 16), padded("ITEM1", 16));
        EXPECT_EQ(headless_row(9, 21, 10), "Item ITEM1");
        EXPECT_EQ(headless_row(9, 64, 13), "         6.00");
        EXPECT_EQ(headless_row(10, 2, 16), std::string(16, ' '));  // ITEM2 is complete
        EXPECT_EQ(headless_row(2, 11, 10), "Vendor One");
        EXPECT_EQ(headless_row(4, 65, 12), padded("V1", 12));
        EXPECT_EQ(headless_row(5, 65, 6), "000001");
    });
    headless_keys({KEY_F10, 'E'});
    EXPECT_EQ(receiving_report(), 0);

    int len = 0;
    ReceiveRecord rr = read_rr("000001", &len);
    EXPECT_EQ(len, RR_FIXED_LEN + RR_LINE_LEN);
    EXPECT_STREQ(rr.lines[0].qty, "6.00");
    EXPECT_STREQ(rr.h.po_no, "000001");
    EXPECT_STREQ(rr.h.tax_rate, "7.00");
    PurchaseRecord po = read_po("000001");
    EXPECT_STREQ(po.lines[0].received, "10.00");
    EXPECT_EQ(po_due_in(po, 2), 0);

    int layers = 0;
    ProductRecord item = read_item("ITEM1", &layers);
    ASSERT_EQ(layers, 1);
    EXPECT_STREQ(item.layers[0].document, "000001");
    EXPECT_STREQ(item.layers[0].quantity, "6.00");
    EXPECT_STREQ(item.layers[0].unit_cost, "10.0000");
    EXPECT_STREQ(item.totals[MV_PURCHASE].quantity, "6.00");
    EXPECT_STREQ(item.totals[MV_PURCHASE].value, "60.00");
    int entries = 0;
    StockCard card = read_card("ITEM1", &entries);
    ASSERT_EQ(entries, 1);
    EXPECT_STREQ(card.entries[0].document, "000001");
    EXPECT_STREQ(card.entries[0].quantity, "6.00");
    EXPECT_EQ(card.entries[0].direction, SC_IN);
}

TEST(ReceivingReport, UnitCostIsTheAmountPerUnitAfterDiscount) {
    start_company();
    put_po(make_po("000001", {{"ITEM1", "3.00", "10.00", "10%", ""}}), 1);
    append_against_po();
    headless_keys({KEY_F10, 'E'});
    receiving_report();
    ProductRecord item = read_item("ITEM1");
    EXPECT_STREQ(item.layers[0].unit_cost, "9.0000");
    EXPECT_STREQ(item.totals[MV_PURCHASE].value, "27.00");
}

TEST(ReceivingReport, OverReceiptAndALineNotOnThePo) {
    start_company();
    put_po(make_po("000001", {{"ITEM1", "10.00", "10.00", "", ""}}), 1);
    append_against_po();
    headless_keys({KEY_RIGHT, KEY_RIGHT});  // the quantity
    type_field("12");
    headless_keys({KEY_CTRL_HOME, KEY_DOWN});  // a new row
    type_field("ITEM2");
    headless_keys({KEY_ENTER});
    type_field("4");
    headless_keys({KEY_F10, 'E'});
    receiving_report();

    EXPECT_STREQ(read_po("000001").lines[0].received, "12.00");
    int len = 0;
    read_po("000001", &len);
    EXPECT_EQ(len, PO_FIXED_LEN + PO_LINE_LEN);
    ProductRecord item2 = read_item("ITEM2");
    EXPECT_STREQ(item2.layers[0].quantity, "4");  // as typed
    EXPECT_STREQ(item2.layers[0].unit_cost, "10.0000");
    EXPECT_STREQ(read_item("ITEM1").layers[0].quantity, "12");
}

TEST(ReceivingReport, UpdateFromFiveToThreeLeavesOneEntryOfThree) {
    start_company();
    put_po(make_po("000001", {{"ITEM1", "5.00", "10.00", "", ""}}), 1);
    append_against_po();
    headless_keys({KEY_F10});
    headless_keys({'U', KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER});  // into the rows
    headless_keys({KEY_RIGHT, KEY_RIGHT});
    type_field("3");
    headless_keys({KEY_F10, 'E'});
    receiving_report();

    int entries = 0;
    StockCard card = read_card("ITEM1", &entries);
    ASSERT_EQ(entries, 1);
    EXPECT_STREQ(card.entries[0].quantity, "3");  // as typed
    int layers = 0;
    ProductRecord item = read_item("ITEM1", &layers);
    ASSERT_EQ(layers, 1);
    EXPECT_STREQ(item.layers[0].quantity, "3");
    EXPECT_STREQ(item.totals[MV_PURCHASE].quantity, "3.00");
    EXPECT_STREQ(item.totals[MV_PURCHASE].value, "30.00");
    EXPECT_STREQ(read_po("000001").lines[0].received, "3.00");
}

TEST(ReceivingReport, DeleteReversesLayersCardTotalsAndPo) {
    start_company();
    put_po(make_po("000001", {{"ITEM1", "5.00", "10.00", "", ""}}), 1);
    std::string before;
    headless_then([&] { before = dump_all(); });
    append_against_po();
    headless_keys({KEY_F10, 'D'});
    expect_box("Do you really want to erase current record?");
    headless_keys({'E'});
    receiving_report();

    EXPECT_EQ(dump("RECEIVE.TRN").size(), 0u);
    int layers = 0, entries = 0;
    ProductRecord item = read_item("ITEM1", &layers);
    EXPECT_EQ(layers, 0);
    EXPECT_STREQ(item.totals[MV_PURCHASE].quantity, "0.00");
    EXPECT_STREQ(item.totals[MV_PURCHASE].value, "0.00");
    read_card("ITEM1", &entries);
    EXPECT_EQ(entries, 0);
    EXPECT_STREQ(read_po("000001").lines[0].received, "0.00");
}

TEST(ReceivingReport, PartlyIssuedGoodsFreezeTheReport) {
    start_company();
    put_po(make_po("000001", {{"ITEM1", "6.00", "10.00", "", ""}}), 1);
    append_against_po();
    headless_keys({KEY_F10, 'E'});
    receiving_report();
    sell("ITEM1", "2.00");
    std::string before = dump_all();

    headless_keys({'U'});
    expect_box("Can not change an already posted document");
    headless_keys({'D'});
    expect_box("Do you really want to erase current record?");
    expect_box("Can not change an already posted document");
    headless_keys({'E'});
    receiving_report();
    EXPECT_EQ(dump_all(), before);
}

// A save that fails part way leaves every file as it was, and the R/R stays
// on screen in edit: F10 tries again, Esc gives it up.
struct Injected {
    const char* name;
    const char* file;  // the record taken away just before F10
    const char* item;
    const char* message;  // what the failed save says
};

class ReceivingReportAtomic : public ::testing::TestWithParam<Injected> {};

TEST_P(ReceivingReportAtomic, AFailedSaveLeavesEveryFileAsItWas) {
    start_company();
    put_po(
        make_po("000001", {{"ITEM1", "5.00", "10.00", "", ""}, {"ITEM2", "3.00", "10.00", "", ""}}),
        2);
    static std::string before;
    append_against_po();
    headless_then([] {
        remove_record(GetParam().file, padded(GetParam().item, 16), 17);
        before = dump_all();
    });
    headless_keys({KEY_F10});
    expect_box(GetParam().message);
    headless_then([] {
        EXPECT_EQ(dump_all(), before);
        EXPECT_EQ(headless_row(9, 2, 16), padded("ITEM1", 16));  // as typed
    });
    headless_keys({KEY_F10});  // still in edit: the save is tried again
    expect_box(GetParam().message);
    headless_keys({KEY_ESC, 'E'});
    receiving_report();
    EXPECT_EQ(dump_all(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ReceivingReportAtomic,
    ::testing::Values(
        // Right after the Insert: the line names an item no longer on file.
        Injected{"FirstItemGone", "PRODUCT.MST", "ITEM1",
                 "Item ITEM1 is no longer on file (line 1)."},
        // After line 1 posted: a record manager status with no reading of its own.
        Injected{"SecondCardGone", "STKCARD.MST", "ITEM2", "BTRIEVE error on status 4."}),
    [](const ::testing::TestParamInfo<Injected>& i) { return std::string(i.param.name); });

TEST(ReceivingReport, RefusalsWhileWriting) {
    start_company();
    put_po(make_po("000001", {{"ITEM1", "5.00", "10.00", "", ""}}), 1);
    append_against_po();
    headless_keys({KEY_F10});  // R/R 000001 on file
    headless_keys({'A'});
    headless_type("000001");
    expect_refusal("Duplicated document number",
                   [] { EXPECT_EQ(headless_row(2, 65, 6), "000002"); });
    headless_keys({KEY_ENTER, KEY_ENTER, KEY_ENTER});
    headless_type("000099");
    expect_refusal("No such Purchase Order No. On file");
    headless_keys({KEY_ENTER});  // the P/O left empty: on to the rows
    type_field("NEWITEM");
    expect_box("New or non-existing code. Add new one?", KEY_ESC);
    headless_pause();  // the refusal flushes the keyboard
    headless_keys({KEY_ESC, KEY_RIGHT, KEY_RIGHT});
    type_field("2");
    expect_refusal("Please enter item code number first");
    headless_keys({KEY_ESC, KEY_CTRL_HOME});
    type_field("ITEM2");
    headless_keys({KEY_ENTER});
    type_field("-2");
    expect_refusal("Position amount or value only");
    type_field("99999999");
    headless_keys({KEY_ENTER, KEY_ENTER, KEY_CTRL_Y});
    type_field("99999999");
    expect_refusal("Number too large.");
    headless_keys({KEY_ESC, KEY_CTRL_HOME, KEY_DOWN});
    type_field("ITEM2");
    expect_refusal("Duplicate item code number");
    headless_keys({KEY_ESC, KEY_ESC, 'E'});
    receiving_report();
    EXPECT_EQ(dump("RECEIVE.TRN").size(), 1u);
}
