// An issue across lots whose remainder, in floating point, falls just below
// a whole cent: it still takes and leaves exact cents.
#include <cstdio>

#include "tests/stock/stock_fixture.h"

using namespace stock_test;

TEST(CostingPin, IssueAcrossCentLotsCostsAndLeavesExactCents) {
    set_up_stock_files();
    build_product("ITEM", {{"93/01/01", "000001", "0.01", "100.0000", 0},
                           {"93/01/02", "000002", "0.05", "200.0000", 0}});
    ASSERT_EQ(db_call(B_INSERT, &product_file), 0);
    ASSERT_EQ(read_item("ITEM"), 0);
    Movement m;
    fill_movement(&m, "93/03/01", "000101", "0.03", "300.00", 9.0, MV_SALES);
    ASSERT_EQ(post_movement(&m), 0);
    char cost[32];
    std::snprintf(cost, sizeof cost, "%.10f", issue_cost);
    EXPECT_STREQ(cost, "5.0000000000");  // 0.01 at 100 and 0.02 at 200
    ASSERT_EQ(read_item("ITEM"), 0);
    EXPECT_EQ(layers_text(), "93/01/02 000002 0.03@200.0000 k0");
    EXPECT_STREQ(product_rec.cogs, "5.00");
    close_stock_files();
}
