// The stock walk a document previews before it issues: the stock it finds
// and the cost of the goods it would take are what the real issue (after
// the goods an Update gives back were put back by unpost_movement) finds
// and takes, to the cent, whatever the lots and their dates.
#include <cctype>
#include <cmath>
#include <cstdio>

#include "tests/stock/stock_fixture.h"

using namespace stock_test;

namespace {

struct WalkCase {
    const char* name;
    std::vector<Layer> layers;
    double need;
    // The goods an Update gives back; date nullptr: none.
    const char* back_date;
    const char* back_qty;
    const char* back_cost;
    double found;  // expected stock found
    double cost;   // expected cost of the goods taken
};
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

const Layer A = {"93/01/10", "000001", "5.00", "2.0000", CL_PURCHASE};
const Layer B = {"93/02/10", "000002", "10.00", "3.0000", CL_PURCHASE};

const std::vector<Layer> FIVE = {
    {"93/01/10", "000001", "10.00", "2.0000", CL_PURCHASE},
    {"93/01/20", "000002", "10.00", "1.0000", CL_PURCHASE},
    {"93/01/30", "000003", "10.00", "1.0000", CL_PURCHASE},
    {"93/02/10", "000004", "10.00", "1.0000", CL_PURCHASE},
    {"93/02/20", "000005", "10.00", "2.0000", CL_PURCHASE},
};

const WalkCase CASES[] = {
    {"eight over 5 at 2 and 10 at 3", {A, B}, 8, nullptr, nullptr, nullptr, 15, 19},
    {"all of the stock", {A, B}, 15, nullptr, nullptr, nullptr, 15, 40},
    {"more than the stock costs what there is", {A, B}, 16, nullptr, nullptr, nullptr, 15, 40},
    {"no layers", {}, 3, nullptr, nullptr, nullptr, 0, 0},
    // 0.70 + 0.10 is 0.7999... in floating point: still 0.80 found.
    {"cent lots add up to the cents",
     {{"93/01/01", "000001", "0.70", "1.0000", 0}, {"93/01/02", "000002", "0.10", "3.0000", 0}},
     0.80,
     nullptr,
     nullptr,
     nullptr,
     0.80,
     1.00},
    {"cent remainder just below a cent",
     {{"93/01/01", "000001", "0.01", "100.0000", 0}, {"93/01/02", "000002", "0.05", "200.0000", 0}},
     0.03,
     nullptr,
     nullptr,
     nullptr,
     0.06,
     5.00},
    {"given back before a later lot", {A, B}, 8, "93/01/20", "4.00", "1.5000", 19, 14.5},
    {"given back after every lot", {A, B}, 17, "93/03/01", "4.00", "1.5000", 19, 43},
    // A lot of the old document's own date stands before the goods it gives
    // back: they go after it.
    {"given back on a lot's own date",
     {{"93/01/10", "000001", "5.00", "2.0000", CL_PURCHASE},
      {"93/02/10", "000002", "10.00", "3.0000", CL_PURCHASE}},
     7,
     "93/01/10",
     "4.00",
     "1.0000",
     19,
     12},
    {"given back to an item with none left", {}, 4, "93/01/10", "4.00", "2.5000", 4, 10},
    // Five lots: the goods are averaged into the last lot dated on or before
    // them (10 at 1.0000 and 10 at 3.0000 make 20 at 2.0000).
    {"given back to five lots", FIVE, 35, "93/02/15", "10.00", "3.0000", 60, 20 + 10 + 10 + 10},
};

class StockWalkTest : public ::testing::TestWithParam<WalkCase> {};

// The real issue: the goods given back as a reversed sale, then the sale.
double real_issue(const WalkCase& c) {
    if (c.back_date) {
        Movement back;
        char qty[16];
        std::snprintf(qty, sizeof qty, "-%s", c.back_qty);
        fill_movement(&back, c.back_date, "000900", qty, "9.00", -1.0, MV_SALES);
        EXPECT_EQ(unpost_movement(&back, c.back_cost), 0);
        EXPECT_EQ(read_item("ITEM"), 0);
    }
    Movement m;
    char qty[16];
    std::snprintf(qty, sizeof qty, "%.2f", c.need);
    fill_movement(&m, "93/04/01", "000901", qty, "9.00", 1.0, MV_SALES);
    EXPECT_EQ(post_movement(&m), 0);
    return issue_cost;
}

std::string cents(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

TEST_P(StockWalkTest, PreviewIsTheRealIssue) {
    const WalkCase& c = GetParam();
    set_up_stock_files();
    build_product("ITEM", c.layers);
    ASSERT_EQ(db_call(B_INSERT, &product_file), 0);
    ASSERT_EQ(read_item("ITEM"), 0);
    std::string before = stored_item("ITEM");

    GoodsBack back{c.back_date, c.back_qty, c.back_cost};
    StockWalk w = stock_walk(product_rec, product_layers, c.need, c.back_date ? &back : nullptr);
    EXPECT_EQ(stored_item("ITEM"), before);  // a preview writes nothing
    EXPECT_EQ(cents(w.found), cents(c.found));
    EXPECT_EQ(cents(w.cost), cents(c.cost));
    EXPECT_EQ(std::round(w.found * 100), w.found * 100) << "found to the cent";

    if (w.found >= c.need) {
        EXPECT_EQ(cents(real_issue(c)), cents(w.cost));
    }
    close_stock_files();
}

std::string case_name(const ::testing::TestParamInfo<WalkCase>& info) {
    std::string s;
    for (const char* p = info.param.name; *p; p++) s += std::isalnum(uint8_t(*p)) ? *p : '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(Cases, StockWalkTest, ::testing::ValuesIn(CASES), case_name);

}  // namespace
