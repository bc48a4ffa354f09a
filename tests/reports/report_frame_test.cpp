// The page writer and the page header.
#include "reports/report_frame.h"

#include "platform/keys.h"
#include "shell/message_box.h"
#include "shell/printer.h"
#include "tests/reports/reports_fixture.h"

namespace {

int headers_seen;
void top(int page) {
    headers_seen++;
    printer_printf("[page %d]\n", page);
}
void bottom() { printer_printf("--\n"); }

ReportFrame frame = {3, top, bottom, 0, 0, 0};

void start() {
    headless_start();
    screen_init();
    headers_seen = 0;
}

struct BreakCase {
    int lines;
    const char* want;
};

// Three counted lines a page; the last page is closed once, never an empty
// one after an exact multiple.
const BreakCase BREAKS[] = {
    {1, "[page 1]\nL1\n--\n\f"},
    {3, "[page 1]\nL1\nL2\nL3\n--\n\f"},
    {4, "[page 1]\nL1\nL2\nL3\n--\n\f[page 2]\nL4\n--\n\f"},
    {6, "[page 1]\nL1\nL2\nL3\n--\n\f[page 2]\nL4\nL5\nL6\n--\n\f"},
};

TEST(ReportFrame, BreaksThePageAndClosesTheLastOnce) {
    start();
    for (const BreakCase& c : BREAKS) {
        headless_printer_clear();
        ASSERT_EQ(report_start(&frame, "Test report"), 1);
        for (int i = 1; i <= c.lines; i++) EXPECT_EQ(report_line(&frame, "L%d\n", i), 1);
        report_end_page(&frame);
        EXPECT_EQ(headless_printer(), c.want) << c.lines;
    }
}

TEST(ReportFrame, NothingPrintedNoPage) {
    start();
    ASSERT_EQ(report_start(&frame, "Test report"), 1);
    report_end_page(&frame);
    EXPECT_EQ(headless_printer(), "");
    EXPECT_EQ(headers_seen, 0);
}

TEST(ReportFrame, UncountedTextAndBlocksOfLines) {
    start();
    ASSERT_EQ(report_start(&frame, "Test report"), 1);
    report_printf(&frame, "a");
    report_printf(&frame, "b\n");
    report_count(&frame, 1);
    report_printf(&frame, "two\nlines\n");
    report_count(&frame, 2);  // 3: the page is full
    report_line(&frame, "next\n");
    report_end_page(&frame);
    EXPECT_EQ(headless_printer(), "[page 1]\nab\ntwo\nlines\n--\n\f[page 2]\nnext\n--\n\f");
}

TEST(ReportFrame, FillEndsThePageWithBlankLines) {
    start();
    ASSERT_EQ(report_start(&frame, "Test report"), 1);
    report_fill(&frame, "..");  // nothing printed yet: one page of them
    report_line(&frame, "L1\n");
    report_fill(&frame, "..");
    report_fill(&frame, "..");  // the page is closed: nothing more
    EXPECT_EQ(headless_printer(), "[page 1]\n..\n..\n..\n--\n\f[page 2]\nL1\n..\n..\n--\n\f");
}

// ABORT in the "Printer Error" box: nothing of the report after it, not even
// the closing line, and every call says so.
TEST(ReportFrame, AbortStopsEverythingAfterIt) {
    start();
    ASSERT_EQ(report_start(&frame, "Test report"), 1);
    report_line(&frame, "L1\n");
    headless_printer_status(0x18);  // off line
    headless_then(
        [] { EXPECT_NE(headless_screen().find("Printer is off line."), std::string::npos); });
    headless_keys({'A'});
    EXPECT_EQ(report_line(&frame, "L2\n"), 0);
    headless_printer_status(0x90);
    EXPECT_EQ(report_line(&frame, "L3\n"), 0);
    EXPECT_EQ(report_fill(&frame, ".."), 0);
    report_end_page(&frame);
    EXPECT_EQ(headless_printer(), "[page 1]\nL1\n");
    EXPECT_EQ(headless_pending(), 0);
}

TEST(ReportFrame, NotReadyAtTheStartPrintsNothing) {
    start();
    headless_printer_status(0x48);
    headless_keys({KEY_ESC});
    EXPECT_EQ(report_start(&frame, "Test report"), 0);
    EXPECT_EQ(report_line(&frame, "L1\n"), 0);
    EXPECT_EQ(headless_printer(), "");
}

TEST(ReportPageHeader, FiveLinesCentredInTheWidth) {
    start();
    rt::set_company("ACME TRADING");
    report_page_header(0, 40, 7, "Price list");
    EXPECT_EQ(headless_printer(),
              "Date: 12/20/26                 Page:   7\n"
              "Time: 10:30:00\n"
              "              ACME TRADING\n"
              "               Price list\n"
              "\n");
}

// A 50-character name on an 80-column report: 15 blanks before it.
TEST(ReportPageHeader, FiftyCharacterNameOnEightyColumns) {
    start();
    std::string name(50, 'N');
    rt::set_company(name.c_str());
    report_page_header(0, 80, 1, "T");
    std::string out = headless_printer();
    EXPECT_NE(out.find("\n" + std::string(15, ' ') + name + "\n"), std::string::npos) << out;
    EXPECT_EQ(out.substr(0, out.find('\n')).size(), 80u);
}

}  // namespace

namespace {

// The count of a long run in the processing box, redrawn at most every two
// timer ticks (the headless clock ticks once per reading).
TEST(ProcessingBox, ShowsHowManyRecordsAreDone) {
    start();
    wait_box_open();
    wait_box_progress(1, 0);  // one tick after opening: not yet
    EXPECT_EQ(headless_row(14, 19, 42), std::string(42, ' '));
    wait_box_progress(2, 0);
    EXPECT_NE(headless_row(14, 19, 42).find("2 records"), std::string::npos);
    wait_box_progress(3, 0);
    wait_box_progress(40, 100);
    EXPECT_NE(headless_row(14, 19, 42).find("40 of 100 records"), std::string::npos);
    EXPECT_EQ(headless_attr(30, 14), 0x57);
    wait_box_close();
}

}  // namespace
