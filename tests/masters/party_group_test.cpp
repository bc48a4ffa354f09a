// Group, customer and vendor master scenarios: the screens, the duplicate
// code check, the credit days, the query grid's title, the add-new forms.
#include "masters_fixture.h"
#include "records/memo_file.h"
#include "tests/support/screen_picture.h"

using namespace mt;

namespace {

// One row for each master screen, so that a scenario can run unchanged over all three. code_len is
// the width of the code on screen, without the NUL; the stored key is one byte longer. code_row
// and code_col give the first cell of the code field.
struct Master {
    int (*run)();
    const char* file;
    int code_len;
    const char* message;
    int code_row, code_col;
};
// The positions follow from the window pictures below. The group window starts at column 10, row
// 7; its border, three blanks, "Group Code:" and one blank take 16 cells, so the code begins at
// column 26, four rows down at 11. A window that moves needs its row here changed too.
const Master MASTERS[] = {
    {group_master, "GROUP.MST", 10, "Duplicate group/categories code", 11, 26},
    {customer_master, "CUSTOMER.MST", 12, "Duplicate customer code.", 8, 28},
    {vendor_master, "VENDOR.MST", 12, "Duplicate vendor/suppliers code.", 8, 28},
};

// ACME sorts before BOLT, so the screen opens on ACME and BOLT is the code to collide with. Groups
// have a record layout of their own, while customers and vendors both go through put_party; the
// screen function tells them apart.
void put_two(const Master& m) {
    if (m.run == group_master) {
        put_group("ACME", "First");
        put_group("BOLT", "Second");
    } else {
        put_party(m.file, "ACME", "First");
        put_party(m.file, "BOLT", "Second");
    }
}

}  // namespace

// Each screen runs on an empty file, so the pictures hold labels and blank fields only. Steps and
// keys are queued first and used up when the screen function runs, which is why every block ends
// with 'E' to get back out.
TEST(PartyGroup, ScreensWithTheirTitlesAndLabels) {
    start();
    headless_then([] {
        EXPECT_EQ(screen_picture(10, 7, 59, 9), R"(
╔╤════════════════════════════════════════════════════════╗
╟┘            Group/Categories Database File              ║
╟─────────────────────────────────────────────────────────╢
║                                                         ║
║   Group Code:                                           ║
║   Group Name:                                           ║
║         Note: memo                                      ║
║                                                         ║
╚═════════════════════════════════════════════════════════╝
)");
        // A text attribute holds the background in its high digit and the foreground in its low
        // one: 0x17 is light grey on blue.
        EXPECT_EQ(headless_attr(10, 7), 0x17);
        EXPECT_EQ(headless_row(23, 0, 64),
                  "F1:Help F10:Confirm Esc:Cancel Alt-C:Calculator Alt-M:Memorandum");
    });
    headless_keys({'E'});
    group_master();
    headless_then([] {
        EXPECT_EQ(screen_picture(9, 4, 62, 16), R"(
╔╤═══════════════════════════════════════════════════════════╗
╟┘                  Customer Database File                   ║
╟────────────────────────────────────────────────────────────╢
║                                                            ║
║   Customer Code:                                           ║
║   Customer Name:                                           ║
║         Address:                                           ║
║                                                            ║
║                                                            ║
║        Tel. No.: (   )    -    -  ,    -    -              ║
║        Fax. No.: (   )    -                                ║
║  Contact Person:                                           ║
║          Credit:   0 days                                  ║
║            Note: memo                                      ║
║                                                            ║
╚════════════════════════════════════════════════════════════╝
)");
    });
    headless_keys({'E'});
    customer_master();
    headless_then([] {
        EXPECT_EQ(screen_picture(9, 4, 62, 16), R"(
╔╤═══════════════════════════════════════════════════════════╗
╟┘             Vendor/Suppliers Database File                ║
╟────────────────────────────────────────────────────────────╢
║                                                            ║
║     Vendor Code:                                           ║
║     Vendor Name:                                           ║
║         Address:                                           ║
║                                                            ║
║                                                            ║
║        Tel. No.: (   )    -    -  ,    -    -              ║
║        Fax. No.: (   )    -                                ║
║  Contact Person:                                           ║
║          Credit:   0 days                                  ║
║            Note: memo                                      ║
║                                                            ║
╚════════════════════════════════════════════════════════════╝
)");
    });
    headless_keys({'E'});
    vendor_master();
    // Column 40, row 10 lies inside all three windows, and 0xB0 is the shade that start() laid
    // there. A window left standing would show another character.
    EXPECT_EQ(headless_char(40, 10), 0xB0);  // each window went again
}

// All files are filled before the first screen runs. Each round then queues its keys, runs one
// screen and reads that screen's file back, so a failure names the file it belongs to.
TEST(PartyGroup, ChangingACodeToAnExistingOneIsRefused) {
    start();
    for (const Master& m : MASTERS) put_two(m);
    for (const Master& m : MASTERS) {
        // Ctrl-Y deletes from the cursor to the end of the field. At the start of the code it
        // empties the field, so that BOLT does not mix with the letters of ACME.
        headless_keys({'U', KEY_CTRL_Y});
        type_field("BOLT");
        // The refusal puts the old code back and leaves the cursor in the field. Holding m by
        // reference works because it refers to a row of the static table and the step runs within
        // this round.
        expect_refusal(m.message, [&m] {
            EXPECT_EQ(cursor_row(), m.code_row);
            EXPECT_EQ(headless_row(m.code_row, m.code_col, m.code_len), padded("ACME", m.code_len))
                << m.file;
        });
        headless_keys({KEY_F10, 'E'});  // unchanged now: nothing is written
        m.run();
        Probe p(m.file);
        EXPECT_EQ(p.count(), 2) << m.file;
        // The count alone would not show a renamed record. The key length takes in the NUL: 11 for
        // a group, 13 for a customer or vendor.
        EXPECT_EQ(p.find(padded("ACME", m.code_len).c_str(), m.code_len + 1), 0) << m.file;
    }
}

// Unlike a refused change, a refused append has no earlier code to return to, so the field goes
// back to 12 blanks. ACME2 can then be typed without clearing anything first.
TEST(PartyGroup, AppendWithAnExistingCodeIsRefused) {
    start();
    put_party("CUSTOMER.MST", "ACME", "First");
    headless_keys({'A'});
    type_field("ACME");
    expect_refusal("Duplicate customer code.",
                   [] { EXPECT_STREQ(customer_rec.code, padded("", 12).c_str()); });
    type_field("ACME2");
    type_field("Second");
    headless_keys({KEY_F10, 'E'});
    customer_master();
    Probe p("CUSTOMER.MST");
    EXPECT_EQ(p.count(), 2);
}

// The fields stand on consecutive rows, from the code on 8 to the note on 17, with the credit on
// 16. The cursor row therefore tells which field is being edited.
TEST(PartyGroup, NegativeCreditIsRefusedAndAnEmptyOneAccepted) {
    start();
    headless_keys({'A'});
    type_field("C1");
    type_field("Credit test");
    for (int i = 0; i < 6; ++i) headless_keys({KEY_ENTER});  // address, telephone, fax, contact
    type_field("-5");
    // The refused -5 is wiped from the record as well as from the screen, and the cursor stays on
    // the credit.
    expect_refusal("Position amount or value only", [] {
        EXPECT_EQ(cursor_row(), 16);
        EXPECT_STREQ(customer_rec.credit, "");
    });
    headless_keys({KEY_ENTER});  // empty: accepted
    headless_then([] { EXPECT_EQ(cursor_row(), 17); });
    headless_keys({KEY_F10, 'E'});
    customer_master();

    Probe p("CUSTOMER.MST");
    ASSERT_EQ(p.call(B_GET_FIRST), 0);
    // c points into the Probe's buffer, so the second B_GET_FIRST below changes what it reads
    // without a new cast.
    const CustomerRecord* c = reinterpret_cast<const CustomerRecord*>(p.buf);
    EXPECT_STREQ(c->code, padded("C1", 12).c_str());
    EXPECT_STREQ(c->credit, "");
    EXPECT_EQ(p.len, CU_LEN);

    // A positive credit goes through.
    headless_keys({'U'});
    // From the code on row 8 to the credit on row 16 is eight Enters.
    for (int i = 0; i < 8; ++i) headless_keys({KEY_ENTER});
    type_field("30");
    headless_keys({KEY_F10, 'E'});
    customer_master();
    ASSERT_EQ(p.call(B_GET_FIRST), 0);
    EXPECT_STREQ(c->credit, "30");
}

// The vendor screen runs first, so a title it left behind would show up in the customer grid that
// follows.
TEST(PartyGroup, VendorViewShowsVendorTitlesAndCustomerViewAfterwardsItsOwn) {
    start();
    put_party("VENDOR.MST", "SUPPLY", "Supplies Ltd", "Mr. Smith", "30");
    put_party("CUSTOMER.MST", "BUYER", "Buyers Inc", "Ms. Jones", "15");
    // The 72 cells on view of the 102-cell title lines.
    const std::string vendor_title =
        "\u2502  Vendor Code  \u2502               Vendor Name                \u2502         Con";
    const std::string customer_title =
        "\u2502 Customer Code \u2502              Customer Name               \u2502         Con";
    headless_keys({'V', KEY_ENTER});  // Execute the command at once
    // Both title strings are locals held by reference; the screens run before this test returns,
    // so they are still there when the steps compare them.
    headless_then([&] {
        EXPECT_EQ(headless_row(3, 31, 14), "Database Query");
        EXPECT_EQ(headless_row(6, 3, 72), vendor_title) << headless_screen();
        EXPECT_EQ(headless_row(8, 3, 16), "\u2502  SUPPLY       ");
        EXPECT_NE(headless_row(8).find("Mr. Smith"), std::string::npos);
    });
    headless_keys({KEY_CTRL_END});  // the credit column scrolls into view
    headless_then([] {
        // These are the 30 cells the first view cut off, 102 less the 72 on view. They begin in
        // the middle of "Contact", where the title strings above end.
        EXPECT_NE(headless_row(6).find("tact Person         \u2502 Credit \u2502"),
                  std::string::npos)
            << headless_row(6);
        EXPECT_NE(headless_row(8).find("\u2502    30  \u2502"), std::string::npos)
            << headless_row(8);
    });
    headless_keys({KEY_ESC, 'E'});
    vendor_master();
    headless_keys({'V', KEY_ENTER});
    headless_then([&] { EXPECT_EQ(headless_row(6, 3, 72), customer_title) << headless_screen(); });
    headless_keys({KEY_ESC, 'E'});
    customer_master();
}

// Each column width counts its left border: 13 and 43 make 56, and the closing border makes 57.
TEST(PartyGroup, GroupViewGrid) {
    start();
    put_group("FOOD", "Foodstuff");
    headless_keys({'V', KEY_ENTER});
    headless_then([] {
        // 57 wide, columns of 13 and 43
        EXPECT_EQ(screen_picture(10, 5, 57, 4), R"(
┌────────────┬──────────────────────────────────────────┐
│ Group Code │                Group Name                │
├────────────┼──────────────────────────────────────────┤
│ FOOD       │ Foodstuff                                │
)");
    });
    headless_keys({KEY_ESC, 'E'});
    group_master();
}

// The form is called directly here, not from the vendor screen, so the test has to open the vendor
// file before it and close it afterwards.
TEST(PartyGroup, AddNewFormKeepsItsCodeAndNeverStopsOnIt) {
    start();
    // B_OPEN takes the name of the file from the key buffer.
    std::strcpy(static_cast<char*>(vendor_file.key_buf), "VENDOR.MST");
    ASSERT_EQ(db_call(B_OPEN, &vendor_file), 0);
    headless_then([] {
        EXPECT_EQ(headless_row(5, 24, 30), "Vendor/Suppliers Database File");
        // The code was passed as "newv": the form shows it in capitals and padded to its width.
        EXPECT_EQ(headless_row(8, 28, 12), padded("NEWV", 12));
        EXPECT_EQ(cursor_row(), 9);
    });
    type_field("New vendor");
    // Enter after the name led to row 10. The first Up returns to the name on 9; the second passes
    // over the code on 8 and wraps round to the note on 17.
    headless_keys({KEY_UP, KEY_UP});  // over the code: from the last field again
    headless_then([] { EXPECT_EQ(cursor_row(), 17); });
    headless_keys({KEY_CTRL_HOME});  // the first field is the code: shown only, so the name
    headless_then([] { EXPECT_EQ(cursor_row(), 9); });
    headless_keys({KEY_F10});
    // The result is 1 when F10 adds the record, and 0 after Esc or when no field was filled in.
    EXPECT_EQ(vendor_add_new("newv", 1), 1);
    EXPECT_EQ(headless_char(40, 10), 0xB0);  // the screen under the form is back
    headless_keys({KEY_ESC});
    EXPECT_EQ(vendor_add_new("OTHER", 0), 0);
    headless_keys({KEY_F10});  // nothing typed: nothing to add
    EXPECT_EQ(vendor_add_new("OTHER", 0), 0);
    db_call(B_CLOSE, &vendor_file);

    Probe p("VENDOR.MST");
    // Of the three calls only the first wrote a record.
    EXPECT_EQ(p.count(), 1);
    ASSERT_EQ(p.find(padded("NEWV", 12).c_str(), 13), 0);
    EXPECT_STREQ(reinterpret_cast<const VendorRecord*>(p.buf)->name, "New vendor");
}

TEST(PartyGroup, PickListsOverEachFile) {
    start();
    put_party("CUSTOMER.MST", "BUYER", "Buyers Inc");
    put_party("CUSTOMER.MST", "CLIENT", "Clients Co");
    std::strcpy(static_cast<char*>(customer_file.key_buf), "CUSTOMER.MST");
    ASSERT_EQ(db_call(B_OPEN, &customer_file), 0);
    headless_then([] {
        EXPECT_TRUE(on_screen("Customer Code")) << headless_screen();
        EXPECT_TRUE(on_screen("Customer Name"));
        EXPECT_TRUE(on_screen("Clients Co"));
    });
    // Down goes from BUYER to CLIENT, and Enter leaves the chosen record in customer_rec, where
    // the caller reads it.
    headless_keys({KEY_DOWN, KEY_ENTER});
    EXPECT_EQ(pick_list(&customer_pick, "B"), 1);
    EXPECT_STREQ(customer_rec.code, padded("CLIENT", 12).c_str());
    db_call(B_CLOSE, &customer_file);
}

TEST(PartyGroup, AltMIsOffWhileARecordIsEditedAndBackAfterwards) {
    start();
    put_group("FOOD", "Foodstuff");
    // It starts at -1 so that the later check for 0 also fails if the step never ran. Being
    // static, it can be used in steps that capture nothing.
    static int registered = -1;
    headless_keys({'U'});
    headless_then([] {
        // Unregistering doubles as the question whether the key is registered: 0 means it was not.
        // If it was, it is put back so that the rest of the scenario still runs.
        registered = hotkey_unregister(KEY_ALT_M);
        if (registered) hotkey_register(KEY_ALT_M, 1, memo_hotkey);
    });
    headless_keys({KEY_ESC});
    headless_then([] { EXPECT_EQ(registered, 0); });
    headless_keys({KEY_ALT_M});  // on the bar: the memorandum of the group on screen
    headless_then([] { EXPECT_TRUE(on_screen("Memorandum")) << headless_screen(); });
    headless_type("Keep dry");
    headless_keys({KEY_F10, 'E'});
    group_master();
    EXPECT_EQ(hotkey_unregister(KEY_ALT_M), 0);  // gone with the screen

    Probe g("GROUP.MST");
    ASSERT_EQ(g.call(B_GET_FIRST), 0);
    uint32_t link;
    // The link is copied out byte by byte, since a char field need not be aligned for a 32-bit
    // read. A nonzero link and one record in MEMO.DAT show that the memorandum was both stored and
    // tied to its group.
    std::memcpy(&link, reinterpret_cast<const GroupRecord*>(g.buf)->memo, 4);
    EXPECT_NE(link, 0u);
    EXPECT_EQ(dump("MEMO.DAT").size(), 1u);
}

// Shortened names leave no bytes of the old ones behind the NUL, so that two
// names shown alike are one key: the Order by name holds no hidden bytes.
TEST(PartyGroup, ShortenedNameLeavesNoBytesBehind) {
    start();
    put_party("CUSTOMER.MST", "ACME", "Alpha Ltd", "John Smith");
    headless_keys({'U', KEY_ENTER, KEY_END});
    // Four backspaces from the end take off " Ltd", and Enter moves on to the first address line
    // on row 10; five more reach the contact person on row 15.
    headless_keys({KEY_BACKSPACE, KEY_BACKSPACE, KEY_BACKSPACE, KEY_BACKSPACE, KEY_ENTER});
    for (int i = 0; i < 5; ++i) headless_keys({KEY_ENTER});  // on to the contact person
    // Four steps right stand behind "John", where Ctrl-Y cuts off " Smith".
    headless_keys({KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_CTRL_Y, KEY_F10, 'E'});
    customer_master();

    Probe p("CUSTOMER.MST");
    ASSERT_EQ(p.call(B_GET_FIRST), 0);
    const CustomerRecord* c = reinterpret_cast<const CustomerRecord*>(p.buf);
    // The strings are built from the whole field, as a comparison that stops at the NUL would miss
    // leftovers. "Alpha" and 36 NULs fill 41 bytes, "John" and 27 fill 31.
    EXPECT_EQ(std::string(c->name, sizeof c->name), "Alpha" + std::string(36, '\0'));
    EXPECT_EQ(std::string(c->contact, sizeof c->contact), "John" + std::string(27, '\0'));
}
