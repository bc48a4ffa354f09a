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
#include <map>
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

const EscpPaper LETTER = {"letter", 612, 792};
const EscpPaper A4 = {"a4", 595.2756, 841.8898};

std::string write_pdf(const TempDir& dir, const std::string& job, const EscpPaper& paper = LETTER,
                      const std::string& title = "") {
    std::string path = dir.path + "/job.pdf";
    std::string error;
    EXPECT_EQ(escp_write_pdf(reinterpret_cast<const uint8_t*>(job.data()), job.size(), path.c_str(),
                             {paper, title, "Vantor test"}, &error),
              1)
        << error;
    return path;
}

// pdfinfo's "Field: value" lines as a map.
std::map<std::string, std::string> pdf_info(const std::string& pdf) {
    std::map<std::string, std::string> info;
    std::istringstream in(run("pdfinfo " + pdf));
    std::string line;
    while (std::getline(in, line)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        size_t value = line.find_first_not_of(' ', colon + 1);
        info[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
    }
    return info;
}

// Every page's size as pdfinfo reads it, "612 x 792".
std::vector<std::string> page_sizes(const std::string& pdf) {
    std::vector<std::string> sizes;
    std::istringstream in(run("pdfinfo -f 1 -l 999 " + pdf));
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 5, "Page ") != 0 || line.find(" size:") == std::string::npos) continue;
        std::string size = line.substr(line.find(':') + 1);
        size = size.substr(size.find_first_not_of(' '));
        sizes.push_back(size.substr(0, size.find(" pts")));
    }
    return sizes;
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

// Jobs from elsewhere use the printer's own spacing, master select and
// absolute position: each command as the printer lays it out.
TEST(EscpLayout, LineSpacingMasterSelectAndAbsolutePosition) {
    // ESC 3 n: the line feeds after it advance n/216 inch; the one before it does not.
    std::vector<EscpPage> pages = layout(
        "a\n\0333\x36"
        "b\nc\n\0333\x90"
        "d\ne\n");
    ASSERT_EQ(pages.size(), 1u);
    const auto& r = pages[0].runs;
    ASSERT_EQ(r.size(), 5u);
    EXPECT_DOUBLE_EQ(r[1].y - r[0].y, 12.0);             // the default 1/6 inch
    EXPECT_DOUBLE_EQ(r[2].y - r[1].y, 72.0 * 54 / 216);  // 1/4 inch
    EXPECT_DOUBLE_EQ(r[3].y - r[2].y, 72.0 * 54 / 216);
    EXPECT_DOUBLE_EQ(r[4].y - r[3].y, 72.0 * 144 / 216);  // 2/3 inch

    // ESC ! n: each bit its mode, all of them set anew by every ESC !.
    struct {
        const char* name;
        int n;
        double advance;
        bool bold, underline;
    } modes[] = {
        {"none", 0, 7.2, false, false},
        {"12 cpi", 1, 6.0, false, false},
        {"condensed", 4, 72.0 / 17.14, false, false},
        {"emphasized", 8, 7.2, true, false},
        {"double-strike", 16, 7.2, true, false},
        {"double width", 32, 14.4, false, false},
        {"underline", 128, 7.2, false, true},
        {"12 cpi double width", 33, 12.0, false, false},
    };
    for (const auto& m : modes) {
        // Everything on first, so that ESC ! shows it turns off what it does not set.
        std::string job =
            "\033!\xBD"
            "x\033!"s +
            char(m.n) + "y\n";
        pages = layout(job);
        ASSERT_EQ(pages.size(), 1u) << m.name;
        ASSERT_EQ(pages[0].runs.size(), 2u) << m.name;
        const EscpRun& run = pages[0].runs[1];
        EXPECT_NEAR(run.advance, m.advance, 1e-9) << m.name;
        EXPECT_EQ(run.bold, m.bold) << m.name;
        EXPECT_EQ(run.underline, m.underline) << m.name;
        EXPECT_EQ(run.text, U"y") << m.name;
    }

    // ESC $ nL nH: the next character at (nL + 256 nH)/60 inch from the left
    // margin, after text or before it, at any pitch.
    pages = layout(
        "NAME\033$\xB4\x00PRICE\n\033g\033$\x2C\x01Z\033$\x0C\x00"
        "A\n"s);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].runs.size(), 4u);
    const auto& p = pages[0].runs;
    EXPECT_DOUBLE_EQ(p[0].x, ESCP_MARGIN);
    EXPECT_DOUBLE_EQ(p[1].x, ESCP_MARGIN + 72.0 * 180 / 60);  // column 30 at 10 cpi
    EXPECT_EQ(p[1].text, U"PRICE");
    EXPECT_DOUBLE_EQ(p[2].x, ESCP_MARGIN + 72.0 * 300 / 60);  // nH counts 256
    EXPECT_DOUBLE_EQ(p[3].x, ESCP_MARGIN + 72.0 * 12 / 60);   // back to the left
    EXPECT_EQ(p[3].text, U"A");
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
                             "/nonexistent-dir/x.pdf", {LETTER, "", ""}, &error),
              0);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(escp_write_pdf(nullptr, 0, "/tmp/never.pdf", {LETTER, "", ""}, &error), 0);
}

}  // namespace

TEST(EscpPdf, JobsAreNamedAfterTheirTitleAndNeverOverwriteAFile) {
    TempDir dir;
    std::string job = "\033PHello\n\f", path, error;
    std::string target = dir.path + "/prints/sub";  // made when missing
    auto print = [&](const std::string& title) {
        path.clear();
        EXPECT_EQ(escp_pdf_job(target.c_str(), title, reinterpret_cast<const uint8_t*>(job.data()),
                               job.size(), &path, &error),
                  1)
            << error;
        return path.substr(path.rfind('/') + 1);
    };
    EXPECT_EQ(print("PO-000014"), "PO-000014.pdf");
    EXPECT_EQ(path.substr(0, target.size() + 1), target + "/");
    EXPECT_EQ(print("PO-000014"), "PO-000014-2.pdf");  // the first is kept
    EXPECT_EQ(print("PO-000014"), "PO-000014-3.pdf");
    EXPECT_EQ(print("Inventory valuation 20261221-1442"), "Inventory-valuation-20261221-1442.pdf");
    EXPECT_EQ(page_text(target + "/PO-000014-2.pdf", 1), "Hello\n");
    std::map<std::string, std::string> info = pdf_info(target + "/PO-000014.pdf");
    EXPECT_EQ(info["Title"], "PO-000014");
    EXPECT_EQ(info["Creator"], "Vantor " VANTOR_VERSION);
    info = pdf_info(target + "/Inventory-valuation-20261221-1442.pdf");
    EXPECT_EQ(info["Title"], "Inventory valuation 20261221-1442");
    // "~/" is the home directory.
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", dir.path.c_str(), 1);
    EXPECT_EQ(escp_pdf_job("~/x", "DO-000011", reinterpret_cast<const uint8_t*>(job.data()),
                           job.size(), &path, &error),
              1);
    EXPECT_EQ(path, dir.path + "/x/DO-000011.pdf");
    setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(escp_pdf_job("/proc/no-such-dir", "x", reinterpret_cast<const uint8_t*>(job.data()),
                           job.size(), &path, &error),
              0);
    EXPECT_FALSE(error.empty());
}

TEST(EscpPdf, AFileNameKeepsWhatIsSafeOfTheTitle) {
    const struct {
        const char* title;
        const char* stem;
    } cases[] = {
        {"PO-000014", "PO-000014"},
        {"Sales/Distribution Report 20261221-0907", "Sales-Distribution-Report-20261221-0907"},
        {"Stock ledger ../../etc/passwd", "Stock-ledger-..-..-etc-passwd"},
        {"../x", "-x"},
        {"  a  b  ", "a-b"},
        {"", "print-job"},
        {"///", "print-job"},
        {"..", "print-job"},
        {".hidden", "hidden"},
    };
    for (const auto& c : cases) EXPECT_EQ(escp_file_stem(c.title), c.stem) << c.title;
    EXPECT_EQ(escp_file_stem(std::string(300, 'x')).size(), 100u);
}

TEST(EscpPaper, TheSizeComesFromVantorPaperElseTheLocale) {
    const struct {
        const char* paper;  // VANTOR_PAPER, null for unset
        const char* lang;   // LANG (LC_ALL and LC_PAPER unset)
        int ok;
        const char* name;
    } cases[] = {
        {nullptr, "en_US.UTF-8", 1, "letter"},
        {nullptr, "fr_CA.UTF-8", 1, "letter"},
        {nullptr, "es_MX", 1, "letter"},
        {nullptr, "en_GB.UTF-8", 1, "a4"},
        {nullptr, "de_DE.UTF-8@euro", 1, "a4"},
        {nullptr, "C.UTF-8", 1, "a4"},
        {nullptr, "", 1, "a4"},
        {"", "en_US.UTF-8", 1, "letter"},
        {"A4", "en_US.UTF-8", 1, "a4"},
        {"Letter", "de_DE.UTF-8", 1, "letter"},
        {"legal", "en_US.UTF-8", 0, "letter"},
        {"a5", "de_DE", 0, "a4"},
    };
    unsetenv("LC_ALL");
    unsetenv("LC_PAPER");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.paper ? c.paper : "(unset)") + " " + c.lang);
        if (c.paper)
            setenv("VANTOR_PAPER", c.paper, 1);
        else
            unsetenv("VANTOR_PAPER");
        setenv("LANG", c.lang, 1);
        EscpPaper paper{};
        std::string error;
        EXPECT_EQ(escp_paper(&paper, &error), c.ok);
        EXPECT_STREQ(paper.name, c.name);
        EXPECT_EQ(error.empty(), c.ok == 1) << error;
        if (!c.ok) {
            EXPECT_NE(error.find("letter or a4"), std::string::npos) << error;
        }
    }
    // LC_ALL, then LC_PAPER, come before LANG.
    unsetenv("VANTOR_PAPER");
    setenv("LC_PAPER", "en_US.UTF-8", 1);
    EscpPaper paper{};
    escp_paper(&paper, nullptr);
    EXPECT_STREQ(paper.name, "letter");
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    escp_paper(&paper, nullptr);
    EXPECT_STREQ(paper.name, "a4");
    unsetenv("LC_ALL");
    unsetenv("LC_PAPER");
}

// A font configuration that knows only DejaVu Sans, a proportional font.
struct ProportionalFontsOnly {
    TempDir dir;
    ProportionalFontsOnly() {
        std::filesystem::create_directories(dir.path + "/fonts");
        std::filesystem::create_symlink("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                        dir.path + "/fonts/DejaVuSans.ttf");
        std::ofstream(dir.path + "/fonts.conf")
            << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
               "<fontconfig><dir>"
            << dir.path << "/fonts</dir><cachedir>" << dir.path
            << "/cache</cachedir></fontconfig>\n";
        setenv("FONTCONFIG_FILE", (dir.path + "/fonts.conf").c_str(), 1);
    }
    ~ProportionalFontsOnly() { unsetenv("FONTCONFIG_FILE"); }
};

TEST(EscpPdf, WithoutAMonospacedFontNothingIsWrittenUntilOneIsThere) {
    TempDir out;
    std::string job = "\033PHello\n\f", path, error;
    {
        ProportionalFontsOnly fonts;
        EXPECT_EQ(escp_font_check(&error), 0);
        EXPECT_EQ(error, "no monospaced font installed (fonts-dejavu-core)");
        error.clear();
        EXPECT_EQ(
            escp_pdf_job(out.path.c_str(), "PO-000001",
                         reinterpret_cast<const uint8_t*>(job.data()), job.size(), &path, &error),
            0);
        EXPECT_NE(error.find("no monospaced font"), std::string::npos) << error;
        EXPECT_TRUE(std::filesystem::is_empty(out.path)) << "no file, not even an empty one";
    }
    // The fonts are looked for again: with the system's, the job is written.
    ASSERT_EQ(escp_pdf_job(out.path.c_str(), "PO-000001",
                           reinterpret_cast<const uint8_t*>(job.data()), job.size(), &path, &error),
              1)
        << error;
    EXPECT_EQ(page_text(path, 1), "Hello\n");
    EXPECT_NE(run("pdffonts " + path).find("DejaVuSansMono"), std::string::npos);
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

// ...and as the PDF places them (pdftotext's word boxes), on a sheet whose
// print is scaled by `scale` (10 cpi and 6 lines an inch at 1).
std::vector<std::string> columns_of(const std::string& pdf, int page, double scale = 1) {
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
        out.push_back(std::to_string(y) + " " +
                      std::to_string(int(std::lround((x - 18) / (7.2 * scale)))) + " " + word);
        at = open;
    }
    for (std::string& w : out) {
        size_t blank = w.find(' ');
        int row = int(std::lround((std::stod(w.substr(0, blank)) - top) / (12 * scale)));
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
        EscpSheet sheet = escp_sheet(layout(job), LETTER);
        std::vector<std::string> expected = printed_pages(job);
        ASSERT_EQ(expected.size(), size_t(std::count(job.begin(), job.end(), '\f')));
        EXPECT_EQ(std::stoi(run("qpdf --show-npages " + pdf)), int(expected.size()));
        for (size_t p = 0; p < expected.size(); ++p) {
            // The words in their order (pdftotext's layout guesses the width of
            // long runs of blanks), then every word in its printed column.
            EXPECT_EQ(squeezed(page_text(pdf, int(p + 1))), squeezed(expected[p]));
            EXPECT_EQ(columns_of(pdf, int(p + 1), sheet.scale), printed_columns(expected[p]));
        }
    }
}

// A job of `lines` lines of `columns` characters (the last three of each
// line its number, so that every line reads back as its own), at a pitch.
std::string block(const char* pitch, int columns, int lines) {
    std::string job = pitch;
    for (int i = 0; i < lines; ++i) {
        char number[16];
        snprintf(number, sizeof number, "%03d", i);
        job += std::string(size_t(columns - 3), i % 2 ? '-' : '=') + number + "\n";
    }
    return job + "\f";
}

TEST(EscpPaper, PagesStandOnRealPaperUprightAcrossOrShrunkButNeverCut) {
    TempDir dir;
    const struct {
        const char* what;
        std::string job;
        const EscpPaper& paper;
        const char* size;  // every page, as pdfinfo reads it
        bool shrunk;
    } cases[] = {
        {"80 columns at 10 cpi on letter: upright", block("\033P", 80, 60), LETTER, "612 x 792",
         false},
        {"77 columns on A4: upright", block("\033P", 77, 60), A4, "595.276 x 841.89", false},
        // 8 inches do not fit A4's 7.77 inside its margins; across, 60 lines
        // would shrink more than upright does.
        {"80 columns, 60 lines on A4", block("\033P", 80, 60), A4, "595.276 x 841.89", true},
        {"80 columns, 40 lines on A4: across", block("\033P", 80, 40), A4, "841.89 x 595.276",
         false},
        {"150 columns at 15 cpi (10 inches): across", block("\033g", 150, 40), LETTER, "792 x 612",
         false},
        {"265 columns at 10 cpi: across, shrunk", block("\033P", 265, 45), LETTER, "792 x 612",
         true},
        {"265 columns at 10 cpi on A4", block("\033P", 265, 45), A4, "841.89 x 595.276", true},
        {"trailing blanks need no paper",
         "\033Px" + std::string(200, ' ') + "y" + std::string(300, ' ') + "\n\f", LETTER,
         "792 x 612", true},
        {"blanks only after the text", "\033Pabc" + std::string(300, ' ') + "\n\f", LETTER,
         "612 x 792", false},
        {"a narrow page and a wide one: one placement",
         block("\033P", 40, 10) + block("\033g", 150, 10), LETTER, "792 x 612", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string pdf = write_pdf(dir, c.job, c.paper);
        std::vector<std::string> expected = printed_pages(c.job);
        std::vector<std::string> sizes = page_sizes(pdf);
        ASSERT_EQ(sizes.size(), expected.size()) << "one sheet per printed page";
        for (const std::string& size : sizes) EXPECT_EQ(size, c.size);
        EscpSheet sheet = escp_sheet(layout(c.job), c.paper);
        EXPECT_EQ(sheet.scale < 1, c.shrunk) << sheet.scale;
        for (size_t p = 0; p < expected.size(); ++p) {
            // Every character is there, in its line and column.
            EXPECT_EQ(squeezed(page_text(pdf, int(p + 1))), squeezed(expected[p]));
            if (c.job.find("\033g") == std::string::npos) {
                EXPECT_EQ(columns_of(pdf, int(p + 1), sheet.scale), printed_columns(expected[p]));
            }
            // ...and on the sheet, inside its margins.
            std::string boxes = run("pdftotext -bbox -f " + std::to_string(p + 1) + " -l " +
                                    std::to_string(p + 1) + " " + pdf + " -");
            for (size_t at = 0; (at = boxes.find("xMax=\"", at)) != std::string::npos; ++at)
                EXPECT_LE(std::stod(boxes.substr(at + 6)), sheet.width - 18 + 0.5);
            for (size_t at = 0; (at = boxes.find("yMax=\"", at)) != std::string::npos; ++at)
                EXPECT_LE(std::stod(boxes.substr(at + 6)), sheet.height - 18 + 0.5);
        }
    }
}
