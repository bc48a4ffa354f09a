// Two copies of the program on one data directory: each user is told what
// happened to the document on screen, and nothing typed is lost.
#include "docs_fixture.h"
#include "documents/purchase.h"
#include "documents/receive.h"
#include "other_copy.h"

using namespace dt;

namespace {

// The other copy saves P/O `no` (as its own Append would) meanwhile.
template <const char* No>
bool save_po() {
    Probe p("PURCHASE.TRN");
    PurchaseRecord po = make_po(No, {{"ITEM2", "1.00", "10.00", "", ""}});
    return p.insert(&po, PO_FIXED_LEN + PO_LINE_LEN) == 0;
}
constexpr char PO_1[] = "000001";
constexpr char PO_5[] = "000005";

// Writes the P/O's first line as typed on this copy.
void type_po_line() {
    headless_keys({KEY_ENTER, KEY_ENTER, KEY_ENTER});  // past delivery, due date, pay terms
    type_field("ITEM1");
    headless_keys({KEY_ENTER});  // past the description
    type_field("3");
}

}  // namespace

// Both copies were proposed 000001; the other saved first. This one's P/O is
// saved under the next free number, and the user told so.
TEST(TwoCopies, AProposedNumberTakenMeanwhileBecomesTheNextFreeOne) {
    start_company();
    put_party("VENDOR.MST", "V1X", "Other");
    OtherCopy other(save_po<PO_1>);
    headless_keys({'A', KEY_ENTER, KEY_ENTER});
    type_field("V1");
    type_po_line();
    headless_then([&other] { EXPECT_EQ(other.go(), 'D'); });
    headless_keys({KEY_F10});
    headless_then(
        [] { EXPECT_EQ(headless_row(2, 66, 6), "000002") << "the number beside the box"; });
    expect_box("Saved as P/O No. 000002.");
    headless_keys({KEY_ESC, 'E'});
    purchase_order();
    PurchaseRecord mine = read_po("000002");
    EXPECT_STREQ(mine.lines[0].item_code, padded("ITEM1", 16).c_str());
    EXPECT_STREQ(mine.lines[0].qty, "3");
    EXPECT_STREQ(read_po("000001").lines[0].item_code, padded("ITEM2", 16).c_str());
}

// A number the user typed stays the user's: taken meanwhile, the save is
// refused and the P/O stays in edit as typed.
TEST(TwoCopies, ATypedNumberTakenMeanwhileIsRefusedAndStaysInEdit) {
    start_company();
    OtherCopy other(save_po<PO_5>);
    headless_keys({'A'});
    headless_type("000005");  // six digits end the field
    headless_keys({KEY_ENTER});
    type_field("V1");
    type_po_line();
    headless_then([&other] { EXPECT_EQ(other.go(), 'D'); });
    headless_keys({KEY_F10});
    expect_box("Duplicated document number");
    headless_then([] {
        EXPECT_EQ(headless_row(2, 66, 6), "000005");
        EXPECT_EQ(headless_row(10, 2, 16), padded("ITEM1", 16)) << "still in edit, as typed";
    });
    headless_keys({KEY_ESC, 'E'});
    purchase_order();
    EXPECT_EQ(dump("PURCHASE.TRN").size(), 1u);
    EXPECT_STREQ(read_po("000005").lines[0].item_code, padded("ITEM2", 16).c_str());
}

namespace {

bool change_po() {
    Probe p("PURCHASE.TRN");
    if (p.find("000001", 7) != 0) return false;
    reinterpret_cast<PurchaseRecord*>(p.buf)->h.pay_terms[0] = 'X';
    p.len = PO_FIXED_LEN + PO_LINE_LEN;
    return p.call(B_UPDATE) == 0;
}

bool delete_rr() {
    Probe p("RECEIVE.TRN");
    return p.find("000001", 7) == 0 && p.call(B_DELETE) == 0;
}

}  // namespace

TEST(TwoCopies, AnUpdateOfAPoTheOtherCopyChangedSaysSo) {
    start_company();
    put_po(make_po("000001", {{"ITEM1", "5.00", "10.00", "", ""}}), 1);
    OtherCopy other(change_po);
    headless_keys({'U', KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER});
    type_field("NET 30");
    headless_then([&other] { EXPECT_EQ(other.go(), 'D'); });
    headless_keys({KEY_F10});
    expect_box("Another user changed this document meanwhile. Esc shows it as stored.");
    headless_keys({KEY_ESC, 'E'});
    purchase_order();
    EXPECT_EQ(read_po("000001").h.pay_terms[0], 'X');
}

// The other copy deleted the R/R (and took back its layers): this copy's
// Update says so, not that the goods have moved.
TEST(TwoCopies, AnUpdateOfAnRrTheOtherCopyDeletedSaysSo) {
    start_company();
    put_po(make_po("000001", {{"ITEM1", "5.00", "10.00", "", ""}}), 1);
    headless_keys({'A', KEY_ENTER, KEY_ENTER, KEY_ENTER});
    headless_type("000001");
    headless_keys({KEY_F10, 'E'});
    receiving_report();
    OtherCopy other(delete_rr);
    headless_then([&other] {
        EXPECT_EQ(other.go(), 'D');
        // As the other copy's Delete leaves the item: its lot taken back.
        Probe p("PRODUCT.MST");
        ASSERT_EQ(p.find(padded("ITEM1", 16).c_str(), 17), 0);
        p.len = PR_FIXED_LEN;
        ASSERT_EQ(p.call(B_UPDATE), 0);
    });
    headless_keys({'U'});
    expect_box("This document was deleted by another user.");
    headless_keys({'E'});
    receiving_report();
}
