// vanaux pdf on a print job made elsewhere: the printer's line spacing
// (ESC 3), master select (ESC !) and absolute position (ESC $) stand on the
// PDF's page where the printer puts them, as pdftotext reads them back.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/fixture.h"

using namespace std::string_literals;

namespace {

std::string run(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int st = pclose(p);
    if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

// A word's box on the page as pdftotext -bbox gives it: "xMin" or "yMin" in points.
double word_at(const std::string& boxes, const std::string& word, const char* side) {
    size_t at = boxes.find(">" + word + "<");
    if (at == std::string::npos) return -1.0;
    size_t start = boxes.rfind("<word", at);
    size_t v = boxes.find(std::string(side) + "=\"", start);
    return std::stod(boxes.substr(v + std::string(side).size() + 2));
}

}  // namespace

TEST(VanauxPdf, SpacingMasterSelectAndAbsolutePositionStandWhereThePrinterPutsThem) {
    std::string dir = make_temp_dir("vanaux_pdf");
    std::string job =
        "\033@NAME\033$\xB4\x00PRICE\n"  // PRICE at 3 inches: column 30 at 10 cpi
        "\0333\x90"                      // lines of 2/3 inch from here
        "FIRST\n"
        "SECOND\n"
        "\033!\x20WIDE ONE\033!\x00\n"  // double width, then all modes off again
        "\033!\x01TWELVE CPI\n\f"s;
    std::ofstream(dir + "/JOB.PRN", std::ios::binary) << job;
    int status = -1;
    std::string out = run(
        "cd " + dir + " && VANTOR_PAPER=letter " VANTOR_BIN_DIR "/vanaux pdf JOB.PRN -o job.pdf",
        &status);
    ASSERT_EQ(status, 0) << out;
    std::string boxes = run("pdftotext -bbox " + dir + "/job.pdf -");
    std::filesystem::remove_all(dir);

    // Letter paper, upright at the job's own pitch: points on the page are the printer's.
    double name = word_at(boxes, "NAME", "xMin"), price = word_at(boxes, "PRICE", "xMin");
    ASSERT_GE(name, 0) << boxes;
    EXPECT_NEAR(price - name, 72.0 * 180 / 60, 0.5);
    double first = word_at(boxes, "FIRST", "yMin"), second = word_at(boxes, "SECOND", "yMin");
    double wide = word_at(boxes, "WIDE", "yMin");
    EXPECT_NEAR(first - word_at(boxes, "NAME", "yMin"), 12.0, 0.5);  // the feed before ESC 3
    EXPECT_NEAR(second - first, 48.0, 0.5);
    EXPECT_NEAR(wide - second, 48.0, 0.5);
    // "WIDE " five cells of 14.4 points; "TWELVE " seven of 6.
    EXPECT_NEAR(word_at(boxes, "ONE", "xMin") - word_at(boxes, "WIDE", "xMin"), 5 * 14.4, 0.5);
    EXPECT_NEAR(word_at(boxes, "CPI", "xMin") - word_at(boxes, "TWELVE", "xMin"), 7 * 6.0, 0.5);
}
