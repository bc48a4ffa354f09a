// Posting into the PRODUCT record: cost layers, movement totals and the cost
// of goods sold, each case posted through the real file and read back.
#include <cctype>

#include "tests/stock/stock_fixture.h"

using namespace stock_test;

namespace {

// UNPOST rows give the movement with the sign opposite to the one it was posted with: a sale of 5
// is reversed as "-5.00", a shortage of 5 as "5.00". Totals therefore change by plain addition in
// both directions.
enum Op { POST, UNPOST };

// The rows of CASES fill these fields by position, and many neighbours share a type. A field moved
// or added in the middle can still compile while it shifts the later values, so change the struct
// and every row together.
struct CostCase {
    const char* name;
    std::vector<Layer> layers;  // the item's layers before
    // An empty text counts as zero when a cost is added: "" and a cost of 35 give "35.00". A
    // movement that does not touch the cost of goods sold leaves it empty, not "0.00".
    const char* cogs_before;
    const char* qty_before;  // totals of the movement's kind before
    const char* value_before;
    Op op;
    // Also the index into product_rec.totals, so it must stay below MV_KINDS.
    int kind;
    const char* date;
    const char* document;
    const char* quantity;
    // For a receipt this becomes the cost of the new layer. A sale's unit cost plays no part in
    // its issue cost: 15 sold at "4.00" adds 60.00 to the value, while the layers alone give the
    // cost of 35.00.
    const char* unit_cost;
    // Goes into the value total of the kind. A return or a negative adjustment also moves the
    // value by the cost of the goods issued: the return has an amount of 10.0 and 5 at 2.0000 from
    // L1, which makes 20.00; the adjustment has 0.0 and ends at -10.00.
    double amount;
    // Given when an issue is reversed, because the layers it used may be gone and the goods must
    // come back at the cost they left with. The rows that reverse a receipt pass nullptr, as the
    // receipt's own lot is looked for instead.
    const char* cost;  // unpost: the recorded unit cost
    // Expected, as read back from the file:
    std::string layers_after;
    // A claim receipt works on this field the other way round from a sale: 5 at 2.0000 takes it
    // from empty to -10.00. Reversing a claim of 66.67 raises it from 133.33 to 200.00.
    const char* cogs_after;
    const char* qty_after;
    const char* value_after;
    // Zero is a real expectation here, that of an issue with no layers to draw on, so only a
    // negative number can mean that there is nothing to compare.
    double issue_cost;  // < 0: not an issue
};
// Test listings name the case, not its bytes.
void PrintTo(const CostCase& c, std::ostream* os) { *os << c.name; }

// The two lots differ in cost so that the order of use shows. Taking 15 oldest first costs 10 x 2
// + 5 x 3 = 35; newest first would give 40. Taking 25 costs 20 + 30 and the missing 5 at the last
// cost of 3, which makes 65.
const Layer L1 = {"93/01/10", "000001", "10.00", "2.0000", CL_PURCHASE};
const Layer L2 = {"93/02/10", "000002", "10.00", "3.0000", CL_PURCHASE};

// Five lots; the last one is 10 at 2.0000, the oldest 10 at 2.0000.
const std::vector<Layer> FIVE = {
    {"93/01/10", "000001", "10.00", "2.0000", CL_PURCHASE},
    {"93/01/20", "000002", "10.00", "1.0000", CL_PURCHASE},
    {"93/01/30", "000003", "10.00", "1.0000", CL_PURCHASE},
    {"93/02/10", "000004", "10.00", "1.0000", CL_PURCHASE},
    {"93/02/20", "000005", "10.00", "2.0000", CL_PURCHASE},
};

// The first four lots in the form layers_text() gives them, with no separator at the end, so that
// an expected fifth lot can be appended. It has to match FIVE.
const char* FIVE_HEAD =
    "93/01/10 000001 10.00@2.0000 k0; 93/01/20 000002 10.00@1.0000 k0; "
    "93/01/30 000003 10.00@1.0000 k0; 93/02/10 000004 10.00@1.0000 k0";

// The last lot, 10 at 2.0000, joined with a receipt of 10 at 4.0000 is 60.00 over 20, so 3.0000.
// The merged lot takes the receipt's date and the document AVGCST. Keep this above CASES, which
// copies the string while the file's globals are initialised in order.
const std::string FIVE_MERGED_LAST = std::string(FIVE_HEAD) + "; 93/03/01 AVGCST 20.00@3.0000 k6";

// With five layers in use a receipt is averaged into an existing lot: dated 93/01/25 it joins the
// lot of 93/01/20, and (10 x 1 + 10 x 4) / 20 gives 2.5000. Where the quantities cancel out, -10
// and 10, there is nothing to divide by and the receipt's 4.0000 stays. A reversed receipt comes
// off its own lot only: 10 against a lot of 6 removes that lot and leaves the next one at 10.00.
// If the lot has become AVGCST, the totals change and the layers do not, even though the date
// matches.
const CostCase CASES[] = {
    {"issue of 15 over 10 at 2 and 10 at 3",
     {L1, L2},
     "",
     "",
     "",
     POST,
     MV_SALES,
     "93/03/01",
     "000101",
     "15.00",
     "4.00",
     60.0,
     nullptr,
     "93/02/10 000002 5.00@3.0000 k0",
     "35.00",
     "15.00",
     "60.00",
     35.0},
    {"issue equal to the oldest layer",
     {L1, L2},
     "",
     "",
     "",
     POST,
     MV_SALES,
     "93/03/01",
     "000101",
     "10.00",
     "4.00",
     40.0,
     nullptr,
     "93/02/10 000002 10.00@3.0000 k0",
     "20.00",
     "10.00",
     "40.00",
     20.0},
    {"issue beyond all layers costs the rest like the last lot",
     {L1, L2},
     "",
     "",
     "",
     POST,
     MV_SALES,
     "93/03/01",
     "000101",
     "25.00",
     "4.00",
     100.0,
     nullptr,
     "",
     "65.00",
     "25.00",
     "100.00",
     65.0},
    {"issue without layers costs nothing",
     {},
     "",
     "",
     "",
     POST,
     MV_SALES,
     "93/03/01",
     "000101",
     "5.00",
     "4.00",
     20.0,
     nullptr,
     "",
     "0.00",
     "5.00",
     "20.00",
     0.0},
    {"issues add to earlier totals",
     {L1},
     "7.00",
     "2.00",
     "9.00",
     POST,
     MV_SALES,
     "93/03/01",
     "000101",
     "1.00",
     "4.00",
     4.0,
     nullptr,
     "93/01/10 000001 9.00@2.0000 k0",
     "9.00",
     "3.00",
     "13.00",
     2.0},
    {"receipt after the layers",
     {L1},
     "",
     "",
     "",
     POST,
     MV_PURCHASE,
     "93/02/01",
     "000002",
     "5.00",
     "3.0000",
     15.0,
     nullptr,
     "93/01/10 000001 10.00@2.0000 k0; 93/02/01 000002 5.00@3.0000 k0",
     "",
     "5.00",
     "15.00",
     -1},
    {"back-dated receipt between the layers",
     {L1, L2},
     "",
     "",
     "",
     POST,
     MV_PURCHASE,
     "93/01/20",
     "000003",
     "5.00",
     "3.0000",
     15.0,
     nullptr,
     "93/01/10 000001 10.00@2.0000 k0; 93/01/20 000003 5.00@3.0000 k0; "
     "93/02/10 000002 10.00@3.0000 k0",
     "",
     "5.00",
     "15.00",
     -1},
    {"receipt on the date of a layer goes after it",
     {L1},
     "",
     "",
     "",
     POST,
     MV_PURCHASE,
     "93/01/10",
     "000003",
     "5.00",
     "3.0000",
     15.0,
     nullptr,
     "93/01/10 000001 10.00@2.0000 k0; 93/01/10 000003 5.00@3.0000 k0",
     "",
     "5.00",
     "15.00",
     -1},
    {"claim receipt makes a claim layer and lowers the cost of goods sold",
     {},
     "",
     "",
     "",
     POST,
     MV_CLAIM,
     "93/01/10",
     "000003",
     "5.00",
     "2.0000",
     10.0,
     nullptr,
     "93/01/10 000003 5.00@2.0000 k3",
     "-10.00",
     "5.00",
     "10.00",
     -1},
    {"sixth receipt merges into the last layer", FIVE, "", "", "", POST, MV_PURCHASE, "93/03/01",
     "000006", "10.00", "4.0000", 40.0, nullptr, FIVE_MERGED_LAST, "", "10.00", "40.00", -1},
    {"sixth receipt dated before every layer merges into layer 0", FIVE, "", "", "", POST,
     MV_PURCHASE, "93/01/01", "000006", "10.00", "4.0000", 40.0, nullptr,
     "93/01/01 AVGCST 20.00@3.0000 k6; 93/01/20 000002 10.00@1.0000 k0; "
     "93/01/30 000003 10.00@1.0000 k0; 93/02/10 000004 10.00@1.0000 k0; "
     "93/02/20 000005 10.00@2.0000 k0",
     "", "10.00", "40.00", -1},
    {"sixth receipt merges into the last layer dated on or before it", FIVE, "", "", "", POST,
     MV_PURCHASE, "93/01/25", "000006", "10.00", "4.0000", 40.0, nullptr,
     "93/01/10 000001 10.00@2.0000 k0; 93/01/25 AVGCST 20.00@2.5000 k6; "
     "93/01/30 000003 10.00@1.0000 k0; 93/02/10 000004 10.00@1.0000 k0; "
     "93/02/20 000005 10.00@2.0000 k0",
     "", "10.00", "40.00", -1},
    {"merge to nothing keeps the receipt's cost",
     {FIVE[0], FIVE[1], FIVE[2], FIVE[3], {"93/02/20", "000005", "-10.00", "2.0000", 0}},
     "",
     "",
     "",
     POST,
     MV_PURCHASE,
     "93/03/01",
     "000006",
     "10.00",
     "4.0000",
     40.0,
     nullptr,
     std::string(FIVE_HEAD) + "; 93/03/01 AVGCST 0.00@4.0000 k6",
     "",
     "10.00",
     "40.00",
     -1},
    {"negative adjustment is an issue taken off the value",
     {L1},
     "",
     "",
     "",
     POST,
     MV_ADJUST,
     "93/03/01",
     "000007",
     "-5.00",
     "",
     0.0,
     nullptr,
     "93/01/10 000001 5.00@2.0000 k0",
     "",
     "-5.00",
     "-10.00",
     10.0},
    {"return to supplier adds its cost to the value",
     {L1},
     "",
     "",
     "",
     POST,
     MV_RETURN,
     "93/03/01",
     "000007",
     "5.00",
     "",
     10.0,
     nullptr,
     "93/01/10 000001 5.00@2.0000 k0",
     "",
     "5.00",
     "20.00",
     10.0},
    {"reversed sale of 5 at 2.5000 comes back as an UPDATE lot",
     {L1},
     "12.50",
     "5.00",
     "20.00",
     UNPOST,
     MV_SALES,
     "93/02/01",
     "000101",
     "-5.00",
     "4.00",
     -20.0,
     "2.5000",
     "93/01/10 000001 10.00@2.0000 k0; 93/02/01 UPDATE 5.00@2.5000 k7",
     "0.00",
     "0.00",
     "0.00",
     -1},
    {"reversed sale with five layers merges", FIVE, "12.50", "5.00", "20.00", UNPOST, MV_SALES,
     "93/03/01", "000101", "-10.00", "4.00", -40.0, "4.0000", FIVE_MERGED_LAST, "-27.50", "-5.00",
     "-20.00", -1},
    {"reversed claim receipt comes off its lot and its cost goes back to the cost of goods sold",
     {L1, {"93/02/01", "U00001", "5.00", "13.3333", CL_CLAIM}},
     "133.33",
     "5.00",
     "66.67",
     UNPOST,
     MV_CLAIM,
     "93/02/01",
     "U00001",
     "-5.00",
     "13.3333",
     -66.67,
     nullptr,
     "93/01/10 000001 10.00@2.0000 k0",
     "200.00",
     "0.00",
     "0.00",
     -1},
    {"reversed return to supplier takes its cost off the value and brings the goods back",
     {L1},
     "",
     "5.00",
     "10.00",
     UNPOST,
     MV_RETURN,
     "93/03/01",
     "B00001",
     "-5.00",
     "",
     0.0,
     "2.0000",
     "93/01/10 000001 10.00@2.0000 k0; 93/03/01 UPDATE 5.00@2.0000 k7",
     "",
     "0.00",
     "0.00",
     -1},
    {"reversed shortage gives its cost back to the value and brings the goods back",
     {L1},
     "",
     "-5.00",
     "-10.00",
     UNPOST,
     MV_ADJUST,
     "93/03/01",
     "I00001",
     "5.00",
     "",
     0.0,
     "2.0000",
     "93/01/10 000001 10.00@2.0000 k0; 93/03/01 UPDATE 5.00@2.0000 k7",
     "",
     "0.00",
     "0.00",
     -1},
    {"reversed surplus comes off its lot",
     {L1, {"93/03/01", "I00001", "4.00", "2.0000", CL_ADJUST}},
     "",
     "4.00",
     "8.00",
     UNPOST,
     MV_ADJUST,
     "93/03/01",
     "I00001",
     "-4.00",
     "2.0000",
     -8.0,
     nullptr,
     "93/01/10 000001 10.00@2.0000 k0",
     "",
     "0.00",
     "0.00",
     -1},
    {"reversed receipt whole",
     {L1, L2},
     "",
     "20.00",
     "50.00",
     UNPOST,
     MV_PURCHASE,
     "93/02/10",
     "000002",
     "-10.00",
     "3.0000",
     -30.0,
     nullptr,
     "93/01/10 000001 10.00@2.0000 k0",
     "",
     "10.00",
     "20.00",
     -1},
    {"reversed receipt of a partly used layer",
     {{"93/01/10", "000001", "6.00", "2.0000", 0}},
     "",
     "10.00",
     "20.00",
     UNPOST,
     MV_PURCHASE,
     "93/01/10",
     "000001",
     "-4.00",
     "2.0000",
     -8.0,
     nullptr,
     "93/01/10 000001 2.00@2.0000 k0",
     "",
     "6.00",
     "12.00",
     -1},
    {"reversed receipt larger than its layer removes the layer",
     {{"93/01/10", "000001", "6.00", "2.0000", 0}, L2},
     "",
     "20.00",
     "50.00",
     UNPOST,
     MV_PURCHASE,
     "93/01/10",
     "000001",
     "-10.00",
     "2.0000",
     -20.0,
     nullptr,
     "93/02/10 000002 10.00@3.0000 k0",
     "",
     "10.00",
     "30.00",
     -1},
    {"reversed receipt whose lot was merged changes no layer",
     {{"93/01/10", "AVGCST", "20.00", "3.0000", 6}},
     "",
     "20.00",
     "60.00",
     UNPOST,
     MV_PURCHASE,
     "93/01/10",
     "000001",
     "-10.00",
     "4.0000",
     -40.0,
     nullptr,
     "93/01/10 AVGCST 20.00@3.0000 k6",
     "",
     "10.00",
     "20.00",
     -1},
};

class CostingTest : public ::testing::TestWithParam<CostCase> {};

// Starts each case on a record of its own and compares only after a second read, so an expectation
// is met by what reached the file and not by what posting left in memory.
TEST_P(CostingTest, PostsAndReadsBack) {
    const CostCase& c = GetParam();
    set_up_stock_files();
    build_product("ITEM", c.layers);
    // These three go in after the record is built and before it is inserted, so that the stored
    // record carries them.
    set_text(product_rec.cogs, c.cogs_before);
    set_text(product_rec.totals[c.kind].quantity, c.qty_before);
    set_text(product_rec.totals[c.kind].value, c.value_before);
    ASSERT_EQ(db_call(B_INSERT, &product_file), 0);

    // Posting then starts from the record as stored, not from the buffer filled above.
    ASSERT_EQ(read_item("ITEM"), 0);
    Movement m;
    fill_movement(&m, c.date, c.document, c.quantity, c.unit_cost, c.amount, c.kind);
    // issue_cost is a global shared by all the cases. The impossible value keeps a cost left by an
    // earlier case from passing for this one's.
    issue_cost = -1;
    int status = c.op == POST ? post_movement(&m) : unpost_movement(&m, c.cost);
    ASSERT_EQ(status, 0);
    if (c.issue_cost >= 0) {
        EXPECT_DOUBLE_EQ(issue_cost, c.issue_cost);
    }

    ASSERT_EQ(read_item("ITEM"), 0);
    // The stored record is only as long as its layers need. A used-up layer must shorten it and a
    // new one lengthen it; a merge leaves five layers and the same length.
    EXPECT_EQ(product_len, PR_FIXED_LEN + PR_LAYER_LEN * product_layers);
    EXPECT_EQ(layers_text(), c.layers_after);
    EXPECT_STREQ(product_rec.cogs, c.cogs_after);
    EXPECT_STREQ(product_rec.totals[c.kind].quantity, c.qty_after);
    EXPECT_STREQ(product_rec.totals[c.kind].value, c.value_after);
    // The other totals started empty and must still be empty. Even a "0.00" written to one of them
    // fails here.
    for (int k = 0; k < MV_KINDS; k++) {
        if (k == c.kind) continue;
        EXPECT_STREQ(product_rec.totals[k].quantity, "") << "kind " << k;
        EXPECT_STREQ(product_rec.totals[k].value, "") << "kind " << k;
    }
    close_stock_files();
}

// GoogleTest takes only letters, digits and underscores in these names and wants each one unique.
// Two cases whose names differ just in punctuation, such as "a b" and "a-b", would both become a_b
// and clash.
std::string case_name(const ::testing::TestParamInfo<CostCase>& info) {
    std::string s;
    // The cast matters because isalnum is undefined for a negative char, which a byte above 127
    // can be.
    for (const char* p = info.param.name; *p; p++) s += std::isalnum(uint8_t(*p)) ? *p : '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(Cases, CostingTest, ::testing::ValuesIn(CASES), case_name);

// A purchase of -5 is handled as an issue: 5 come off L1 at 2.0000, which makes 10.00. Posting
// writes the positive quantity back into the caller's Movement with two decimals, so the caller no
// longer sees the sign it passed.
TEST(Costing, NegativeIssueQuantityIsRewrittenPositive) {
    set_up_stock_files();
    build_product("ITEM", {L1});
    ASSERT_EQ(db_call(B_INSERT, &product_file), 0);
    ASSERT_EQ(read_item("ITEM"), 0);
    Movement m;
    fill_movement(&m, "93/03/01", "000001", "-5", "", 0, MV_PURCHASE);
    ASSERT_EQ(post_movement(&m), 0);
    EXPECT_STREQ(m.quantity, "5.00");
    EXPECT_DOUBLE_EQ(issue_cost, 10.0);
    close_stock_files();
}

// Unposting an issue rewrites the caller's Movement into the lot it brings back: the recorded
// 2.2500 replaces the 9.99, and kind changes from a movement kind to a layer kind. A caller that
// still needs the original values must keep a copy.
TEST(Costing, ReversedIssueLeavesTheMovementAsItsLot) {
    set_up_stock_files();
    build_product("ITEM", {});
    ASSERT_EQ(db_call(B_INSERT, &product_file), 0);
    ASSERT_EQ(read_item("ITEM"), 0);
    Movement m;
    fill_movement(&m, "93/03/01", "000101", "-3.00", "9.99", -30.0, MV_SALES);
    ASSERT_EQ(unpost_movement(&m, "2.2500"), 0);
    EXPECT_STREQ(m.quantity, "3.00");
    EXPECT_STREQ(m.unit_cost, "2.2500");
    EXPECT_STREQ(m.document, "UPDATE");
    EXPECT_EQ(m.kind, CL_UPDATE);
    close_stock_files();
}

// 7 is the layer kind of an UPDATE lot but no movement kind. Both directions must refuse it, and
// the stored record must stay the same to the byte.
TEST(Costing, UnknownKindIsRefusedWithoutWriting) {
    set_up_stock_files();
    build_product("ITEM", {L1});
    ASSERT_EQ(db_call(B_INSERT, &product_file), 0);
    std::string before = stored_item("ITEM");
    Movement m;
    fill_movement(&m, "93/03/01", "000101", "5.00", "1.0000", 5.0, 7);
    EXPECT_NE(post_movement(&m), 0);
    EXPECT_NE(unpost_movement(&m, "1.0000"), 0);
    EXPECT_EQ(stored_item("ITEM"), before);
    close_stock_files();
}

// Float noise from several lots must not leave a lot of 0.00 behind.
TEST(Costing, IssueAcrossCentLayersLeavesNoEmptyLot) {
    set_up_stock_files();
    build_product("ITEM", {{"93/01/01", "000001", "0.10", "1.0000", 0},
                           {"93/01/02", "000002", "0.20", "1.0000", 0},
                           {"93/01/03", "000003", "0.70", "1.0000", 0}});
    ASSERT_EQ(db_call(B_INSERT, &product_file), 0);
    ASSERT_EQ(read_item("ITEM"), 0);
    Movement m;
    // In doubles 0.30 - 0.10 is slightly less than 0.20, so the second lot would keep about 3e-17
    // and be stored as a lot of 0.00 if the remainder were not rounded to cents.
    fill_movement(&m, "93/03/01", "000101", "0.30", "1.00", 0.3, MV_SALES);
    ASSERT_EQ(post_movement(&m), 0);
    ASSERT_EQ(read_item("ITEM"), 0);
    EXPECT_EQ(layers_text(), "93/01/03 000003 0.70@1.0000 k0");
    close_stock_files();
}

}  // namespace

namespace {

// A value written shorter than the one before leaves zero bytes behind it.
TEST(Costing, ShorterValueLeavesNoBytesBehind) {
    set_up_stock_files();
    // 100.00 less 94.00 is 6.00, two characters shorter. Written over the old text with just its
    // terminator, it would leave a stray 0 from "100.00" after the end.
    build_product("ITEM", {{"93/01/01", "000001", "100.00", "2.0000", 0}});
    ASSERT_EQ(db_call(B_INSERT, &product_file), 0);
    ASSERT_EQ(read_item("ITEM"), 0);
    Movement m;
    fill_movement(&m, "93/03/01", "000101", "94.00", "4.00", 376.0, MV_SALES);
    ASSERT_EQ(post_movement(&m), 0);
    ASSERT_EQ(read_item("ITEM"), 0);
    // The comparison takes the whole field, 4 characters and 10 zero bytes, because a string
    // compare would stop at the first zero and miss leftovers. A change in the size of the field
    // changes the 10.
    const char* q = product_rec.layers[0].quantity;
    EXPECT_EQ(std::string(q, sizeof product_rec.layers[0].quantity),
              "6.00" + std::string(10, '\0'));
    close_stock_files();
}

}  // namespace
