// The stock card: entries added in date order, folded at 200, reversed in
// part or whole, and the card following its item.
#include <cctype>
#include <cstdio>

#include "platform/keys.h"
#include "tests/stock/stock_fixture.h"

using namespace stock_test;

namespace {

// Stores the card of ITEM with the given balance forward and entries.
void write_card(const char* balance, const std::vector<Entry>& entries) {
    // The qualifier is needed: inside this namespace the two-argument function of the same name
    // hides the fixture's from ordinary lookup.
    stock_test::write_card("ITEM", balance, entries);
}

// 200 entries: the first as given, then receipts of 1 on later dates.
std::vector<Entry> full_card(Entry first) {
    std::vector<Entry> v = {first};
    // Static, so the texts outlive the call that hands out the entries. They depend on the index
    // alone, so a second call writes the same texts again and does not disturb the first caller's.
    // The sizes are eight and six characters plus the terminator.
    static char dates[SC_MAX_ENTRIES][9];
    static char docs[SC_MAX_ENTRIES][7];
    for (int i = 1; i < SC_MAX_ENTRIES; i++) {
        // Days stay within 1 to 28, so each date exists in its month, and the dates rise with the
        // index: entry 1 is 93/02/02, entry 199 is 93/09/04. All lie after the first entry's
        // 93/01/01 and before the 93/12/31 the tests add.
        std::snprintf(dates[i], sizeof dates[i], "93/%02d/%02d", 2 + i / 28, 1 + i % 28);
        std::snprintf(docs[i], sizeof docs[i], "%06d", i);
        v.push_back({dates[i], docs[i], "1.00", SC_IN});
    }
    return v;
}

// The text of entries 1 to 199 as card_text prints them, that is, a full card without its first
// entry. The date and document formulas must stay the same as in full_card.
std::string full_card_tail() {
    std::string s;
    for (int i = 1; i < SC_MAX_ENTRIES; i++) {
        char t[64];
        std::snprintf(t, sizeof t, " 93/%02d/%02d %06d 1.00 in;", 2 + i / 28, 1 + i % 28, i);
        s += t;
    }
    return s;
}

struct AddCase {
    const char* name;
    const char* balance;
    std::vector<Entry> entries;
    Entry add;
    std::string expected;
};
// Test listings name the case, not its bytes.
void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }

const AddCase ADD_CASES[] = {
    {"first entry",
     "5.00",
     {},
     {"93/01/10", "000001", "3.00", SC_IN},
     "5.00 | 93/01/10 000001 3.00 in;"},
    {"quantity text kept as posted",
     "",
     {},
     {"93/01/10", "000001", "3", SC_OUT},
     " | 93/01/10 000001 3 out;"},
    {"two receipts on one date keep the order of posting",
     "",
     {{"93/01/10", "000001", "5.00", SC_IN}},
     {"93/01/10", "000002", "2.00", SC_IN},
     " | 93/01/10 000001 5.00 in; 93/01/10 000002 2.00 in;"},
    {"back-dated receipt goes between",
     "",
     {{"93/01/10", "000001", "5.00", SC_IN}, {"93/02/10", "000101", "2.00", SC_OUT}},
     {"93/01/20", "000002", "4.00", SC_IN},
     " | 93/01/10 000001 5.00 in; 93/01/20 000002 4.00 in; 93/02/10 000101 2.00 out;"},
    {"receipt dated before every entry goes first",
     "",
     {{"93/01/10", "000001", "5.00", SC_IN}, {"93/01/10", "000002", "2.00", SC_IN}},
     {"92/12/31", "000003", "1.00", SC_IN},
     " | 92/12/31 000003 1.00 in; 93/01/10 000001 5.00 in; 93/01/10 000002 2.00 in;"},
    {"201st entry folds an oldest receipt into the balance forward",
     "10.00",
     full_card({"93/01/01", "000000", "7.00", SC_IN}),
     {"93/12/31", "000999", "2.00", SC_OUT},
     "17.00 |" + full_card_tail() + " 93/12/31 000999 2.00 out;"},
    {"201st entry folds an oldest issue out of the balance forward",
     "10.00",
     full_card({"93/01/01", "000000", "7.00", SC_OUT}),
     {"93/12/31", "000999", "2.00", SC_IN},
     "3.00 |" + full_card_tail() + " 93/12/31 000999 2.00 in;"},
};

class StockCardAdd : public ::testing::TestWithParam<AddCase> {};

TEST_P(StockCardAdd, AddsInDateOrder) {
    const AddCase& c = GetParam();
    set_up_stock_files();
    add_item("ITEM", {});
    write_card(c.balance, c.entries);
    ASSERT_EQ(read_card("ITEM"), 0);
    // card_closing works on the card read last, so the figure has to be taken before the new entry
    // is added.
    double closing = card_closing();

    Movement m;
    fill_movement(&m, c.add.date, c.add.document, c.add.quantity, "", 0, c.add.direction);
    ASSERT_EQ(stock_card_add("ITEM", &m), 0);

    // Read again, so that the checks see the stored card and not what the call left in memory.
    ASSERT_EQ(read_card("ITEM"), 0);
    EXPECT_EQ(card_text(), c.expected);
    // Folding never changes where the card ends.
    double q = text_value(c.add.quantity);
    EXPECT_NEAR(card_closing(), closing + (c.add.direction == SC_IN ? q : -q), 1e-9);
    close_stock_files();
}

// Unlike a PostingLine, which keeps its quantity positive and sets an operation, the movement
// given to stock_card_remove carries the minus sign itself.
struct RemoveCase {
    const char* name;
    const char* balance;
    std::vector<Entry> entries;
    const char* document;
    const char* quantity;  // negative: a reversal
    int direction;
    std::string expected;
};
// Test listings name the case, not its bytes.
void PrintTo(const RemoveCase& c, std::ostream* os) { *os << c.name; }

// A reversal that finds no entry with its document and direction is taken to belong to a folded
// one and works on the balance forward: a receipt of 4.00 turns 10.00 into 6.00, an issue turns it
// into 14.00. The balance may go below zero, as 2.00 less 5.00 gives -3.00 in the case of the
// wrong direction.
const RemoveCase REMOVE_CASES[] = {
    {"part of an entry leaves the difference",
     "",
     {{"93/01/10", "000001", "10.00", SC_IN}},
     "000001",
     "-4.00",
     SC_IN,
     " | 93/01/10 000001 6.00 in;"},
    {"an exact match removes the entry",
     "",
     {{"93/01/10", "000001", "10.00", SC_IN},
      {"93/01/20", "000002", "3.00", SC_IN},
      {"93/01/30", "000101", "1.00", SC_OUT}},
     "000002",
     "-3.00",
     SC_IN,
     " | 93/01/10 000001 10.00 in; 93/01/30 000101 1.00 out;"},
    {"the latest entry of the document is taken",
     "",
     {{"93/01/10", "000001", "5.00", SC_IN}, {"93/02/10", "000001", "3.00", SC_IN}},
     "000001",
     "-3.00",
     SC_IN,
     " | 93/01/10 000001 5.00 in;"},
    {"the direction must match too",
     "2.00",
     {{"93/01/10", "000001", "5.00", SC_OUT}},
     "000001",
     "-5.00",
     SC_IN,
     "-3.00 | 93/01/10 000001 5.00 out;"},
    {"a folded receipt comes off the balance forward",
     "10.00",
     {},
     "000001",
     "-4.00",
     SC_IN,
     "6.00 |"},
    {"a folded issue goes back onto the balance forward",
     "10.00",
     {},
     "000101",
     "-4.00",
     SC_OUT,
     "14.00 |"},
};

class StockCardRemove : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(StockCardRemove, ReversesTheLatestMatch) {
    const RemoveCase& c = GetParam();
    set_up_stock_files();
    add_item("ITEM", {});
    write_card(c.balance, c.entries);

    Movement m;
    // The date is the same in all cases, though some of the entries taken are dated 93/01/20 or
    // 93/02/10: the match goes by document and direction, not by date.
    fill_movement(&m, "93/01/10", c.document, c.quantity, "", 0, c.direction);
    ASSERT_EQ(stock_card_remove("ITEM", &m), 0);

    ASSERT_EQ(read_card("ITEM"), 0);
    EXPECT_EQ(card_text(), c.expected);
    close_stock_files();
}

// GoogleTest allows only letters, digits and underscores in these names, so anything else becomes
// an underscore: "back-dated receipt" turns into "back_dated_receipt". Names within one table must
// still differ after that.
template <class T>
std::string case_name(const ::testing::TestParamInfo<T>& info) {
    std::string s;
    // The cast keeps a negative char away from isalnum, whose behaviour is undefined for one.
    for (const char* p = info.param.name; *p; p++) s += std::isalnum(uint8_t(*p)) ? *p : '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(Cases, StockCardAdd, ::testing::ValuesIn(ADD_CASES), case_name<AddCase>);
INSTANTIATE_TEST_SUITE_P(Cases, StockCardRemove, ::testing::ValuesIn(REMOVE_CASES),
                         case_name<RemoveCase>);

// Two hundred and one postings one by one: the card holds the last 200 and
// the first went into the balance forward.
TEST(StockCard, TwoHundredAndOnePostings) {
    set_up_stock_files();
    add_item("ITEM", {}, "1.00");
    // Runs up to and including SC_MAX_ENTRIES, which makes one posting more than the card holds.
    for (int i = 0; i <= SC_MAX_ENTRIES; i++) {
        char doc[7];
        std::snprintf(doc, sizeof doc, "%06d", i);
        Movement m;
        // The first quantity differs from the others, so the balance tells which entry was folded:
        // 1.00 + 4.00 = 5.00, where any other would give 2.00. All dates are equal, so the oldest
        // entry is the one posted first.
        fill_movement(&m, "93/05/05", doc, i == 0 ? "4.00" : "1.00", "", 0, SC_IN);
        ASSERT_EQ(stock_card_add("ITEM", &m), 0);
    }
    ASSERT_EQ(read_card("ITEM"), 0);
    EXPECT_EQ(card_entries(), SC_MAX_ENTRIES);
    EXPECT_EQ(stock_card_len, SC_MAX_LEN);
    EXPECT_STREQ(stock_card.balance, "5.00");
    EXPECT_STREQ(stock_card.entries[0].document, "000001");
    EXPECT_STREQ(stock_card.entries[SC_MAX_ENTRIES - 1].document, "000200");
    EXPECT_DOUBLE_EQ(card_closing(), 1 + 4 + 200);
    close_stock_files();
}

TEST(StockCard, CreateTakesTheBeginningQuantity) {
    set_up_stock_files();
    add_item("ITEM", {}, "12.50");
    ASSERT_EQ(read_card("ITEM"), 0);
    // A card without entries is stored as its header alone; the beginning quantity sits in the
    // balance and does not become an entry.
    EXPECT_EQ(stock_card_len, SC_HEADER_LEN);
    EXPECT_STREQ(stock_card.code, "ITEM");
    EXPECT_STREQ(stock_card.balance, "12.50");
    close_stock_files();
}

TEST(StockCard, RenameFollowsTheItemCode) {
    set_up_stock_files();
    // The count is kept from the start so that the last check can show that no call in between
    // sounded the bell, the missing card included.
    int bells = headless_bells();
    add_item("OLD", {}, "3.00");
    EXPECT_EQ(stock_card_rename("OLD", "NEW"), 0);
    EXPECT_EQ(read_card("OLD"), BS_KEY_NOT_FOUND);
    ASSERT_EQ(read_card("NEW"), 0);
    EXPECT_STREQ(stock_card.code, "NEW");
    EXPECT_STREQ(stock_card.balance, "3.00");
    // A missing card: the read's status, nothing written, no message.
    EXPECT_EQ(stock_card_rename("GONE", "OTHER"), BS_KEY_NOT_FOUND);
    EXPECT_EQ(read_card("OTHER"), BS_KEY_NOT_FOUND);
    EXPECT_EQ(headless_bells(), bells);
    close_stock_files();
}

TEST(StockCard, DeleteGoesWithTheItem) {
    set_up_stock_files();
    int bells = headless_bells();
    add_item("ITEM", {});
    add_item("KEEP", {});
    // The card to delete is found through the item read last, so the read must come before the
    // call.
    ASSERT_EQ(read_item("ITEM"), 0);
    stock_card_delete();
    EXPECT_EQ(read_card("ITEM"), BS_KEY_NOT_FOUND);
    EXPECT_EQ(read_card("KEEP"), 0);
    // Again: nothing there, passed over silently.
    ASSERT_EQ(read_item("ITEM"), 0);
    stock_card_delete();
    // The second call finds no card for ITEM; KEEP still being there shows that it did not delete
    // a neighbouring card instead.
    EXPECT_EQ(read_card("KEEP"), 0);
    EXPECT_EQ(headless_bells(), bells);
    close_stock_files();
}

TEST(StockCard, AddToAMissingCardIsShownAndWritesNothing) {
    set_up_stock_files();
    // Queued ahead of the call, since stock_card_add shows the error box itself and does not
    // return until a key closes it.
    headless_then([] {
        EXPECT_NE(headless_screen().find("BTRIEVE error on status 4."), std::string::npos)
            << headless_screen();
    });
    headless_keys({KEY_ESC});  // closes the error box
    Movement m;
    fill_movement(&m, "93/01/10", "000001", "3.00", "", 0, SC_IN);
    EXPECT_EQ(stock_card_add("NONE", &m), BS_KEY_NOT_FOUND);
    EXPECT_EQ(read_card("NONE"), BS_KEY_NOT_FOUND);
    // An empty queue proves that the box was shown and took the key.
    EXPECT_EQ(headless_pending(), 0);
    close_stock_files();
}

TEST(StockCard, RemoveFromAMissingCardIsPassedOver) {
    set_up_stock_files();
    int bells = headless_bells();
    Movement m;
    fill_movement(&m, "93/01/10", "000001", "-3.00", "", 0, SC_IN);
    // Here a missing card counts as success, where stock_card_add reports status 4. No key is
    // queued, because no box is expected.
    EXPECT_EQ(stock_card_remove("NONE", &m), 0);
    EXPECT_EQ(headless_bells(), bells);
    close_stock_files();
}

}  // namespace
