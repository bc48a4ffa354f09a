// A printed purchase order as a PDF (VANTOR_PRINTER=pdf:DIR renders the same
// bytes): one page, the title double width, the table at 15 characters an
// inch, and the words where the printer puts them.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "docs_fixture.h"
#include "documents/purchase.h"
#include "platform/escp.h"
#include "reports/document_print.h"

using namespace dt;

namespace {

std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// The left edge, in points, of the first word box holding text.
double word_x(const std::string& boxes, const std::string& text) {
    size_t at = boxes.find(">" + text + "<");
    if (at == std::string::npos) return -1;
    return std::stod(boxes.substr(boxes.rfind("xMin=\"", at) + 6));
}

}  // namespace

TEST(DocumentPrintPdf, APurchaseOrderPageAsPrinted) {
    start_company();
    po_print_hook = po_print;
    std::strcpy(company.address1, "1 Main Street");
    std::strcpy(company.address2, "Springfield");
    std::strcpy(company.telephone, "Tel. 555-0100");
    put_po(make_po("000001", {{"ITEM1", "3.00", "10.00", "10%", ""}}), 1);
    headless_keys({KEY_ALT_P, 'E'});
    purchase_order();
    const std::string& job = headless_printer();
    ASSERT_FALSE(job.empty());

    std::string pdf = std::filesystem::current_path().string() + "/po.pdf", error;
    const EscpPaper letter = {"letter", 612, 792};
    ASSERT_EQ(escp_write_pdf(reinterpret_cast<const uint8_t*>(job.data()), job.size(), pdf.c_str(),
                             {letter, "PO-000001", "Vantor"}, &error),
              1)
        << error;
    // Ten inches of table at 15 cpi: across a Letter sheet, at the printer's pitch.
    EscpSheet sheet =
        escp_sheet(escp_layout(reinterpret_cast<const uint8_t*>(job.data()), job.size()), letter);
    EXPECT_TRUE(sheet.landscape);
    EXPECT_EQ(sheet.scale, 1.0);
    EXPECT_NE(run("pdfinfo " + pdf).find("792 x 612 pts (letter)"), std::string::npos);
    EXPECT_NE(run("qpdf --check " + pdf + " 2>&1").find("No syntax or stream encoding errors"),
              std::string::npos);
    EXPECT_EQ(std::stoi(run("qpdf --show-npages " + pdf)), 1);
    std::string text = run("pdftotext -layout " + pdf + " -");
    for (const char* s : {"PURCHASE ORDER", "P/O No.: 000001", "ISSUED BY", "PURCHASER",
                          "(TWENTY-EIGHT DOLLARS AND EIGHTY-NINE CENTS)", "┌", "┘"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;

    std::string boxes = run("pdftotext -bbox " + pdf + " -");
    // "Springfield" then 34 blanks at 10 cpi; SO makes the next 13 blanks and
    // the title double width (14.4 points a character).
    EXPECT_NEAR(word_x(boxes, "PURCHASE"), 18 + 45 * 7.2 + 13 * 14.4, 0.5);
    EXPECT_NEAR(word_x(boxes, "ORDER"), 18 + 45 * 7.2 + 22 * 14.4, 0.5);
    // The table at 15 cpi: "│ ITEM1": the code in its second cell.
    EXPECT_NEAR(word_x(boxes, "ITEM1"), 18 + 2 * 4.8, 0.5);
    // The signature boxes after ESC P, at 10 cpi again: "│      ISSUED BY".
    EXPECT_NEAR(word_x(boxes, "ISSUED"), 18 + 7 * 7.2, 0.5);
}
