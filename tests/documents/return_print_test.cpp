// The printed returns and counts byte for byte: a return to a vendor with
// its party block, table, totals box and signatures; a customer return's
// party block and captions; a stock count's page of its own.
#include "reports/document_print.h"
#include "returns_fixture.h"

using namespace rt;

namespace {

// Callers must keep n at zero or above: the cast to size_t turns a negative count into a huge one
// and the string constructor throws.
std::string blanks(int n) { return std::string(size_t(n), ' '); }

// A line of boxes of the given cells between the box characters.
std::string boxes(std::initializer_list<int> cells, char left, char joint, char right, char fill) {
    std::string s(1, left);
    size_t i = 0;
    // i counts the cells already written, so the joint follows each cell but the last, which gets
    // the right edge.
    for (int c : cells) s += std::string(size_t(c), fill) + (++i < cells.size() ? joint : right);
    return s + "\n";
}

// The title is set flush right in 27 columns: RETURN TO VENDOR has 16 letters and gets 11 blanks
// before it. A title over 27 letters would make the count negative.
std::string company_block(const std::string& title) {
    return "\033P\033G\033w1Acme Trading\033w0\n1 Main Street\nSpringfield" + blanks(34) +
           "\x0E\033w1" + blanks(27 - int(title.size())) + title +
           "\033w0\x14\nTel. 555-0100\033H\n\n";
}

std::string signatures(const std::string& a, const std::string& b, const std::string& c) {
    auto cell = [](const std::string& t) {
        // An odd blank goes to the right: COUNTED BY has 10 letters, so 5 blanks stand before it
        // and 6 after.
        int left = (21 - int(t.size())) / 2;
        return "\xB3" + blanks(left) + t + blanks(21 - int(t.size()) - left);
    };
    // Two empty rows leave room to sign above the captions. Each cell writes just its left edge,
    // so the caption row needs one more edge to close it.
    return boxes({21, 21, 21}, '\xDA', '\xC2', '\xBF', '\xC4') +
           boxes({21, 21, 21}, '\xB3', '\xB3', '\xB3', ' ') +
           boxes({21, 21, 21}, '\xB3', '\xB3', '\xB3', ' ') +
           boxes({21, 21, 21}, '\xC3', '\xC5', '\xB4', '\xC4') + cell(a) + cell(b) + cell(c) +
           "\xB3\n" + boxes({21, 21, 21}, '\xC0', '\xC1', '\xD9', '\xC4');
}

void company_and_hooks() {
    return_print_hook = return_print;
    count_print_hook = count_print;
    std::strcpy(company.address1, "1 Main Street");
    std::strcpy(company.address2, "Springfield");
    std::strcpy(company.telephone, "Tel. 555-0100");
}

// Serves both kinds of return, which share the record layout. Fields not set here stay zero from
// the initializer. The record goes straight into the file, so no stock is posted.
ReturnRecord one_line_return(const char* no, const char* party) {
    ReturnRecord r{};
    put_text_field(r.h.ret_no, no);
    put_text_field(r.h.date, "26/03/02");
    put_text_field(r.h.party_code, padded(party, 12));
    put_text_field(r.h.ref_no, "000001");
    put_text_field(r.h.reason, "Damaged in transit");
    put_text_field(r.h.tax_rate, "7.00");
    put_text_field(r.lines[0].item_code, padded("ITEM1", 16));
    put_text_field(r.lines[0].qty, "4.00");
    put_text_field(r.lines[0].price, "2.00");
    put_text_field(r.lines[0].unit_cost, "2.0000");
    return r;
}

}  // namespace

TEST(ReturnPrint, AReturnToAVendorByteForByte) {
    start_returns_company();
    company_and_hooks();
    ReturnRecord r = one_line_return("B00001", "V1");
    // The length covers the header and one line, not the whole struct, so the unused lines are not
    // stored.
    ASSERT_EQ(Probe("VENDRET.TRN").insert(&r, RT_HEADER_LEN + RT_LINE_LEN), 0);
    // The keys are queued before the screen opens, because the screen reads them while it runs; E
    // must come last to leave it.
    headless_keys({KEY_ALT_P, 'E'});
    back_to_supplier();

    std::string table = "\033g" +
                        boxes({18, 42, 15, 17, 16, 13, 20}, '\xDA', '\xC2', '\xBF', '\xC4') +
                        std::string(doc_grid_header[1]) + "\n" + doc_grid_header[2] + "\n";
    // Each cell fills its column width, edge blanks included: 10 blanks, 4.00 and one blank make
    // the 15 of the quantity. The sixth column stays empty, and the last is 4.00 x 2.00 = 8.00.
    std::string row = "\xB3 " + padded("ITEM1", 17) + "\xB3 " + padded("Item ITEM1", 41) + "\xB3" +
                      blanks(10) + "4.00 \xB3 " + padded("PCS", 16) + "\xB3" + blanks(10) +
                      "$2.00 \xB3 " + blanks(11) + " \xB3 " + blanks(13) + "$8.00 \xB3\n";
    std::string empty;
    // Starts at 1 because the item's row is the first of the table's 20, which leaves 19 blank
    // ones.
    for (int i = 1; i < 20; ++i) empty += std::string(doc_blank_line) + "\n";
    std::string totals;
    // Copied from doc_grid_footer after the printing, so the comparison of the page does not prove
    // the figures; the search for $8.56 below does.
    for (int i = 0; i < DOC_FOOT_LINES; ++i) totals += std::string(doc_grid_footer[i]) + "\n";
    // The right-hand values line up after 88 columns: 9 + 67 + 12 for the number, 9 + 73 + 6 for
    // the date, 79 + 9 for the R/R. The vendor's empty address lines still take their rows.
    std::string expected =
        company_block("RETURN TO VENDOR") + " Vendor: " + padded("Vendor One", 67) +
        "Return No.: B00001\nAddress: " + blanks(73) + "Date: 03/02/26\n" + blanks(79) +
        "R/R No.: 000001\n" + blanks(9) + "\n Reason: Damaged in transit\n\n" + table + row +
        empty + totals + "\033P" + signatures("ISSUED BY", "AUTHORIZED BY", "RECEIVED BY") + "\f";
    EXPECT_EQ(headless_printer(), expected);
    // The totals box shows the return's credit: 8.00 and 7 % tax.
    EXPECT_NE(totals.find("$8.56"), std::string::npos) << totals;
    EXPECT_EQ(headless_printer_titles().back(), "Return-B00001");
}

TEST(ReturnPrint, ACustomerReturnNamesTheCustomerAndTheDo) {
    start_returns_company();
    company_and_hooks();
    ReturnRecord r = one_line_return("U00001", "C1");
    ASSERT_EQ(Probe("CUSTRET.TRN").insert(&r, RT_HEADER_LEN + RT_LINE_LEN), 0);
    headless_keys({KEY_ALT_P, 'E'});
    customer_return();
    const std::string& out = headless_printer();
    EXPECT_EQ(out.substr(0, company_block("CUSTOMER RETURN").size()),
              company_block("CUSTOMER RETURN"));
    // Customer is one letter longer than Vendor, so the captions grow by one column and the
    // padding shrinks by one: 10 + 66 + 12 is again 88.
    EXPECT_NE(
        out.find("Customer: " + padded("Customer One", 66) + "Return No.: U00001\n" +
                 " Address: " + blanks(72) + "Date: 03/02/26\n" + blanks(79) + "D/O No.: 000001\n" +
                 blanks(10) + "\n  Reason: Damaged in transit\n\n\033g"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("\033P" + signatures("RETURNED BY", "RECEIVED BY", "INSPECTOR") + "\f"),
              std::string::npos);
    EXPECT_EQ(headless_printer_titles().back(), "Return-U00001");
}

TEST(ReturnPrint, AStockCountOnAPageOfItsOwn) {
    start_returns_company();
    company_and_hooks();
    // Puts the same 10.00 in the books that the count below records as on hand.
    receive("ITEM1", "000001", "10.00", "2.0000", "26/01/05");
    // The warehouse is left empty, which the page prints as All warehouses.
    CountRecord c{};
    put_text_field(c.h.count_no, "I00001");
    put_text_field(c.h.date, "26/03/31");
    put_text_field(c.h.group_code, padded("FOOD", 10));
    put_text_field(c.h.note, "Shelf A");
    put_text_field(c.lines[0].item_code, padded("ITEM1", 16));
    put_text_field(c.lines[0].counted, "8.00");
    put_text_field(c.lines[0].onhand, "10.00");
    put_text_field(c.lines[0].unit_cost, "2.0000");
    ASSERT_EQ(Probe("STKCOUNT.TRN").insert(&c, SK_HEADER_LEN + SK_LINE_LEN), 0);
    headless_keys({KEY_ALT_P, 'E'});
    inventory_count();

    const std::initializer_list<int> cells = {18, 42, 15, 17, 15, 15};
    auto title = [](const std::string& t, int w) {
        int left = (w - int(t.size())) / 2;
        return blanks(left) + t + blanks(w - int(t.size()) - left);
    };
    // These widths repeat cells by hand, so a changed column must be changed in both.
    std::string titles = "\xB3" + title("Item Code#", 18) + "\xB3" + title("Description", 42) +
                         "\xB3" + title("Counted", 15) + "\xB3" + title("Unit", 17) + "\xB3" +
                         title("On Hand", 15) + "\xB3" + title("Difference", 15) + "\xB3\n";
    // The difference is counted less on hand: 8.00 - 10.00 = -2.00.
    std::string row = "\xB3 " + padded("ITEM1", 17) + "\xB3 " + padded("Item ITEM1", 41) + "\xB3" +
                      blanks(10) + "8.00 \xB3 " + padded("PCS", 16) + "\xB3" + blanks(9) +
                      "10.00 \xB3" + blanks(9) + "-2.00 \xB3\n";
    std::string empty;
    for (int i = 1; i < 20; ++i) empty += boxes(cells, '\xB3', '\xB3', '\xB3', ' ');
    // The group prints as its code padded to 10, a blank and its name. Unlike a return, the count
    // has no totals box: the table closes right after its 20 rows.
    std::string expected = company_block("INVENTORY COUNT") +
                           "    Group: " + padded("FOOD       Foodstuff", 67) +
                           "Count No.: I00001\nWarehouse: " + padded("All warehouses", 71) +
                           "Date: 03/31/26\n     Note: Shelf A\n\n\033g" +
                           boxes(cells, '\xDA', '\xC2', '\xBF', '\xC4') + titles +
                           boxes(cells, '\xC3', '\xC5', '\xB4', '\xC4') + row + empty +
                           boxes(cells, '\xC0', '\xC1', '\xD9', '\xC4') + "\033P" +
                           signatures("COUNTED BY", "CHECKED BY", "APPROVED BY") + "\f";
    EXPECT_EQ(headless_printer(), expected);
    EXPECT_EQ(headless_printer_titles().back(), "Count-I00001");
}
