// The query's condition evaluator: operators by field type, and conditions
// joined by AND and OR read left to right.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "records/record_screen.h"

namespace {

// One link of a test chain: the wanted outcome of a condition and the connector that joins it to
// the link after it. In the table below, the last link carries END.
struct Cond {
    bool holds;
    int connector;
};

struct ChainCase {
    const char* name;
    std::vector<Cond> chain;
    bool expected;
};

// Every condition tests one number column holding "5": "= 5" holds, "= 6" not.
bool evaluate(const std::vector<Cond>& chain) {
    // Eight characters and a terminator, matching the column's length of 8. The same buffer serves
    // as the column's data and as the row's value.
    char row_value[9] = "5";
    FieldDesc column{FT_NUMBER, 0, 0, 0, 8, 2, nullptr, row_value};
    FieldDesc* columns[] = {&column, nullptr};
    const void* values[] = {row_value};
    // The list gets its full size before the loop because the conditions point at one another;
    // growing it inside the loop could move the elements and leave earlier next pointers dangling.
    std::vector<Condition> list(chain.size());
    char yes[9] = "5", no[9] = "6";
    for (size_t i = 0; i < chain.size(); ++i) {
        list[i] =
            Condition{0, QO_EQUAL, static_cast<int16_t>(chain[i].connector),
                      chain[i].holds ? yes : no, i + 1 < chain.size() ? &list[i + 1] : nullptr};
    }
    // An empty chain is passed as an explicit null, since data() of an empty vector need not
    // return one.
    return conditions_hold(list.empty() ? nullptr : list.data(), columns, values);
}

constexpr int AND = QC_AND, OR = QC_OR, END = QC_NONE;

// The expected results are those of runs of ANDs separated by ORs: a non-empty chain is true when
// one run holds throughout. In "T or F and F" the first run is a lone T, so the answer is true,
// while folding strictly from the left would give (T or F) and F, which is false.
const ChainCase chain_cases[] = {
    {"none", {}, true},
    {"true", {{true, END}}, true},
    {"false", {{false, END}}, false},
    {"T and T", {{true, AND}, {true, END}}, true},
    {"T and F", {{true, AND}, {false, END}}, false},
    {"F and T", {{false, AND}, {true, END}}, false},
    {"T or F", {{true, OR}, {false, END}}, true},
    {"F or T", {{false, OR}, {true, END}}, true},
    {"F or F", {{false, OR}, {false, END}}, false},
    {"F and F or T: only the third", {{false, AND}, {false, OR}, {true, END}}, true},
    {"F and T or T", {{false, AND}, {true, OR}, {true, END}}, true},
    {"T and F or F", {{true, AND}, {false, OR}, {false, END}}, false},
    {"T and T or F", {{true, AND}, {true, OR}, {false, END}}, true},
    {"F or T and F", {{false, OR}, {true, AND}, {false, END}}, false},
    {"F or T and T", {{false, OR}, {true, AND}, {true, END}}, true},
    {"T or F and F", {{true, OR}, {false, AND}, {false, END}}, true},
    {"T and F and T or T", {{true, AND}, {false, AND}, {true, OR}, {true, END}}, true},
    {"F and T and T", {{false, AND}, {true, AND}, {true, END}}, false},
    {"T and T and F or F and T",
     {{true, AND}, {true, AND}, {false, OR}, {false, AND}, {true, END}},
     false},
};

TEST(QueryConditions, AndOrChains) {
    for (const ChainCase& c : chain_cases) EXPECT_EQ(evaluate(c.chain), c.expected) << c.name;
}

struct OpCase {
    int16_t type;
    int16_t length;
    const char* row;    // the record's value
    const char* typed;  // the condition's value
    bool eq, le, lt, gt, ge, ne;
};

// In each row exactly one of eq, lt and gt is true; le, ge and ne follow from that one.
const OpCase op_cases[] = {
    // Numbers by value: "10" is above "9.5" although it sorts before it as text.
    {FT_NUMBER, 8, "10", "9.5", false, false, false, true, true, true},
    {FT_NUMBER, 8, "2.50", "2.5", true, true, false, false, true, false},
    {FT_NUMBER, 8, "", "0", true, true, false, false, true, false},  // empty reads as 0
    {FT_NUMBER, 8, "-3", "2", false, true, true, false, false, true},
    {FT_TEXT, 8, "abc", "abd", false, true, true, false, false, true},
    {FT_TEXT, 8, "Mid", "Mid", true, true, false, false, true, false},
    {FT_TEXT, 8, "10", "9.5", false, true, true, false, false, true},
    {FT_DATE, 8, "93/01/05", "92/12/31", false, false, false, true, true, true},
    {FT_TIME, 8, "10:30:00", "10:30:00", true, true, false, false, true, false},
    {FT_CHAR, 1, "b", "a", false, false, false, true, true, true},
    {FT_LOGICAL, 1, "\x01", "\x00", false, false, false, true, true, true},
    {FT_CHOICE, 1, "\x02", "\x02", true, true, false, false, true, false},
};

TEST(QueryConditions, OperatorsByType) {
    for (const OpCase& c : op_cases) {
        // Zeroed buffers and a copy limit of 15 keep both values terminated.
        char row[16] = {}, typed[16] = {};
        std::strncpy(row, c.row, sizeof row - 1);
        std::strncpy(typed, c.typed, sizeof typed - 1);
        FieldDesc column{c.type, 0, 0, 0, c.length, 2, nullptr, row};
        // The array is indexed by the operator's number, so its order must follow the QO_
        // constants from QO_EQUAL, which has to be 0, up to QO_NOT_EQUAL.
        const bool expected[] = {c.eq, c.le, c.lt, c.gt, c.ge, c.ne};
        for (int op = QO_EQUAL; op <= QO_NOT_EQUAL; ++op) {
            Condition cond{0, static_cast<int16_t>(op), QC_NONE, typed, nullptr};
            EXPECT_EQ(condition_test(&cond, &column, row) != 0, expected[op])
                << "type " << c.type << " '" << c.row << "' op " << op << " '" << c.typed << "'";
        }
    }
}

// Text, number and date take their length plus one byte, so 8 gives 9 and 13 gives 14; a character
// or a logical takes one byte, the logical even with a length of 0.
TEST(QueryConditions, StoredSizes) {
    FieldDesc text{FT_TEXT, 0, 0, 0, 8, 8, nullptr, nullptr};
    FieldDesc number{FT_NUMBER, 0, 0, 0, 13, 2, nullptr, nullptr};
    FieldDesc ch{FT_CHAR, 0, 0, 0, 1, 1, nullptr, nullptr};
    FieldDesc logical{FT_LOGICAL, 0, 0, 0, 0, 0, nullptr, nullptr};
    FieldDesc date{FT_DATE, 0, 0, 0, 8, 8, nullptr, nullptr};
    EXPECT_EQ(query_field_size(&text), 9);
    EXPECT_EQ(query_field_size(&number), 14);
    EXPECT_EQ(query_field_size(&ch), 1);
    EXPECT_EQ(query_field_size(&logical), 1);
    EXPECT_EQ(query_field_size(&date), 9);
}

}  // namespace
