// The posting unit: a document's lines posted or reversed all together, in a
// transaction of its own or inside the caller's, and nothing of them left
// when one line fails.
#include "platform/keys.h"
#include "tests/stock/stock_fixture.h"

using namespace stock_test;

namespace {

// The amount is not computed here, so the caller passes the product itself: 10.00 at 2.0000 goes
// with 20.0. The last field, the cost, stays null; reversal() is what fills it.
PostingLine receipt(const char* item, const char* qty, const char* unit_cost, double amount,
                    const char* doc = "000001", const char* date = "93/03/01") {
    return {PL_POST, MV_PURCHASE, SC_IN, item, date, doc, qty, unit_cost, amount, nullptr};
}

// The default date lies after that of receipt() and the document number differs, so in a test that
// uses both the sale follows the receipt and their card entries can be told apart.
PostingLine sale(const char* item, const char* qty, const char* price, double amount,
                 const char* doc = "000101", const char* date = "93/03/05") {
    return {PL_POST, MV_SALES, SC_OUT, item, date, doc, qty, price, amount, nullptr};
}

// The line comes in by value, so the posted one stays as it was and can be used again. Only the
// operation and the cost change: the quantity stays positive, and PL_REVERSE alone says which way
// it counts. The cost is the unit cost at which sold goods come back; the receipts reversed below
// pass null.
PostingLine reversal(PostingLine line, const char* cost = nullptr) {
    line.op = PL_REVERSE;
    line.cost = cost;
    return line;
}

// 1 when a transaction can be begun, i.e. none is left open.
bool no_transaction_open() {
    if (db_call(B_BEGIN_TRAN, &stock_file) != 0) return false;
    // The probe is ended at once, or the rest of the test would run inside it.
    return db_call(B_END_TRAN, &stock_file) == 0;
}

TEST(Posting, ReceivingReportPostsEveryLine) {
    set_up_stock_files();
    add_item("A", {});
    add_item("B", {{"93/01/10", "BEGENT", "4.00", "1.5000", CL_BEGIN}}, "4.00");
    // Picked before the call so that the check after it can show that posting leaves the caller's
    // choice of key as it found it.
    product_file.key_num = 2;
    PostingLine lines[] = {receipt("A", "10.00", "2.0000", 20.0),
                           receipt("B", "5.00", "3.0000", 15.0)};
    ASSERT_EQ(post_lines(lines, 2), 0);
    EXPECT_EQ(product_file.key_num, 2);
    EXPECT_TRUE(no_transaction_open());

    ASSERT_EQ(read_item("A"), 0);
    // Each lot reads as date, document, quantity@unit cost and kind. A receipt's lot shows k0, a
    // CL_BEGIN lot k5.
    EXPECT_EQ(layers_text(), "93/03/01 000001 10.00@2.0000 k0");
    EXPECT_STREQ(product_rec.totals[MV_PURCHASE].quantity, "10.00");
    EXPECT_STREQ(product_rec.totals[MV_PURCHASE].value, "20.00");
    ASSERT_EQ(read_card("A"), 0);
    // The balance forward stands before the bar. It is blank here because add_item was given no
    // beginning quantity, while B below starts from 4.00.
    EXPECT_EQ(card_text(), " | 93/03/01 000001 10.00 in;");

    ASSERT_EQ(read_item("B"), 0);
    // The receipt does not blend with the lot already there: it becomes a second lot with its own
    // cost, after the older one.
    EXPECT_EQ(layers_text(), "93/01/10 BEGENT 4.00@1.5000 k5; 93/03/01 000001 5.00@3.0000 k0");
    ASSERT_EQ(read_card("B"), 0);
    EXPECT_EQ(card_text(), "4.00 | 93/03/01 000001 5.00 in;");
    close_stock_files();
}

TEST(Posting, ReversalTakesBackReceiptsAndSales) {
    set_up_stock_files();
    add_item("A", {});
    PostingLine in = receipt("A", "10.00", "2.0000", 20.0);
    PostingLine out = sale("A", "4.00", "5.00", 20.0);
    ASSERT_EQ(post_lines(&in, 1), 0);
    ASSERT_EQ(post_lines(&out, 1), 0);
    ASSERT_EQ(read_item("A"), 0);
    EXPECT_EQ(layers_text(), "93/03/01 000001 6.00@2.0000 k0");
    // Goods sold are charged at the cost of the lot they came from, not at the sale price: 4.00 at
    // 2.0000 is 8.00, while the line's amount is 20.00.
    EXPECT_STREQ(product_rec.cogs, "8.00");

    // The invoice goes first: its goods come back at the cost they left at.
    PostingLine back[] = {reversal(out, "2.0000")};
    ASSERT_EQ(post_lines(back, 1), 0);
    ASSERT_EQ(read_item("A"), 0);
    // The four units do not flow back into the lot they left, which stays at 6.00. They form a lot
    // of their own under the sale's date, marked UPDATE and k7, at the cost the reversal passed;
    // on hand is 10.00 again.
    EXPECT_EQ(layers_text(), "93/03/01 000001 6.00@2.0000 k0; 93/03/05 UPDATE 4.00@2.0000 k7");
    EXPECT_STREQ(product_rec.cogs, "0.00");
    EXPECT_STREQ(product_rec.totals[MV_SALES].quantity, "0.00");
    EXPECT_STREQ(product_rec.totals[MV_SALES].value, "0.00");
    ASSERT_EQ(read_card("A"), 0);
    // The sale's entry is gone. The receipt still shows 10.00, because a card entry keeps the
    // quantity posted and not what is left of the lot.
    EXPECT_EQ(card_text(), " | 93/03/01 000001 10.00 in;");
    close_stock_files();
}

// A document update: the old image reversed and the new one posted in one list.
TEST(Posting, UpdateReversesAndPostsInOneList) {
    set_up_stock_files();
    add_item("A", {{"93/01/10", "BEGENT", "10.00", "2.0000", CL_BEGIN}}, "10.00");
    PostingLine old_line = sale("A", "6.00", "5.00", 30.0);
    ASSERT_EQ(post_lines(&old_line, 1), 0);
    // On hand goes from 4 after the old sale to 10 with the reversal and 6 with the new sale; cost
    // of goods sold goes from 12.00 to 0.00 to 8.00.
    PostingLine update[] = {reversal(old_line, "2.0000"), sale("A", "4.00", "5.00", 20.0)};
    ASSERT_EQ(post_lines(update, 2), 0);
    ASSERT_EQ(read_item("A"), 0);
    EXPECT_STREQ(product_rec.totals[MV_SALES].quantity, "4.00");
    EXPECT_STREQ(product_rec.totals[MV_SALES].value, "20.00");
    EXPECT_STREQ(product_rec.cogs, "8.00");
    EXPECT_DOUBLE_EQ(product_onhand_qty(product_rec, product_layers), 6.0);
    ASSERT_EQ(read_card("A"), 0);
    // Both images carry the same date and document, so a single entry of 4.00 shows that the old
    // 6.00 was taken off and not netted into a second entry.
    EXPECT_EQ(card_text(), "10.00 | 93/03/05 000101 4.00 out;");
    close_stock_files();
}

// Lines of one item under one document, reversed in the order they were
// posted: each takes back its own card entry and lot, nothing stays behind.
TEST(Posting, ReversalOfTwoLinesOfOneItemLeavesNothing) {
    struct Case {
        const char* name;
        std::vector<PostingLine> posted;
        std::vector<const char*> costs;  // the unit cost each reversal passes
        const char* layers_after;
    };
    // Reversing in posting order means the 3.00 goes first, while a 5.00 of the same item, date
    // and document is also on the card and must not be cut instead. In the sales case 10.00 less
    // 8.00 leaves 2.00 in the first lot, and the 5.00 returned last is listed ahead of the 3.00,
    // though both have one date.
    const std::vector<Case> cases = {
        {"two receipts",
         {receipt("A", "3.00", "2.0000", 6.0), receipt("A", "5.00", "4.0000", 20.0)},
         {nullptr, nullptr},
         "93/01/10 BEGENT 10.00@2.0000 k5"},
        {"two sales",
         {sale("A", "3.00", "5.00", 15.0), sale("A", "5.00", "5.00", 25.0)},
         {"2.0000", "2.0000"},
         "93/01/10 BEGENT 2.00@2.0000 k5; 93/03/05 UPDATE 5.00@2.0000 k7; "
         "93/03/05 UPDATE 3.00@2.0000 k7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_up_stock_files();
        add_item("A", {{"93/01/10", "BEGENT", "10.00", "2.0000", CL_BEGIN}}, "10.00");
        ASSERT_EQ(post_lines(c.posted.data(), int(c.posted.size())), 0);
        std::vector<PostingLine> back;
        // Costs pair with the posted lines by index, so both lists of a case need the same length.
        for (size_t i = 0; i < c.posted.size(); i++)
            back.push_back(reversal(c.posted[i], c.costs[i]));
        ASSERT_EQ(post_lines(back.data(), int(back.size())), 0);

        ASSERT_EQ(read_card("A"), 0);
        EXPECT_EQ(card_text(), "10.00 |");
        ASSERT_EQ(read_item("A"), 0);
        EXPECT_EQ(layers_text(), c.layers_after);
        EXPECT_DOUBLE_EQ(product_onhand_qty(product_rec, product_layers), 10.0);
        // Compared as a number, so the check does not depend on how a zero is written.
        EXPECT_EQ(text_value(product_rec.cogs), 0.0);
        // Goes through all the movement totals, so a reversal booked under the wrong kind of
        // movement shows up too.
        for (const MovementTotal& t : product_rec.totals) {
            EXPECT_EQ(text_value(t.quantity), 0.0);
            EXPECT_EQ(text_value(t.value), 0.0);
        }
        close_stock_files();
    }
}

// A value of a posting that would not fit its field: "Number too large.",
// and nothing of the whole list is written.
TEST(Posting, ValueTooLargeForItsFieldFailsTheWholeList) {
    struct Case {
        const char* name;
        // A plain function pointer, so the set-ups cannot capture anything. An ASSERT inside one
        // ends that set-up only, not the test around it.
        void (*set_up_b)();
        PostingLine line;
    };
    const Case cases[] = {
        {"purchase quantity total",
         [] {
             add_item("B", {});
             ASSERT_EQ(read_item("B"), 0);
             // Adding the line's 100000000.00 gives 10099999999.99, one digit more than the value
             // stored here.
             set_text(product_rec.totals[MV_PURCHASE].quantity, "9999999999.99");
             ASSERT_EQ(db_call(B_UPDATE, &product_file), 0);
         },
         receipt("B", "100000000.00", "1.0000", 1e8)},
        {"cost of goods sold",
         [] {
             // A lot to sell from: one unit at 2.0000 would add 2.00 to a cost of goods sold set
             // just below its next digit.
             add_item("B", {{"93/01/10", "000001", "10.00", "2.0000", CL_PURCHASE}});
             ASSERT_EQ(read_item("B"), 0);
             set_text(product_rec.cogs, "999999999999999.99");
             ASSERT_EQ(db_call(B_UPDATE, &product_file), 0);
         },
         sale("B", "1.00", "5.00", 5.0)},
        {"merged lot",
         [] {
             // With five lots on file a sixth makes two of them merge. The last lot joined with
             // any lot of 1.00 comes to 10000000000.99, one digit too long.
             add_item("B", {{"93/01/10", "000001", "1.00", "1.0000", 0},
                            {"93/01/20", "000002", "1.00", "1.0000", 0},
                            {"93/01/30", "000003", "1.00", "1.0000", 0},
                            {"93/02/10", "000004", "1.00", "1.0000", 0},
                            {"93/02/20", "000005", "9999999999.99", "1.0000", 0}});
         },
         receipt("B", "1.00", "1.0000", 1.0)},
        {"balance forward of a folded entry",
         [] {
             add_item("B", {});
             // The card has no entry for the sale, so its reversal goes onto the balance forward:
             // 9999999999.99 plus 5.00 is 10000000004.99.
             write_card("B", "9999999999.99", {});
         },
         reversal(sale("B", "5.00", "5.00", 25.0), "2.0000")},
        {"line quantity longer than a movement holds", [] { add_item("B", {}); },
         receipt("B", "12345678901234", "1.0000", 1.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_up_stock_files();
        add_item("A", {});
        c.set_up_b();
        // Taken after the set-up has changed B, so that the comparison below covers only what
        // post_lines did.
        std::string items = stored_item("A") + stored_item("B");
        std::string cards = stored_card("A") + stored_card("B");
        // A valid line goes first; without it there would be nothing written that the failure has
        // to undo.
        PostingLine lines[] = {receipt("A", "10.00", "2.0000", 20.0), c.line};
        // The check and the key are queued before the call because post_lines itself shows the
        // message and waits for the key.
        headless_then([] {
            EXPECT_NE(headless_screen().find("Number too large."), std::string::npos)
                << headless_screen();
        });
        headless_keys({KEY_ENTER});
        EXPECT_EQ(post_lines(lines, 2), PS_NUMBER_TOO_LARGE);
        // Nothing left in the queue means that the message did come up and took its key.
        EXPECT_EQ(headless_pending(), 0);
        EXPECT_EQ(stored_item("A") + stored_item("B"), items);
        EXPECT_EQ(stored_card("A") + stored_card("B"), cards);
        EXPECT_TRUE(no_transaction_open());
        close_stock_files();
    }
}

struct FailCase {
    const char* name;
    bool drop_card_of_c;  // C exists but has no card
};
// Test listings name the case, not its bytes.
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class PostingFailure : public ::testing::TestWithParam<FailCase> {};

// The third line fails (no item, or no card): the first two are undone too.
TEST_P(PostingFailure, LeavesNothingOfTheList) {
    set_up_stock_files();
    add_item("A", {{"93/01/10", "BEGENT", "10.00", "2.0000", CL_BEGIN}}, "10.00");
    add_item("B", {});
    if (GetParam().drop_card_of_c) {
        add_item("C", {});
        // stock_card_delete has no argument and works on the item read last, so C has to be read
        // first.
        ASSERT_EQ(read_item("C"), 0);
        stock_card_delete();
    }
    std::string a = stored_item("A"), a_card = stored_card("A");
    std::string b = stored_item("B"), b_card = stored_card("B");
    // With missing_item there is no C; comparing this later also shows that the failed list did
    // not create one.
    std::string c = stored_item("C");

    headless_then(
        [] { EXPECT_NE(headless_screen().find("BTRIEVE error on status 4."), std::string::npos); });
    headless_keys({KEY_ESC});
    // The line for C stands last on purpose: a sale and a receipt, on two different items, have
    // already gone through when it fails.
    PostingLine lines[] = {sale("A", "3.00", "5.00", 15.0), receipt("B", "5.00", "1.0000", 5.0),
                           receipt("C", "1.00", "1.0000", 1.0)};
    EXPECT_EQ(post_lines(lines, 3), BS_KEY_NOT_FOUND);
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_TRUE(no_transaction_open());

    EXPECT_EQ(stored_item("A"), a);
    EXPECT_EQ(stored_card("A"), a_card);
    EXPECT_EQ(stored_item("B"), b);
    EXPECT_EQ(stored_card("B"), b_card);
    EXPECT_EQ(stored_item("C"), c);
    close_stock_files();
}

const FailCase FAIL_CASES[] = {{"missing_item", false}, {"missing_card", true}};

INSTANTIATE_TEST_SUITE_P(Cases, PostingFailure, ::testing::ValuesIn(FAIL_CASES),
                         [](const ::testing::TestParamInfo<FailCase>& i) {
                             // Taken as it is, so the names in FAIL_CASES may hold only letters,
                             // digits and underscores, which is what GoogleTest accepts.
                             return std::string(i.param.name);
                         });

// With the caller's transaction open the lines are written inside it: the
// caller's abort takes them away.
TEST(Posting, RunsInsideTheCallersTransaction) {
    set_up_stock_files();
    add_item("A", {});
    std::string a = stored_item("A"), a_card = stored_card("A");
    ASSERT_EQ(db_call(B_BEGIN_TRAN, &product_file), 0);
    PostingLine line = receipt("A", "10.00", "2.0000", 20.0);
    ASSERT_EQ(post_lines(&line, 1), 0);
    ASSERT_EQ(read_item("A"), 0);
    EXPECT_EQ(product_layers, 1);  // seen inside the transaction
    // A status of 0 also shows that post_lines did not end the transaction it was called in.
    ASSERT_EQ(db_call(B_ABORT_TRAN, &product_file), 0);
    EXPECT_EQ(stored_item("A"), a);
    EXPECT_EQ(stored_card("A"), a_card);
    close_stock_files();
}

// A failure inside the caller's transaction puts back what the list had
// changed, so the caller's own writes can still be committed without it.
TEST(Posting, FailureInsideTheCallersTransactionPutsRecordsBack) {
    set_up_stock_files();
    add_item("A", {{"93/01/10", "BEGENT", "10.00", "2.0000", CL_BEGIN}}, "10.00");
    add_item("B", {});
    std::string a = stored_item("A"), a_card = stored_card("A");
    std::string b = stored_item("B"), b_card = stored_card("B");

    ASSERT_EQ(db_call(B_BEGIN_TRAN, &product_file), 0);
    build_product("Z", {});
    ASSERT_EQ(db_call(B_INSERT, &product_file), 0);  // the caller's own write
    headless_keys({KEY_ESC});
    // A appears twice, so putting it back has to reach the state before the first line: 10.00, not
    // the 7.00 that stood before the third.
    PostingLine lines[] = {sale("A", "3.00", "5.00", 15.0), receipt("B", "5.00", "1.0000", 5.0),
                           sale("A", "1.00", "5.00", 5.0), receipt("NONE", "1.00", "1.0", 1.0)};
    EXPECT_EQ(post_lines(lines, 4), BS_KEY_NOT_FOUND);
    // Checked while the transaction is still open: the records must be back already, not only
    // after an abort, since the caller goes on to commit.
    EXPECT_EQ(stored_item("A"), a);
    EXPECT_EQ(stored_card("A"), a_card);
    EXPECT_EQ(stored_item("B"), b);
    EXPECT_EQ(stored_card("B"), b_card);
    ASSERT_EQ(db_call(B_END_TRAN, &product_file), 0);

    // The commit kept the caller's own insert, and the checks that follow show that it brought
    // nothing of the failed list with it.
    EXPECT_EQ(read_item("Z"), 0);
    EXPECT_EQ(stored_item("A"), a);
    EXPECT_EQ(stored_card("A"), a_card);
    EXPECT_EQ(stored_item("B"), b);
    EXPECT_EQ(stored_card("B"), b_card);
    close_stock_files();
}

}  // namespace
