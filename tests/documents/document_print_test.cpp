// The printed documents: a 3-row P/O byte for byte, the zero and discount
// cases, the receiving report's party block and signatures, ABORT.
#include "reports/document_print.h"

#include "docs_fixture.h"
#include "documents/purchase.h"

using namespace dt;

namespace {

// Runs the purchase order and receiving report screens on queued keys and checks the bytes they
// send to the captured printer. The helpers build the expected table and totals box from column
// widths, so that the long comparison stays readable. Each test sets up a fresh company, stores
// its P/O and queues its keys before it calls the screen, which uses them up until the final E.
std::string rule(int n) { return std::string(size_t(n), '\xC4'); }
std::string blanks(int n) { return std::string(size_t(n), ' '); }

// The table's rules and empty row: seven columns of 18, 42, 15, 17, 16, 13
// and 20 cells between the box characters.
std::string table_line(char left, char joint, char right, char fill) {
    // The columns add up to 141 cells, and with the 8 box characters a line is 149 wide. No
    // newline is added here; the callers append it, while totals_box ends its own lines.
    std::string s(1, left);
    const int cells[] = {18, 42, 15, 17, 16, 13, 20};
    for (int i = 0; i < 7; ++i) s += std::string(size_t(cells[i]), fill) + (i < 6 ? joint : right);
    return s;
}

// The six lines of the totals box for a total, tax, shipping and grand total.
std::string totals_box(const std::string& words, const std::string& total, const std::string& tax,
                       const std::string& rate, const std::string& shipping,
                       const std::string& ship_amount, const std::string& grand) {
    // The joints must meet the table's columns above. The 16 cells of the price column are split
    // as 11 + 1 + 4, which leaves 107 cells for the words, 18 for the captions and 20 for the
    // amounts.
    std::string r = "\xC3" + rule(18) + "\xC1" + rule(42) + "\xC1" + rule(15) + "\xC1" + rule(17) +
                    "\xC1" + rule(11) + "\xC2" + rule(4) + "\xC1" + rule(13) + "\xC5" + rule(20) +
                    "\xB4\n";
    // A caption is 17 characters and an amount 18, so with the blanks around them they fill the 18
    // and 20 cells.
    auto line = [](const std::string& inside, const std::string& caption,
                   const std::string& amount) {
        return "\xB3" + inside + "\xB3" + caption + " \xB3 " + amount + " \xB3\n";
    };
    // The words may be at most 106 characters long; more would make the blank count negative,
    // which turns into a huge size.
    r += line(" " + words + blanks(106 - int(words.size())), "            Total", total);
    r += line(blanks(107), "        Sales Tax", tax);
    r += line(blanks(107), "  Shipping Charge", ship_amount);
    // With a rate of 5 characters and a shipping amount of 14, the texts and the 44 blanks come to
    // 107 cells.
    r += line("  Sales Tax Rate: " + rate + "%        Shipping Charge: " + shipping + blanks(44),
              "      Grand Total", grand);
    // Only the words and the amounts get a bottom edge; the caption column between them stays
    // open.
    r += "\xC0" + rule(107) + "\xD9" + blanks(18) + "\xC0" + rule(20) + "\xD9\n";
    return r;
}

// The company and the hooks the program's top binds at start-up.
void put_three_row_po() {
    po_print_hook = po_print;
    std::strcpy(company.address1, "1 Main Street");
    std::strcpy(company.address2, "Springfield");
    std::strcpy(company.telephone, "Tel. 555-0100");
    // The rows cover a percentage (30.00 less 10 % is 27.00), a plain amount (30.00 less 5.00 is
    // 25.00) and a code that start_company puts on no item.
    PurchaseRecord po = make_po("000001", {{"ITEM1", "3.00", "10.00", "10%", ""},
                                           {"ITEM2", "2.00", "15.00", "5", ""},
                                           {"GONE", "", "", "", ""}});
    std::strcpy(po.h.pay_terms, "NET 30");
    put_po(po, 3);
}

}  // namespace

TEST(DocumentPrint, ThreeRowPurchaseOrderByteForByte) {
    start_company();
    put_three_row_po();
    headless_keys({KEY_ALT_P, 'E'});
    purchase_order();

    // Dates stored as 90/01/10 print as 01/10/90, and the blanks on the right-hand side line up
    // the colons of the captions. The GONE row prints its code alone, with the other cells blank
    // instead of zeros.
    std::string expected =
        "\033P\033G\033w1Acme Trading\033w0\n"
        "1 Main Street\n"
        "Springfield" +
        blanks(34) + "\x0E\033w1" + blanks(13) +
        "PURCHASE ORDER\033w0\x14\n"
        "Tel. 555-0100\033H\n\n"
        " Vendor: Vendor One" +
        blanks(60) +
        "P/O No.: 000001\n"
        "Address: " +
        blanks(73) + "Date: 01/10/90\n" + blanks(78) + "Delivery: 01/15/90\n" + blanks(78) +
        "Due Date: 02/14/90\n" + blanks(77) +
        "Pay Terms: NET 30\n\n"
        "\033g" +
        table_line('\xDA', '\xC2', '\xBF', '\xC4') +
        "\n"
        "\xB3    Item Code#    \xB3               Description                \xB3   Quantity    "
        "\xB3      Unit       \xB3     Price      \xB3  Discount   \xB3       Amount       \xB3\n" +
        table_line('\xC3', '\xC5', '\xB4', '\xC4') +
        "\n"
        "\xB3 ITEM1            \xB3 Item ITEM1" +
        blanks(31) + "\xB3          3.00 \xB3 PCS" + blanks(13) +
        "\xB3         $10.00 \xB3 10%         \xB3             $27.00 \xB3\n"
        "\xB3 ITEM2            \xB3 Item ITEM2" +
        blanks(31) + "\xB3          2.00 \xB3 PCS" + blanks(13) +
        "\xB3         $15.00 \xB3       $5.00 \xB3             $25.00 \xB3\n"
        "\xB3 GONE             \xB3" +
        blanks(42) + "\xB3" + blanks(15) + "\xB3" + blanks(17) + "\xB3" + blanks(16) + "\xB3" +
        blanks(13) + "\xB3" + blanks(20) + "\xB3\n";
    // The 3 rows used and 17 empty ones make a table of 20 rows.
    for (int i = 0; i < 17; ++i) expected += table_line('\xB3', '\xB3', '\xB3', ' ') + "\n";
    // 27.00 + 25.00 = 52.00, 7 % of it is 3.64, and the sum is 55.64. The P/O has no shipping
    // charge, which prints as $0.00.
    expected += totals_box("(FIFTY-FIVE DOLLARS AND SIXTY-FOUR CENTS)", "            $52.00",
                           "             $3.64", " 7.00", "         $0.00", "             $0.00",
                           "            $55.64");
    // ESC P goes back to 10 characters an inch after the table's ESC g, and the form feed ends the
    // page.
    expected +=
        "\033P"
        "\xDA" +
        rule(21) + "\xC2" + rule(21) + "\xC2" + rule(21) +
        "\xBF\n"
        "\xB3" +
        blanks(21) + "\xB3" + blanks(21) + "\xB3" + blanks(21) +
        "\xB3\n"
        "\xB3" +
        blanks(21) + "\xB3" + blanks(21) + "\xB3" + blanks(21) +
        "\xB3\n"
        "\xC3" +
        rule(21) + "\xC5" + rule(21) + "\xC5" + rule(21) +
        "\xB4\n"
        "\xB3      ISSUED BY      \xB3      PURCHASER      \xB3     ACCEPTED BY     \xB3\n"
        "\xC0" +
        rule(21) + "\xC1" + rule(21) + "\xC1" + rule(21) +
        "\xD9\n"
        "\f";
    EXPECT_EQ(headless_printer(), expected);
    // The job is named after the document (a PDF destination names its file so).
    EXPECT_EQ(headless_printer_titles(), std::vector<std::string>{"PO-000001"});
}

TEST(DocumentPrint, ReceivingReportPartyBlockAndSignatures) {
    start_company();
    put_po(make_po("000001", {{"ITEM1", "2.00", "10.00", "", ""}}), 1);
    rr_print_hook = rr_print;
    headless_keys({'A', KEY_ENTER, KEY_ENTER, KEY_ENTER});
    headless_type("000001");
    headless_keys({KEY_ALT_P});  // unsaved, as shown
    headless_keys({KEY_ESC, 'E'});
    receiving_report();
    const std::string& out = headless_printer();
    // 11 blanks here and 13 before PURCHASE ORDER make both titles end at the same column, as this
    // one is two letters longer.
    EXPECT_NE(out.find("\x0E\033w1" + blanks(11) + "RECEIVING REPORT\033w0\x14\n"),
              std::string::npos);
    EXPECT_NE(out.find(" Vendor: Vendor One" + blanks(60) + "R/R No.: 000001\n"),
              std::string::npos);
    EXPECT_NE(out.find(blanks(79) + "P/O No.: 000001\n" + blanks(9) + "\n\n\033g"),
              std::string::npos);
    EXPECT_NE(out.find("\xB3     RECEIVED BY     \xB3      INSPECTOR      \xB3\n"),
              std::string::npos);
    // The job must end with the corner of the signature boxes and one form feed.
    EXPECT_EQ(out.substr(out.size() - 3), "\xD9\n\f");
    EXPECT_EQ(dump("RECEIVE.TRN").size(), 0u);  // printing saved nothing
    // The job carries the R/R number although the report was never saved.
    EXPECT_EQ(headless_printer_titles(), std::vector<std::string>{"RR-000001"});
}

TEST(DocumentPrint, AbortAtTheFirstCharacterSendsNothingMore) {
    start_company();
    put_three_row_po();
    headless_printer_write_fails(0x08);  // the first character fails
    headless_keys({KEY_ALT_P});
    expect_box("Printer Error", 'A');  // ABORT
    // The steps are queued in the order they happen: the error box is answered with A, then the
    // checks run while the screen is still open.
    headless_then([] {
        EXPECT_FALSE(on_screen("Processing...Please wait a moment."));
        // One byte is allowed, since the character that failed may or may not have been captured.
        EXPECT_LE(headless_printer().size(), 1u);
    });
    headless_keys({'E'});
    purchase_order();
    // Checked again after the screen has returned, so that leaving it sends nothing more either.
    EXPECT_LE(headless_printer().size(), 1u);
}
