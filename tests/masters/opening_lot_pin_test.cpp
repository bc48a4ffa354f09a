// A new beginning quantity of an item opened with one keeps the opening
// lot's date: the lot is the same lot, only its quantity changes.
#include "masters/inventory.h"
#include "masters_fixture.h"

using namespace mt;

TEST(OpeningLotPin, ChangedBeginningQuantityKeepsTheOpeningLotsDate) {
    start();
    put_group("FOOD", "Foodstuff");
    ProductRecord r = make_item("ITEM1", "FOOD", {{"10.00", "2.5000", CL_BEGIN}});
    put_text_field(r.cost, "2.50");
    put_text_field(r.begin_qty, "10.00");
    put_text_field(r.begin_value, "25.00");
    put_text_field(r.layers[0].document, "BEGENT");
    put_item(r, 1);  // its card: the balance forward, no entries
    headless_keys({'U'});
    for (int i = 0; i < 8; ++i) headless_keys({KEY_ENTER});  // on to the beginning quantity
    headless_keys({KEY_CTRL_Y});
    type_field("12");
    headless_keys({KEY_F10, 'E'});
    inventory_master();

    Probe p("PRODUCT.MST");
    ASSERT_EQ(p.call(B_GET_FIRST), 0);
    ASSERT_EQ(p.len, PR_FIXED_LEN + PR_LAYER_LEN);
    const ProductRecord* stored = reinterpret_cast<const ProductRecord*>(p.buf);
    EXPECT_STREQ(stored->layers[0].date, "93/01/01");
    EXPECT_STREQ(stored->layers[0].document, "BEGENT");
    EXPECT_STREQ(stored->layers[0].quantity, "12.00");
}
