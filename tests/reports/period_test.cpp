// The period reports: receiving, sales/distribution and outstanding orders,
// printed from small fixtures and compared with their expected printouts.
#include "documents/documents.h"
#include "documents/invoice.h"
#include "documents/orders.h"
#include "platform/keys.h"
#include "reports/report_frame.h"
#include "reports/reports.h"
#include "tests/reports/reports_fixture.h"

namespace {

void put_line_texts(char* code, char* qty, char* price, const char* c, const char* q,
                    const char* p) {
    std::strcpy(code, mt::padded(c, 16).c_str());
    std::strcpy(qty, q);
    std::strcpy(price, p);
}

void documents_fixture() {
    mt::start();
    for (int f : {FS_RECEIVE, FS_ORDER, FS_INVOICE}) ASSERT_EQ(create_file(&file_specs[f]), 0);
    rt::set_company("ACME TRADING COMPANY");
    mt::put_party("VENDOR.MST", "V1", "First Vendor Ltd.");
    mt::put_party("CUSTOMER.MST", "C1", "First Customer Inc.");
    ProductRecord a = mt::make_item("ITEM1", "G");
    mt::put_text_field(a.description, "Steel bolt");
    mt::put_item(a, 0, false);
    ProductRecord b = mt::make_item("ITEM2", "G");
    mt::put_text_field(b.description, "Copper wire");
    mt::put_text_field(b.unit, "ROLL");
    mt::put_item(b, 0, false);

    // R/R 000001 of three lines in January; 000002 in February.
    for (const char* date : {"93/01/10", "93/02/10"}) {
        ReceiveRecord r{};
        std::snprintf(r.h.rr_no, sizeof r.h.rr_no, "%06d", date[4] == '1' ? 1 : 2);
        std::strcpy(r.h.date, date);
        std::strcpy(r.h.vendor_code, mt::padded("V1", 12).c_str());
        std::strcpy(r.h.po_no, "000007");
        std::strcpy(r.h.tax_rate, "5.00");
        std::strcpy(r.h.shipping, "10.00");
        put_line_texts(r.lines[0].item_code, r.lines[0].qty, r.lines[0].price, "ITEM1", "2.00",
                       "10.00");
        put_line_texts(r.lines[1].item_code, r.lines[1].qty, r.lines[1].price, "ITEM2", "1.00",
                       "100.00");
        std::strcpy(r.lines[1].discount, "10%");
        put_line_texts(r.lines[2].item_code, r.lines[2].qty, r.lines[2].price, "ITEM1", "3.00",
                       "5.00");
        std::strcpy(r.lines[2].discount, "1.50");
        ASSERT_EQ(Probe("RECEIVE.TRN").insert(&r, RR_FIXED_LEN + 3 * RR_LINE_LEN), 0);
    }

    // D/O 000001: an item line and a free line of 50.00.
    InvoiceRecord d{};
    std::strcpy(d.h.do_no, "000001");
    std::strcpy(d.h.date, "93/01/12");
    std::strcpy(d.h.customer_code, mt::padded("C1", 12).c_str());
    std::strcpy(d.h.due_date, "93/02/12");
    std::strcpy(d.h.tax_rate, "0.00");
    std::strcpy(d.h.shipping, "0.00");
    put_line_texts(d.lines[0].item_code, d.lines[0].qty, d.lines[0].price, "ITEM1", "1.00",
                   "20.00");
    std::strcpy(d.lines[0].description, "Steel bolt");
    put_line_texts(d.lines[1].item_code, d.lines[1].qty, d.lines[1].price, "", "", "50.00");
    std::strcpy(d.lines[1].description, "Delivery fee");
    ASSERT_EQ(Probe("INVOICE.TRN").insert(&d, IV_HEADER_LEN + 2 * IV_LINE_LEN), 0);

    // Bookings: the first line of one shipped in full, the second not; one
    // shipped completely (due-in 0).
    for (int due_in : {1, 0}) {
        OrderRecord o{};
        std::strcpy(o.h.date, due_in ? "93/01/05" : "93/01/04");
        std::strcpy(o.h.customer_code, mt::padded("C1", 12).c_str());
        std::strcpy(o.h.cust_po_no, "000123");
        std::strcpy(o.h.delivery, "93/01/20");
        o.h.due_in = uint8_t(due_in);
        put_line_texts(o.lines[0].item_code, o.lines[0].qty, o.lines[0].price, "ITEM1", "5.00",
                       "2.00");
        std::strcpy(o.lines[0].shipped, "5.00");
        put_line_texts(o.lines[1].item_code, o.lines[1].qty, o.lines[1].price, "ITEM2", "4.00",
                       "12.00");
        std::strcpy(o.lines[1].shipped, due_in ? "1.00" : "4.00");
        ASSERT_EQ(Probe("ORDER.TRN").insert(&o, OR_HEADER_LEN + 2 * OR_LINE_LEN), 0);
    }
}

void type_period(const char* from, const char* to) {
    headless_type(from);
    headless_type(to);
    headless_keys({KEY_F10});
}

// One R/R of three lines in the period: its columns on the first row only,
// then the four totals lines and the period's grand total.
TEST(PeriodReports, ReceivingAsExpected) {
    documents_fixture();
    type_period("010193", "013193");
    period_document_report(0);
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(rt::utf8(headless_printer()), rt::utf8(rt::expected("receiving_report.txt")));
    EXPECT_EQ(headless_printer_titles(),
              std::vector<std::string>{"Receiving Report 20261220-1030"});
}

// A free line of 50.00 counts in the D/O's total.
TEST(PeriodReports, SalesAsExpected) {
    documents_fixture();
    type_period("010193", "013193");
    period_document_report(1);
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(rt::utf8(headless_printer()), rt::utf8(rt::expected("sales_report.txt")));
    EXPECT_EQ(headless_printer_titles(),
              std::vector<std::string>{"Sales/Distribution Report 20261220-1030"});
}

// Only the booking line still to ship; the booking shipped in full never
// appears.
TEST(PeriodReports, OutstandingAsExpected) {
    documents_fixture();
    headless_keys({KEY_ENTER, KEY_ENTER});
    outstanding_order_report();
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(rt::utf8(headless_printer()), rt::utf8(rt::expected("outstanding_report.txt")));
    EXPECT_EQ(headless_printer_titles(),
              std::vector<std::string>{"Outstanding order 20261220-1030"});
}

TEST(PeriodReports, OutstandingByCustomerScope) {
    documents_fixture();
    headless_keys({KEY_DOWN, KEY_ENTER, KEY_DOWN, KEY_ENTER});  // by customer, partial
    headless_type("C1");
    headless_keys({KEY_ENTER});
    headless_type("C1");
    headless_keys({KEY_ENTER});
    outstanding_order_report();
    EXPECT_EQ(rt::utf8(headless_printer()), rt::utf8(rt::expected("outstanding_report.txt")));
    headless_printer_clear();
    headless_keys({KEY_DOWN, KEY_ENTER, KEY_DOWN, KEY_ENTER});
    headless_type("C2");
    headless_keys({KEY_ENTER});
    headless_type("C9");
    headless_keys({KEY_ENTER});
    mt::expect_box("No close-match found.");
    outstanding_order_report();
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(headless_printer(), "");
}

// Three R/Rs of 20 lines: a separator between the first two; the page ends
// inside the second (more than 45 lines), which goes on on page 2 with blank
// document columns; the third and the grand total follow there.
TEST(PeriodReports, LongReceivingReportsBreakTheirPages) {
    documents_fixture();
    for (int n = 3; n <= 5; n++) {
        ReceiveRecord r{};
        std::snprintf(r.h.rr_no, sizeof r.h.rr_no, "%06d", n);
        std::strcpy(r.h.date, "93/01/20");
        std::strcpy(r.h.vendor_code, mt::padded("V1", 12).c_str());
        for (int i = 0; i < DOC_MAX_LINES; i++)
            put_line_texts(r.lines[i].item_code, r.lines[i].qty, r.lines[i].price, "ITEM1", "1.00",
                           "1.00");
        ASSERT_EQ(Probe("RECEIVE.TRN").insert(&r, RR_MAX_LEN), 0);
    }
    type_period("012093", "012093");
    period_document_report(0);
    std::vector<std::string> pages = rt::pages();
    ASSERT_EQ(pages.size(), 2u);
    const std::string between = "├────────┬──────────┬";
    const std::string blank_columns = "│        │          │              │";
    EXPECT_NE(pages[0].find("│ 000003 │ 01/20/93 │"), std::string::npos);
    EXPECT_NE(pages[0].find(between + "──"), std::string::npos);
    EXPECT_NE(pages[0].find("│ 000004 │ 01/20/93 │"), std::string::npos);
    EXPECT_NE(pages[0].find("└────────┴──────────┴"), std::string::npos);  // inside a document
    size_t heading = pages[1].find("├────────┼");
    ASSERT_NE(heading, std::string::npos);
    size_t row = pages[1].find('\n', heading) + 1;
    EXPECT_EQ(pages[1].compare(row, blank_columns.size(), blank_columns), 0) << pages[1];
    // Without a P/O number its column stays as wide as ever.
    EXPECT_NE(pages[1].find("│ 000005 │ 01/20/93 │ V1           │ First Vendor Ltd." +
                            std::string(24, ' ') + "│        │ ITEM1 "),
              std::string::npos);
    EXPECT_NE(pages[1].find("G R A N D   T O T A L   (01/20/93-01/20/93)"), std::string::npos);
}

// After a document a page takes the next one only while it holds fewer than
// 39 counted lines (a row each, seven for a totals block): 20 + 4 rows leave
// 38 and the third R/R follows on page 1; 20 + 5 rows make exactly 39 and
// the third starts page 2.
TEST(PeriodReports, ThirtyNineLinesThenTheNextDocumentStartsAPage) {
    struct {
        int second_rows;
        size_t third_on_page;
    } cases[] = {{4, 0}, {5, 1}};
    for (const auto& c : cases) {
        documents_fixture();
        const int rows[3] = {DOC_MAX_LINES, c.second_rows, 1};
        for (int n = 0; n < 3; n++) {
            ReceiveRecord r{};
            std::snprintf(r.h.rr_no, sizeof r.h.rr_no, "%06d", 10 + n);
            std::strcpy(r.h.date, "93/01/20");
            std::strcpy(r.h.vendor_code, mt::padded("V1", 12).c_str());
            for (int i = 0; i < rows[n]; i++)
                put_line_texts(r.lines[i].item_code, r.lines[i].qty, r.lines[i].price, "ITEM1",
                               "1.00", "1.00");
            ASSERT_EQ(Probe("RECEIVE.TRN").insert(&r, RR_FIXED_LEN + RR_LINE_LEN * rows[n]), 0);
        }
        headless_printer_clear();
        type_period("012093", "012093");
        period_document_report(0);
        std::vector<std::string> pages = rt::pages();
        ASSERT_EQ(pages.size(), c.third_on_page + 1) << c.second_rows;
        EXPECT_NE(pages[0].find("│ 000011 │ 01/20/93 │"), std::string::npos) << c.second_rows;
        EXPECT_NE(pages[c.third_on_page].find("│ 000012 │ 01/20/93 │"), std::string::npos)
            << c.second_rows << "\n"
            << pages[c.third_on_page];
    }
}

// F2 in a customer code of the scope: the customer pick list; the chosen
// code goes into the field.
TEST(PeriodReports, OutstandingScopePicksTheCustomer) {
    documents_fixture();
    headless_keys({KEY_DOWN, KEY_ENTER, KEY_DOWN, KEY_ENTER, 'C', KEY_F2});
    headless_then([] { EXPECT_TRUE(mt::on_screen("First Customer Inc.")) << headless_screen(); });
    headless_keys({KEY_ENTER});
    headless_then([] {
        EXPECT_EQ(headless_row(19, 12, 12), "C1          ");
        EXPECT_EQ(headless_attr(12, 19), 0x17);
    });
    headless_type("C1");
    headless_keys({KEY_ENTER});
    outstanding_order_report();
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(rt::utf8(headless_printer()), rt::utf8(rt::expected("outstanding_report.txt")));
}

struct EmptyCase {
    int which;
    const char* message;
};

TEST(PeriodReports, FromAfterToPrintsNothing) {
    documents_fixture();
    for (EmptyCase c : {EmptyCase{0, "No receiving report in this period."},
                        EmptyCase{1, "No sales/distribution in this period."}}) {
        type_period("013193", "010193");
        mt::expect_box(c.message);
        period_document_report(c.which);
        EXPECT_EQ(headless_pending(), 0);
        EXPECT_EQ(headless_printer(), "");
    }
}

}  // namespace
