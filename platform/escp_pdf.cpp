// A laid-out print job drawn on PDF sheets with cairo, in the monospaced
// font fontconfig finds.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include "platform/escp.h"

namespace {

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The two faces, found once for the run; found = false after a search that
// met no monospaced font (searched again next time: one may be installed).
struct Fonts {
    bool found = false;
    bool searched = false;
    cairo_font_face_t* regular = nullptr;
    cairo_font_face_t* bold = nullptr;
    std::string family;
};
Fonts fonts;

bool is_monospaced(FcPattern* font) {
    int spacing = FC_PROPORTIONAL;
    if (FcPatternGetInteger(font, FC_SPACING, 0, &spacing) != FcResultMatch) return false;
    return spacing == FC_MONO || spacing == FC_CHARCELL;
}

// The best monospaced match for family (or "monospace") at weight, ready to
// render, or null. The fonts are looked at as installed: a match as such
// carries the spacing asked for even on a proportional font.
FcPattern* match(const char* family, int weight) {
    FcPattern* want = FcPatternCreate();
    FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(want, FC_SPACING, FC_MONO);
    FcPatternAddInteger(want, FC_WEIGHT, weight);
    FcConfigSubstitute(nullptr, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(nullptr, want, FcFalse, nullptr, &result);
    FcPattern* got = nullptr;
    for (int i = 0; sorted && i < sorted->nfont && !got; ++i)
        if (is_monospaced(sorted->fonts[i]))
            got = FcFontRenderPrepare(nullptr, want, sorted->fonts[i]);
    if (sorted) FcFontSetDestroy(sorted);
    FcPatternDestroy(want);
    return got;
}

bool find_fonts(std::string* error) {
    if (fonts.found) return true;
    // After a search that found nothing, the fonts and settings are read
    // again: a font may have been installed since (RETRY).
    bool ready = fonts.searched ? FcInitReinitialize() : FcInit();
    fonts.searched = true;
    if (!ready) {
        if (error) *error = "fontconfig cannot start";
        return false;
    }
    FcPattern* regular = match("monospace", FC_WEIGHT_REGULAR);
    if (!regular) {
        if (error) *error = "no monospaced font installed (fonts-dejavu-core)";
        return false;
    }
    FcChar8* family = nullptr;
    FcPatternGetString(regular, FC_FAMILY, 0, &family);
    fonts.family = family ? reinterpret_cast<const char*>(family) : "monospace";
    // The bold face of the same family; fontconfig emboldens the regular one
    // when the family has no bold.
    FcPattern* bold = match(fonts.family.c_str(), FC_WEIGHT_BOLD);
    fonts.regular = cairo_ft_font_face_create_for_pattern(regular);
    fonts.bold = bold ? cairo_ft_font_face_create_for_pattern(bold)
                      : cairo_font_face_reference(fonts.regular);
    FcPatternDestroy(regular);
    if (bold) FcPatternDestroy(bold);
    fonts.found = true;
    return true;
}

// Box characters meet from line to line when ascent and descent together fill the cell.
double unit_width = 0;   // advance of one character at font size 1
double unit_height = 0;  // ascent + descent at font size 1

// Glyph advances unrounded, so that a character cell is its pitch exactly and
// columns stay in place across a wide line.
void exact_metrics(cairo_t* cr) {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
}

void measure(cairo_t* cr) {
    exact_metrics(cr);
    cairo_set_font_face(cr, fonts.regular);
    cairo_set_font_size(cr, 1.0);
    cairo_text_extents_t te;
    cairo_text_extents(cr, "M", &te);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    unit_width = te.x_advance > 0 ? te.x_advance : 0.6;
    unit_height = fe.ascent + fe.descent > 0 ? fe.ascent + fe.descent : 1.2;
}

void draw_run(cairo_t* cr, const EscpRun& run) {
    cairo_set_font_face(cr, run.bold ? fonts.bold : fonts.regular);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, run.advance / unit_width, run.height / unit_height);
    cairo_set_font_matrix(cr, &m);
    std::string text;
    for (char32_t c : run.text) append_utf8(text, c == 0 ? U' ' : c);
    cairo_move_to(cr, run.x, run.y);
    cairo_show_text(cr, text.c_str());
    if (run.underline) {
        double below = run.height / 8;  // 1.5 points under a 1/6 inch character
        cairo_set_line_width(cr, run.height / 20);
        cairo_move_to(cr, run.x, run.y + below);
        cairo_line_to(cr, run.x + run.advance * run.text.size(), run.y + below);
        cairo_stroke(cr);
    }
}

}  // namespace

int escp_font_check(std::string* error) { return find_fonts(error) ? 1 : 0; }

int escp_write_pdf(const uint8_t* data, size_t size, const char* path, const EscpPdfInfo& info,
                   std::string* error) {
    std::vector<EscpPage> pages = escp_on_paper(escp_layout(data, size), info.paper);
    if (pages.empty()) {
        if (error) *error = "nothing to print";
        return 0;
    }
    if (!find_fonts(error)) return 0;
    cairo_surface_t* surface = cairo_pdf_surface_create(path, pages[0].width, pages[0].height);
    if (!info.title.empty())
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, info.title.c_str());
    if (!info.creator.empty())
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, info.creator.c_str());
    cairo_t* cr = cairo_create(surface);
    measure(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const EscpPage& page : pages) {
        cairo_pdf_surface_set_size(surface, page.width, page.height);
        for (const EscpRun& run : page.runs) draw_run(cr, run);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        if (error) *error = cairo_status_to_string(status);
        return 0;
    }
    return 1;
}
