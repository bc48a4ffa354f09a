// Print jobs as the printer lays them out, and as PDF files read back with
// qpdf and pdftotext.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/cp437.h"
#include "platform/escp.h"
#include "tests/support/fixture.h"
#include "tests/support/screen_picture.h"

using namespace std::string_literals;

namespace {

struct TempDir {
    std::string path = make_temp_dir("pdf");
};

std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

std::vector<EscpPage> layout(const std::string& job) {
    return escp_layout(reinterpret_cast<const uint8_t*>(job.data()), job.size());
}

std::string write_pdf(const TempDir& dir, const std::string& job) {
    std::string path = dir.path + "/job.pdf";
    std::string error;
    EXPECT_EQ(escp_write_pdf(reinterpret_cast<const uint8_t*>(job.data()), job.size(), path.c_str(),
                             &error),
              1)
        << error;
    return path;
}

// The text a person reads on the page: what pdftotext finds, lines without
// trailing blanks, no empty lines at the ends.
std::string page_text(const std::string& pdf, int page) {
    std::string text = run("pdftotext -layout -nopgbrk -f " + std::to_string(page) + " -l " +
                           std::to_string(page) + " " + pdf + " -");
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line)) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
    }
    while (!out.empty() && out[0] == '\n') out.erase(0, 1);
    while (out.size() > 1 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n')
        out.pop_back();
    return out;
}

TEST(EscpLayout, FormFeedsMakePagesAndNoneIsLeftEmptyAtTheEnd) {
    EXPECT_EQ(layout("").size(), 0u);
    EXPECT_EQ(layout("one\f").size(), 1u);
    EXPECT_EQ(layout("one\ftwo\f").size(), 2u);
    EXPECT_EQ(layout("one\ftwo").size(), 2u);
    EXPECT_EQ(layout("\f").size(), 1u);  // a form feed at the top of form ejects a blank sheet
    // 66 lines fill a page; the form feed after them does not eject another.
    EXPECT_EQ(layout(std::string(66, '\n') + "\f").size(), 1u);
    EXPECT_EQ(layout(std::string(67, 'x') + std::string(67, '\n') + "\f").size(), 2u);
}

TEST(EscpLayout, PitchAndWidthModesSetTheCharacterCell) {
    // 10 cpi, 15 cpi, condensed, SO double width to the end of the line only.
    std::vector<EscpPage> pages = layout(
        "\033Pab\n\033gcd\n\033P\x0f"
        "ef\x12\n\x0egh\ni\n");
    ASSERT_EQ(pages.size(), 1u);
    const auto& r = pages[0].runs;
    ASSERT_EQ(r.size(), 5u);
    EXPECT_DOUBLE_EQ(r[0].advance, 7.2);
    EXPECT_DOUBLE_EQ(r[1].advance, 4.8);
    EXPECT_NEAR(r[2].advance, 72.0 / 17.14, 1e-9);
    EXPECT_DOUBLE_EQ(r[3].advance, 14.4);
    EXPECT_DOUBLE_EQ(r[4].advance, 7.2);
    EXPECT_DOUBLE_EQ(r[1].y - r[0].y, 12.0);  // six lines an inch
    // Bold by emphasized and double strike; double height doubles the cell.
    pages = layout("\033Ga\033Hb\033w1c\033w0");
    ASSERT_EQ(pages[0].runs.size(), 3u);
    EXPECT_TRUE(pages[0].runs[0].bold);
    EXPECT_FALSE(pages[0].runs[1].bold);
    EXPECT_DOUBLE_EQ(pages[0].runs[2].height, 2 * pages[0].runs[1].height);
    // A line wider than letter paper widens the page rather than being cut.
    pages = layout(std::string(200, 'x'));
    EXPECT_GT(pages[0].width, 200 * 7.2);
}

TEST(EscpPdf, PagesAndTextReadBackAsPrinted) {
    TempDir dir;
    std::string job =
        "\033P\n\n\n\xda\xc4\xc4\xc4\xc2\xc4\xc4\xbf\n"  // ┌───┬──┐
        "\xb3 A \xb3 B\xb3\n"
        "\xc0\xc4\xc4\xc4\xc1\xc4\xc4\xd9\n\f"
        "\033gSecond page\n"
        "\033\x2a\x00\x03\x00\x01\x02\x03"
        "after graphics\n\f"s;
    std::string pdf = write_pdf(dir, job);
    EXPECT_NE(run("qpdf --check " + pdf + " 2>&1").find("No syntax or stream encoding errors"),
              std::string::npos);
    EXPECT_NE(run("qpdf --show-npages " + pdf).find("2"), std::string::npos);
    EXPECT_EQ(page_text(pdf, 1), "┌───┬──┐\n│ A │ B│\n└───┴──┘\n");
    EXPECT_EQ(page_text(pdf, 2), "Second page\nafter graphics\n");
}

TEST(EscpPdf, CondensedAndWideTextStandsWhereThePrinterPutsIt) {
    TempDir dir;
    std::string pdf = write_pdf(dir,
                                "\033PAAAA BBBB\n\x0f"
                                "CCCC DDDD\x12\n\x0e"
                                "EE FF\x14\n\f");
    // pdftotext's word boxes: x of each word in points.
    std::string boxes = run("pdftotext -bbox " + pdf + " -");
    auto word_x = [&](const std::string& word) {
        size_t at = boxes.find(">" + word + "<");
        if (at == std::string::npos) return -1.0;
        size_t x = boxes.rfind("xMin=\"", at);
        return std::stod(boxes.substr(x + 6));
    };
    double a = word_x("AAAA"), b = word_x("BBBB"), c = word_x("CCCC"), d = word_x("DDDD");
    double e = word_x("EE"), f = word_x("FF");
    EXPECT_NEAR(b - a, 5 * 7.2, 0.5);
    EXPECT_NEAR(d - c, 5 * 72.0 / 17.14, 0.5);
    EXPECT_NEAR(f - e, 3 * 14.4, 0.5);
}

TEST(EscpPdf, AnUnwritablePathIsAnError) {
    std::string job = "x\f", error;
    EXPECT_EQ(escp_write_pdf(reinterpret_cast<const uint8_t*>(job.data()), job.size(),
                             "/nonexistent-dir/x.pdf", &error),
              0);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(escp_write_pdf(nullptr, 0, "/tmp/never.pdf", &error), 0);
}

}  // namespace

TEST(EscpPdf, JobsLandAsNewFilesInTheDirectory) {
    TempDir dir;
    std::string job = "\033PHello\n\f", path1, path2, error;
    std::string target = dir.path + "/prints/sub";  // made when missing
    ASSERT_EQ(escp_pdf_job(target.c_str(), reinterpret_cast<const uint8_t*>(job.data()), job.size(),
                           &path1, &error),
              1)
        << error;
    ASSERT_EQ(escp_pdf_job(target.c_str(), reinterpret_cast<const uint8_t*>(job.data()), job.size(),
                           &path2, &error),
              1);
    EXPECT_NE(path1, path2);
    EXPECT_EQ(path1.substr(0, target.size() + 1), target + "/");
    EXPECT_EQ(path1.size(), target.size() + 1 + std::string("20261221-031500-001.pdf").size());
    EXPECT_EQ(page_text(path2, 1), "Hello\n");
    // "~/" is the home directory.
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", dir.path.c_str(), 1);
    EXPECT_EQ(escp_pdf_job("~/x", reinterpret_cast<const uint8_t*>(job.data()), job.size(), &path1,
                           &error),
              1);
    EXPECT_EQ(path1.substr(0, dir.path.size() + 3), dir.path + "/x/");
    setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(escp_pdf_job("/proc/no-such-dir", reinterpret_cast<const uint8_t*>(job.data()),
                           job.size(), &path1, &error),
              0);
    EXPECT_FALSE(error.empty());
}

// The printed text of a job as a reader sees it, page by page: control
// sequences gone, cp437 as UTF-8, lines without trailing blanks, no blank
// lines at a page's ends (pdftotext does not show those).
std::vector<std::string> printed_pages(const std::string& job) {
    std::vector<std::string> pages(1);
    for (size_t i = 0; i < job.size(); ++i) {
        unsigned char c = job[i];
        if (c == 0x1B) {
            ++i;  // ESC and its letter; the few with a parameter take one more
            if (i < job.size() && std::strchr("wW-!3A", job[i])) ++i;
        } else if (c == '\f') {
            pages.emplace_back();
        } else if (c == '\n' || c >= 0x20) {
            pages.back() += c == '\n' ? std::string("\n") : cp437_to_utf8(c);
        }
    }
    if (pages.back().empty()) pages.pop_back();
    for (std::string& p : pages) {
        std::istringstream in(p);
        std::string line, out;
        while (std::getline(in, line)) {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out += line + "\n";
        }
        while (!out.empty() && out[0] == '\n') out.erase(0, 1);
        while (out.size() > 1 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n')
            out.pop_back();
        p = out;
    }
    return pages;
}

// Runs of blanks as one.
std::string squeezed(const std::string& text) {
    std::string out;
    for (char c : text)
        if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
    return out;
}

// "line column word" for every word of a page of 10-cpi text, lines counted
// from the first that holds a word: as printed...
std::vector<std::string> printed_columns(const std::string& page) {
    std::vector<std::string> out;
    std::istringstream in(page);
    std::string line;
    for (int row = 0; std::getline(in, line); ++row) {
        int col = 0;
        for (size_t i = 0; i < line.size();) {
            size_t n = (static_cast<unsigned char>(line[i]) & 0xE0) == 0xC0   ? 2
                       : (static_cast<unsigned char>(line[i]) & 0xF0) == 0xE0 ? 3
                                                                              : 1;
            if (line[i] != ' ' && (i == 0 || line[i - 1] == ' '))
                out.push_back(std::to_string(row) + " " + std::to_string(col) + " " +
                              line.substr(i, line.find(' ', i) - i));
            i += n;
            ++col;
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// ...and as the PDF places them (pdftotext's word boxes).
std::vector<std::string> columns_of(const std::string& pdf, int page) {
    std::string boxes = run("pdftotext -bbox -f " + std::to_string(page) + " -l " +
                            std::to_string(page) + " " + pdf + " -");
    std::vector<std::string> out;
    double top = -1;
    for (size_t at = 0; (at = boxes.find("<word xMin=\"", at)) != std::string::npos;) {
        double x = std::stod(boxes.substr(at + 12));
        double y = std::stod(boxes.substr(boxes.find("yMin=\"", at) + 6));
        if (top < 0 || y < top) top = y;
        size_t open = boxes.find('>', at) + 1;
        std::string word = boxes.substr(open, boxes.find('<', open) - open);
        out.push_back(std::to_string(y) + " " + std::to_string(int(std::lround((x - 18) / 7.2))) +
                      " " + word);
        at = open;
    }
    for (std::string& w : out) {
        size_t blank = w.find(' ');
        int row = int(std::lround((std::stod(w.substr(0, blank)) - top) / 12));
        w = std::to_string(row) + w.substr(blank);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(EscpPdf, ReportsReadBackAsPrinted) {
    TempDir dir;
    for (const char* name : {"inventory_listing.txt", "physical_inventory.txt", "price_list.txt",
                             "valuation_by_group.txt", "yearly_summary.txt"}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(VANTOR_SOURCE_DIR) + "/tests/reports/expected/" + name,
                         std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string job = cp437(s.str());  // the expected printouts are kept as UTF-8
        ASSERT_FALSE(job.empty());
        // Two copies make a two-page job.
        job += job;
        std::string pdf = write_pdf(dir, job);
        EXPECT_NE(run("qpdf --check " + pdf + " 2>&1").find("No syntax or stream encoding errors"),
                  std::string::npos);
        std::vector<std::string> expected = printed_pages(job);
        ASSERT_EQ(expected.size(), size_t(std::count(job.begin(), job.end(), '\f')));
        EXPECT_EQ(std::stoi(run("qpdf --show-npages " + pdf)), int(expected.size()));
        for (size_t p = 0; p < expected.size(); ++p) {
            // The words in their order (pdftotext's layout guesses the width of
            // long runs of blanks), then every word in its printed column.
            EXPECT_EQ(squeezed(page_text(pdf, int(p + 1))), squeezed(expected[p]));
            EXPECT_EQ(columns_of(pdf, int(p + 1)), printed_columns(expected[p]));
        }
    }
}
