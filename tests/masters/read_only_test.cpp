// A data directory that cannot be written: every screen still browses,
// searches, queries and prints, and every save says why it cannot be kept.
#include "tests/recman/read_only.h"

#include <unistd.h>

#include "masters/inventory.h"
#include "masters_fixture.h"

using namespace mt;

namespace {

// The item code field of the inventory screen, trailing blanks included, so it is compared with a
// padded code.
std::string shown_code() { return headless_row(8, 22, 16); }

// The directory that start() entered, or an empty string if it cannot be read.
std::string here() {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? buf : "";
}

}  // namespace

TEST(ReadOnly, TheInventoryIsBrowsedSearchedQueriedAndPrintedButNotWritten) {
    start();
    put_item(make_item("APPLE", "FOOD"), 0);
    put_item(make_item("PEAR", "FOOD"), 0);
    // Taken before any screen runs, to be compared byte for byte at the end.
    std::vector<std::string> before = dump("PRODUCT.MST");
    // This has to follow the inserts above, which need a directory that can be written.
    read_only_test::ReadOnly ro(here());

    headless_then([] { EXPECT_EQ(shown_code(), padded("APPLE", 16)) << headless_screen(); });
    headless_keys({'N'});
    headless_then([] { EXPECT_EQ(shown_code(), padded("PEAR", 16)); });
    headless_keys({'S', KEY_ENTER});  // by item code
    type_field("APP");
    headless_then([] { EXPECT_EQ(shown_code(), padded("APPLE", 16)); });
    headless_keys({'V', KEY_ENTER});
    headless_then([] {
        EXPECT_TRUE(on_screen("Database Query")) << headless_screen();
        EXPECT_TRUE(on_screen("PEAR"));
    });
    headless_keys({KEY_ESC});
    headless_keys({KEY_F5, KEY_ALT_P, KEY_ESC});  // the stock ledger, printed
    headless_then([] { EXPECT_FALSE(headless_printer().empty()); });

    headless_keys({'U', KEY_ENTER});
    type_field("Changed");
    headless_keys({KEY_F10});
    expect_box("BTRIEVE error on status 46.");
    // A refused save stays in the form. Without Esc the next 'D' would be typed into a field
    // instead of choosing a command.
    headless_keys({KEY_ESC});
    headless_then([] { EXPECT_EQ(shown_code(), padded("APPLE", 16)); });
    headless_keys({'D'});
    expect_box("Do you really want to erase current record?");  // Enter: DELETE
    expect_box("BTRIEVE error on status 46.");
    headless_then([] { EXPECT_EQ(shown_code(), padded("APPLE", 16)); });
    headless_keys({'E'});
    inventory_master();
    // Nothing left in the queue means that every expected box did come up and took its key.
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(dump("PRODUCT.MST"), before);
}

TEST(ReadOnly, AnAppendIsRefusedWithItsStatus) {
    start();
    put_group("FOOD", "Foodstuff");
    read_only_test::ReadOnly ro(here());
    headless_keys({'A'});
    type_field("NUTS");
    type_field("Nuts and seeds");
    headless_keys({KEY_F10});
    expect_box("BTRIEVE error on status 46.");
    // No Esc is needed here: after a refused append the screen is back on the bar, where 'E'
    // leaves it.
    headless_keys({'E'});
    group_master();
    EXPECT_EQ(headless_pending(), 0);
    Probe p("GROUP.MST");
    EXPECT_EQ(p.count(), 1);
}
