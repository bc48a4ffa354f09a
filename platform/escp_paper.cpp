// A printed job on real sheets: which paper, which way up, how much smaller.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/escp.h"
#include "platform/escp_pdf_internal.h"

namespace {

constexpr EscpPaper LETTER = {"letter", 612.0, 792.0};
constexpr EscpPaper A4 = {"a4", 595.2756, 841.8898};
constexpr double SHEET_MARGIN = 18.0;  // a quarter inch: what office printers leave blank

// A character's ink above and below its baseline, of its cell height (the
// layout puts the baseline at 0.78 of the cell).
constexpr double ABOVE = 0.8;
constexpr double BELOW = 0.25;

// Countries whose locales print on Letter (glibc's LC_PAPER).
const char* const LETTER_COUNTRIES[] = {"US", "CA", "MX", "PH", "PR", "BO", "CL",
                                        "CO", "CR", "GT", "NI", "PA", "SV", "VE"};

std::string locale_name() {
    for (const char* var : {"LC_ALL", "LC_PAPER", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return v;
    }
    return "";
}

bool letter_country(const std::string& locale) {
    // language_COUNTRY.codeset@modifier
    size_t under = locale.find('_');
    if (under == std::string::npos) return false;
    std::string country = locale.substr(under + 1, locale.find_first_of(".@", under) - under - 1);
    for (const char* c : LETTER_COUNTRIES)
        if (country == c) return true;
    return false;
}

bool same_text(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != *b) return false;
    return *a == *b;
}

// What the pages print on the form, from its printable area's top-left
// corner: the right edge of the last character that is not blank and the
// lowest and highest ink of any line.
struct Extent {
    double right = 0;
    double top = 0;  // 0 or less: a double-height first line rises above it
    double bottom = 0;
};

void add_extent(Extent& e, const EscpPage& page) {
    for (const EscpRun& run : page.runs) {
        size_t used = run.text.size();
        while (used > 0 && (run.text[used - 1] == U' ' || run.text[used - 1] == 0)) --used;
        if (used == 0) continue;
        e.right = std::max(e.right, run.x - ESCP_MARGIN + run.advance * double(used));
        e.top = std::min(e.top, run.y - ESCP_MARGIN - run.height * ABOVE);
        e.bottom = std::max(e.bottom, run.y - ESCP_MARGIN + run.height * BELOW);
    }
}

Extent extent_of(const std::vector<EscpPage>& pages) {
    Extent e;
    for (const EscpPage& page : pages) add_extent(e, page);
    return e;
}

double fit(const Extent& e, double width, double height) {
    double w = width - 2 * SHEET_MARGIN, h = height - 2 * SHEET_MARGIN;
    double s = 1.0;
    if (e.right > w) s = std::min(s, w / e.right);
    if (e.bottom - e.top > h) s = std::min(s, h / (e.bottom - e.top));
    return s;
}

}  // namespace

int escp_paper(EscpPaper* paper, std::string* error) {
    *paper = letter_country(locale_name()) ? LETTER : A4;
    const char* v = std::getenv("VANTOR_PAPER");
    if (!v || !*v) return 1;
    if (same_text(v, "letter")) {
        *paper = LETTER;
    } else if (same_text(v, "a4")) {
        *paper = A4;
    } else {
        if (error) *error = std::string("VANTOR_PAPER=") + v + " is no paper size (letter or a4)";
        return 0;
    }
    return 1;
}

namespace {

EscpSheet sheet_for(const Extent& e, const EscpPaper& paper) {
    EscpSheet upright{paper.width, paper.height, false, fit(e, paper.width, paper.height)};
    EscpSheet across{paper.height, paper.width, true, fit(e, paper.height, paper.width)};
    if (upright.scale >= 1.0) return upright;
    if (across.scale >= 1.0) return across;
    return across.scale > upright.scale ? across : upright;
}

void place(EscpPage& page, const EscpSheet& sheet, double top) {
    page.width = sheet.width;
    page.height = sheet.height;
    for (EscpRun& run : page.runs) {
        run.x = SHEET_MARGIN + (run.x - ESCP_MARGIN) * sheet.scale;
        run.y = SHEET_MARGIN + (run.y - ESCP_MARGIN - top) * sheet.scale;
        run.advance *= sheet.scale;
        run.height *= sheet.scale;
    }
}

}  // namespace

EscpSheet escp_sheet(const std::vector<EscpPage>& pages, const EscpPaper& paper) {
    return sheet_for(extent_of(pages), paper);
}

std::vector<EscpPage> escp_on_paper(std::vector<EscpPage> pages, const EscpPaper& paper) {
    Extent e = extent_of(pages);
    EscpSheet sheet = sheet_for(e, paper);
    for (EscpPage& page : pages) place(page, sheet, e.top);
    return pages;
}

bool EscpPlacer::add(const EscpPage& page) {
    Extent e{right_, top_, bottom_};
    add_extent(e, page);
    right_ = e.right;
    top_ = e.top;
    bottom_ = e.bottom;
    EscpPlacement now{sheet_for(e, paper_), e.top};
    bool same = now.sheet.width == placement_.sheet.width &&
                now.sheet.height == placement_.sheet.height &&
                now.sheet.landscape == placement_.sheet.landscape &&
                now.sheet.scale == placement_.sheet.scale && now.top == placement_.top;
    bool first = !any_;
    any_ = true;
    placement_ = now;
    return first || same;
}

void EscpPlacer::place(EscpPage& page) const { ::place(page, placement_.sheet, placement_.top); }
