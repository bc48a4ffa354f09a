// The PDF file written directly against cairo's drawing of the same job,
// the layout of a job given in parts against the whole job, and the PDF
// made while a job prints against the one made of the finished job.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/escp.h"
#include "platform/escp_pdf_internal.h"
#include "tests/support/fixture.h"

using namespace std::string_literals;

namespace {

const EscpPaper LETTER = {"letter", 612, 792};
const EscpPaper A4 = {"a4", 595.2756, 841.8898};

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

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// A word as pdftotext -bbox finds it on a page.
struct Word {
    int page;
    std::string text;
    double x0, y0, x1, y1;
};

std::vector<Word> words(const std::string& pdf) {
    std::vector<Word> out;
    std::string boxes = run("pdftotext -bbox " + pdf + " -");
    std::regex page_re("<page "), word_re(
                                      "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" "
                                      "xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>");
    std::istringstream in(boxes);
    std::string line;
    int page = 0;
    std::smatch m;
    while (std::getline(in, line)) {
        if (line.find("<page ") != std::string::npos) ++page;
        if (std::regex_search(line, m, word_re))
            out.push_back(
                {page, m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
    }
    // In reading order whatever order they were drawn in.
    std::sort(out.begin(), out.end(), [](const Word& a, const Word& b) {
        if (a.page != b.page) return a.page < b.page;
        if (std::fabs(a.y0 - b.y0) > 0.5) return a.y0 < b.y0;
        return a.x0 < b.x0;
    });
    return out;
}

std::vector<std::string> page_sizes(const std::string& pdf) {
    std::vector<std::string> sizes;
    std::istringstream in(run("pdfinfo -f 1 -l 9999 " + pdf));
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 5, "Page ") == 0 && line.find(" size:") != std::string::npos)
            sizes.push_back(line.substr(line.find(':') + 1));
    return sizes;
}

// Every kind of thing a job does: pitches, condensed, double width and
// height (on the first line, so it rises above it), bold, underline, the
// master select, line spacing, absolute and relative moves, tabs and
// backspaces, graphics skipped, every cp437 character, form feeds.
std::string every_kind_of_job() {
    std::string job =
        "\033w1TALL FIRST\033w0 line \033-1under\033-0 \033Ebold\033F \033Gstrike\033H\r\n"
        "\033PTen \033MTwelve \033gFifteen\033P \x0f"
        "condensed\x12 \x0eshift out\x14 back\r\n"
        "\033!\x38wide emphasized\033!\x00 \033W1wide\033W0 plain \033-1\033Ebold "
        "under\033F\033-0\n"
        "\0333\x24three\n\0333\x90spaced\n\033A\x0c"
        "A twelve\n\0332normal\n\0330eighth\n\0331seventy-twos\n\0332"
        "col\033$\xb4\x00"
        "at three inches\033\\\x78\x00rel\tTab\x08X\n"
        "\033*\x00\x03\x00\x01\x02\x03graphics skipped\033K\x02\x00\xff\xff then\n"
        "\033D\x08\x10\x00tabs set \033(A\x02\x00\x01\x02 parens\n"s;
    for (int row = 0; row < 8; ++row) {
        for (int c = 0; c < 16; ++c) {
            int b = 128 + row * 16 + c;
            job += char(b);
            job += ' ';
        }
        job += "\r\n";
    }
    job += "(parens) and \\backslash\\ \x7f gone\n\f\033@Second page\n\033C\x14short form\n\f";
    return job;
}

// A job whose lines need the paper across (and one that is shrunk).
std::string wide_job(int columns, int lines) {
    std::string job;
    for (int i = 0; i < lines; ++i) {
        std::string text = "line " + std::to_string(i) + " ";
        while (int(text.size()) < columns) text += char('a' + text.size() % 26);
        job += text + "\r\n";
    }
    return job + "\f";
}

struct TempDir {
    std::string path = make_temp_dir("pdfdirect");
    ~TempDir() { std::filesystem::remove_all(path); }
};

TEST(EscpPdfDirect, TheFileWrittenDirectlyReadsBackAsCairoDrawsIt) {
    std::string error;
    const EscpFonts* fonts = escp_fonts(&error);
    ASSERT_TRUE(fonts) << error;
    ASSERT_TRUE(fonts->direct()) << "the system's monospaced font is TrueType";
    TempDir dir;
    struct Case {
        const char* name;
        std::string job;
        EscpPaper paper;
        double line_end;  // where every full line ends, points; 0: lines of all lengths
    };
    const Case cases[] = {
        {"every kind of command", every_kind_of_job(), LETTER, 0},
        {"every kind of command on A4", every_kind_of_job(), A4, 0},
        {"across", wide_job(100, 70), A4, 18 + 100 * 7.2},
        {"shrunk", wide_job(260, 200), LETTER, 792 - 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string direct = dir.path + "/direct.pdf", cairo = dir.path + "/cairo.pdf";
        EscpPdfInfo info{c.paper, "Title ÄÖ", "Vantor test"};
        ASSERT_EQ(escp_write_pdf(bytes(c.job), c.job.size(), direct.c_str(), info, &error), 1)
            << error;
        ASSERT_EQ(escp_write_pdf_cairo(bytes(c.job), c.job.size(), cairo.c_str(), info, &error), 1)
            << error;
        EXPECT_NE(
            run("qpdf --check " + direct + " 2>&1").find("No syntax or stream encoding errors"),
            std::string::npos);
        EXPECT_EQ(page_sizes(direct), page_sizes(cairo));
        std::string info_direct = run("pdfinfo " + direct), info_cairo = run("pdfinfo " + cairo);
        EXPECT_NE(info_direct.find("Title:           Title ÄÖ"), std::string::npos) << info_direct;
        EXPECT_NE(info_direct.find("Creator:         Vantor test"), std::string::npos);
        std::string fonts_direct = run("pdffonts " + direct);
        EXPECT_NE(fonts_direct.find("+DejaVuSansMono "), std::string::npos) << fonts_direct;
        EXPECT_NE(fonts_direct.find("yes yes yes"), std::string::npos)
            << "embedded, subset, mapped";

        std::vector<Word> a = words(direct), b = words(cairo);
        ASSERT_EQ(a.size(), b.size());
        ASSERT_GT(a.size(), 10u);
        for (size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE(b[i].text);
            EXPECT_EQ(a[i].page, b[i].page);
            EXPECT_EQ(a[i].text, b[i].text);
            // Where each word starts and ends: the same to a tenth of a point
            // (cairo rounds its glyph positions: a long line of it ends up to
            // 0.07 points off), the height as the font's.
            EXPECT_NEAR(a[i].x0, b[i].x0, 0.1);
            EXPECT_NEAR(a[i].x1, b[i].x1, 0.1);
            EXPECT_NEAR(a[i].y0, b[i].y0, 0.05);
            EXPECT_NEAR(a[i].y1, b[i].y1, 0.05);
        }
        // The file written directly keeps every cell at its pitch exactly: a
        // line as wide as the job ends where its last column does.
        if (c.line_end > 0)
            for (const Word& w : a)
                if (w.x1 > c.line_end - 5) {
                    EXPECT_NEAR(w.x1, c.line_end, 0.01) << w.text;
                }
    }
}

void put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (24 - 8 * i));
}

uint32_t get32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | uint8_t(s[at + size_t(i)]);
    return v;
}

TEST(EscpTrueType, AFontOfACollectionIsCutOutAndOtherOutlinesAreLeftToCairo) {
    TempDir dir;
    std::string path = run("fc-match -f '%{file}' monospace");
    EscpTrueType alone, member;
    ASSERT_TRUE(escp_truetype_load(path, 0, &alone)) << path;
    // The same font as the second member of a collection: its tables stand
    // where the collection puts them, offsets counted from the file's start.
    std::string ttf = read_file(path), ttc = "ttcf";
    ttc += std::string("\0\1\0\0", 4);
    ttc += std::string(4, '\0');
    ttc += std::string(8, '\0');  // two offsets
    size_t first = ttc.size(), second = first + ttf.size();
    ttc += ttf + ttf;
    put32(ttc, 8, 2);
    put32(ttc, 12, uint32_t(first));
    put32(ttc, 16, uint32_t(second));
    uint16_t tables = uint16_t(uint8_t(ttf[4]) << 8 | uint8_t(ttf[5]));
    for (size_t at : {first, second})
        for (size_t i = 0; i < tables; ++i) {
            size_t entry = at + 12 + 16 * i;
            put32(ttc, entry + 8, get32(ttc, entry + 8) + uint32_t(at));
        }
    std::string collection = dir.path + "/fonts.ttc";
    std::ofstream(collection, std::ios::binary) << ttc;
    ASSERT_TRUE(escp_truetype_load(collection, 1, &member));
    EXPECT_EQ(member.units_per_em, alone.units_per_em);
    EXPECT_EQ(member.glyph_count, alone.glyph_count);
    EXPECT_EQ(member.advances, alone.advances);
    std::vector<bool> used(alone.glyph_count, false);
    for (size_t g = 0; g < used.size(); g += 7) used[g] = true;
    EXPECT_TRUE(escp_truetype_subset(member, used) == escp_truetype_subset(alone, used));
    EXPECT_FALSE(escp_truetype_load(collection, 2, &member)) << "no third member";

    // Outlines that are not TrueType's, and what is no font at all.
    std::string cff = dir.path + "/font.otf", junk = dir.path + "/junk.ttf";
    std::ofstream(cff, std::ios::binary) << "OTTO" + ttf.substr(4);
    std::ofstream(junk, std::ios::binary) << ttf.substr(0, 100);
    EXPECT_FALSE(escp_truetype_load(cff, 0, &member));
    EXPECT_FALSE(escp_truetype_load(junk, 0, &member));
    EXPECT_FALSE(escp_truetype_load(dir.path + "/missing.ttf", 0, &member));
}

// The runs of two layouts, the same to the last bit.
void expect_same_pages(const std::vector<EscpPage>& a, const std::vector<EscpPage>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t p = 0; p < a.size(); ++p) {
        EXPECT_EQ(a[p].width, b[p].width);
        EXPECT_EQ(a[p].height, b[p].height);
        ASSERT_EQ(a[p].runs.size(), b[p].runs.size()) << "page " << p;
        for (size_t r = 0; r < a[p].runs.size(); ++r) {
            const EscpRun &x = a[p].runs[r], &y = b[p].runs[r];
            EXPECT_TRUE(x.x == y.x && x.y == y.y && x.advance == y.advance &&
                        x.height == y.height && x.bold == y.bold && x.underline == y.underline &&
                        x.text == y.text)
                << "page " << p << " run " << r;
        }
    }
}

TEST(EscpLayoutStream, AJobInPartsOfAnySizeLaysOutAsTheWholeJob) {
    const std::string jobs[] = {
        every_kind_of_job(),
        wide_job(100, 150),
        // Commands cut by the end of the job take what there is, as the whole job does.
        "text\033*\x00\x40\x00\x01\x02"s,
        "text\033D\x08\x10"s,
        "text\033C\x00"s,
        "text\033"s,
    };
    for (const std::string& job : jobs) {
        std::vector<EscpPage> whole = escp_layout(bytes(job), job.size());
        for (size_t part :
             {size_t(1), size_t(2), size_t(3), size_t(5), size_t(7), size_t(64), size_t(8192)}) {
            SCOPED_TRACE("parts of " + std::to_string(part));
            EscpLayoutStream stream;
            std::vector<EscpPage> pages;
            for (size_t at = 0; at < job.size(); at += part)
                stream.feed(bytes(job) + at, std::min(part, job.size() - at), false, &pages);
            stream.feed(nullptr, 0, true, &pages);
            expect_same_pages(pages, whole);
        }
    }
}

TEST(EscpPlacer, PagesPlacedOneAtATimeStandAsTheWholeJobOnPaper) {
    std::string narrow = wide_job(70, 40), wider = wide_job(100, 40), widest = wide_job(300, 40);
    struct Case {
        std::string job;
        bool stays;  // the first page's placement holds for the job
    };
    const Case cases[] = {
        {narrow + narrow + narrow, true},
        {wider + narrow, true},
        {narrow + wider, false},  // upright, then across
        {wider + widest, false},  // across, then shrunk
    };
    for (const Case& c : cases) {
        std::vector<EscpPage> pages = escp_layout(bytes(c.job), c.job.size());
        std::vector<EscpPage> placed = escp_on_paper(pages, A4);
        EscpPlacer placer(A4);
        bool held = true;
        for (EscpPage& page : pages) {
            held = placer.add(page) && held;
            placer.place(page);
        }
        EXPECT_EQ(held, c.stays);
        if (c.stays) expect_same_pages(pages, placed);
    }
}

// The file without its date of making.
std::string undated(std::string pdf) {
    return std::regex_replace(pdf, std::regex("/CreationDate \\(D:[^)]*\\)"), "");
}

std::string made_ahead(const std::string& job, size_t block, const EscpPdfInfo& info, bool* ok) {
    EscpPdfAhead ahead(info.paper);
    for (size_t at = 0; at < job.size(); at += block)
        ahead.take(bytes(job) + at, std::min(block, job.size() - at));
    const std::string* pdf = ahead.finish(job.size(), info);
    *ok = pdf != nullptr;
    return pdf ? *pdf : "";
}

TEST(EscpPdfAhead, AJobGivenAsItPrintsMakesTheFileOfTheWholeJob) {
    TempDir dir;
    std::string path = dir.path + "/whole.pdf", error;
    EscpPdfInfo info{LETTER, "PO-000014", "Vantor test"};
    for (const std::string& job : {every_kind_of_job(), wide_job(120, 300)}) {
        ASSERT_EQ(escp_write_pdf(bytes(job), job.size(), path.c_str(), info, &error), 1) << error;
        std::string whole = undated(read_file(path));
        for (size_t block : {size_t(1), size_t(777), size_t(8192), size_t(1 << 20)}) {
            SCOPED_TRACE("blocks of " + std::to_string(block));
            bool ok = false;
            std::string early = made_ahead(job, block, info, &ok);
            ASSERT_TRUE(ok);
            EXPECT_TRUE(undated(early) == whole) << "the same file, byte for byte";
        }
    }
}

TEST(EscpPdfAhead, WhatTheEarlyCopyCannotBeIsRenderedWhole) {
    std::string job = wide_job(70, 70), wider = job + wide_job(120, 10);
    EscpPdfInfo info{LETTER, "t", "c"};
    bool ok = true;
    // A later page turns the sheets across: the pages made are wrong.
    made_ahead(wider, 4096, info, &ok);
    EXPECT_FALSE(ok);
    // A block missed, or the paper changed before the job ended.
    {
        EscpPdfAhead ahead(LETTER);
        ahead.take(bytes(job), job.size() - 10);
        EXPECT_FALSE(ahead.finish(job.size(), info));
    }
    {
        EscpPdfAhead ahead(A4);
        ahead.take(bytes(job), job.size());
        EXPECT_FALSE(ahead.finish(job.size(), info));
    }
    // Nothing printed on any page.
    {
        EscpPdfAhead ahead(LETTER);
        EXPECT_FALSE(ahead.finish(0, info));
    }
    // A job dropped half-way (ABORT) stops its threads.
    {
        EscpPdfAhead ahead(LETTER);
        ahead.take(bytes(job), job.size() / 2);
    }
    // Asked again (RETRY of a delivery that failed), the same file.
    EscpPdfAhead ahead(LETTER);
    ahead.take(bytes(job), job.size());
    const std::string* first = ahead.finish(job.size(), info);
    ASSERT_TRUE(first);
    std::string kept = *first;
    const std::string* second = ahead.finish(job.size(), info);
    ASSERT_TRUE(second);
    EXPECT_TRUE(*second == kept);
}

}  // namespace
