// The delivery order on paper: the description typed on its line, the
// customer's block, the three signature boxes.
#include "documents/documents.h"
#include "documents/invoice.h"
#include "reports/document_print.h"
#include "sales_fixture.h"

using namespace st;

// Stores a one-line delivery order directly in INVOICE.TRN, prints it from the commercial invoice
// screen with Alt-P, and searches the captured printer bytes for the expected pieces. The keys are
// queued before the screen is called, because it takes them from that queue while it runs.
TEST(DocumentPrint, DeliveryOrderPrintsTheDescriptionTypedOnItsLine) {
    start_sales();
    put_stock("I1", {{"10.00", "2.0000", CL_PURCHASE}});
    InvoiceRecord d{};
    put_text_field(d.h.do_no, "000001");
    put_text_field(d.h.date, "90/01/10");
    put_text_field(d.h.customer_code, padded("C1", 12));
    put_text_field(d.h.due_date, "90/02/09");
    put_text_field(d.h.cust_po_no, "000777");
    put_text_field(d.h.salesman, "Sam");
    put_text_field(d.h.tax_rate, "7.00");
    put_text_field(d.lines[0].item_code, padded("I1", 16));
    put_text_field(d.lines[0].description, "Typed on the line");
    put_text_field(d.lines[0].qty, "2.00");
    put_text_field(d.lines[0].price, "15.00");
    put_text_field(d.lines[0].unit_cost, "2.0000");
    {
        Probe p("INVOICE.TRN");
        // The length covers the header and one line, so the unused lines of d are not stored.
        ASSERT_EQ(p.insert(&d, IV_HEADER_LEN + IV_LINE_LEN), 0);
    }
    do_print_hook = do_print;
    headless_keys({KEY_ALT_P, 'E'});
    commercial_invoice();

    const std::string& out = headless_printer();
    auto has = [&](const std::string& s) { return out.find(s) != std::string::npos; };
    EXPECT_TRUE(has("DELIVERY ORDER\033w0\x14\n"));
    EXPECT_TRUE(has("Customer: Customer One" + std::string(57, ' ') + "D/O No.: 000001\n"));
    // 10 + 69 blanks end at column 79, where the D/O number's caption also starts after 22
    // characters and 57 blanks.
    EXPECT_TRUE(has(std::string(10, ' ') + std::string(69, ' ') + "P/O No.: 000777\n"));
    EXPECT_TRUE(has("Sales By: Sam" + std::string(64, ' ') + "Pay Terms: \n\n"));
    EXPECT_TRUE(has("\xB3 I1               \xB3 Typed on the line"));
    // The typed description must be the only one printed, so this text may appear nowhere in the
    // job.
    EXPECT_FALSE(has("Item I1"));
    EXPECT_TRUE(
        has("\xB3      RECEIVED BY       \xB3      DELIVERED BY      \xB3  AUTHORIZED SIGNATURE  "
            "\xB3\n"));
    EXPECT_EQ(headless_printer_titles(), std::vector<std::string>{"DO-000001"});
}
