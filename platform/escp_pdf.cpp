// A laid-out print job on PDF sheets, in the monospaced font fontconfig
// finds: written directly for a TrueType font (escp_pdf_file.cpp), drawn by
// cairo for any other.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/cp437.h"
#include "platform/escp.h"
#include "platform/escp_pdf_internal.h"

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
// The rendering ahead of a job's end looks for them from its own thread.
struct Fonts {
    std::mutex lock;
    bool found = false;
    bool searched = false;
    cairo_font_face_t* regular = nullptr;
    cairo_font_face_t* bold = nullptr;
    std::string family;
    EscpTrueType truetype[2];
    EscpFonts escp;
};
// Never destroyed: a job's threads may still be drawing with them while the
// program ends.
Fonts& fonts = *new Fonts;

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

// The face's glyph for every cp437 character, looked up once.
void glyph_table(cairo_scaled_font_t* font, EscpFace* face) {
    for (int ch = 0; ch < 256; ++ch) {
        char32_t c = cp437_to_unicode(uint8_t(ch));
        face->blank[ch] = c == U' ';
        std::string utf8;
        append_utf8(utf8, c);
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        if (cairo_scaled_font_text_to_glyphs(font, 0, 0, utf8.data(), int(utf8.size()), &glyphs,
                                             &count, nullptr, nullptr,
                                             nullptr) == CAIRO_STATUS_SUCCESS &&
            count > 0)
            face->glyph[ch] = uint32_t(glyphs[0].index);
        cairo_glyph_free(glyphs);
    }
}

// Glyph advances unrounded, so that a character cell is its pitch exactly and
// columns stay in place across a wide line.
cairo_font_options_t* exact_metrics() {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    return o;
}

cairo_scaled_font_t* unit_font(cairo_font_face_t* face) {
    cairo_matrix_t unit, ctm;
    cairo_matrix_init_identity(&unit);
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* o = exact_metrics();
    cairo_scaled_font_t* font = cairo_scaled_font_create(face, &unit, &ctm, o);
    cairo_font_options_destroy(o);
    return font;
}

// What the PDF file written directly needs of a face: a TrueType font file
// used as it is (not emboldened or slanted by fontconfig).
void direct_face(FcPattern* pattern, EscpTrueType* truetype, EscpFace* face) {
    FcChar8* file = nullptr;
    int index = 0;
    FcBool embolden = FcFalse;
    FcMatrix* matrix = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) return;
    FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
    FcPatternGetBool(pattern, FC_EMBOLDEN, 0, &embolden);
    if (embolden || FcPatternGetMatrix(pattern, FC_MATRIX, 0, &matrix) == FcResultMatch) return;
    if (!escp_truetype_load(reinterpret_cast<const char*>(file), index & 0xFFFF, truetype)) return;
    FcChar8* name = nullptr;
    if (FcPatternGetString(pattern, FC_POSTSCRIPT_NAME, 0, &name) != FcResultMatch || !name) return;
    face->name.clear();
    for (const FcChar8* c = name; *c; ++c)  // a PDF name as it stands
        if (*c > 0x20 && *c < 0x7F && !std::strchr("()<>[]{}/%#", *c)) face->name += char(*c);
    face->truetype = truetype;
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
    EscpFonts& e = fonts.escp;
    direct_face(regular, &fonts.truetype[0], &e.regular);
    if (bold) direct_face(bold, &fonts.truetype[1], &e.bold);
    FcPatternDestroy(regular);
    if (bold) FcPatternDestroy(bold);

    // Box characters meet from line to line when ascent and descent together fill the cell.
    cairo_scaled_font_t* unit = unit_font(fonts.regular);
    cairo_text_extents_t te;
    cairo_scaled_font_text_extents(unit, "M", &te);
    cairo_font_extents_t fe;
    cairo_scaled_font_extents(unit, &fe);
    e.unit_width = te.x_advance > 0 ? te.x_advance : 0.6;
    e.unit_height = fe.ascent + fe.descent > 0 ? fe.ascent + fe.descent : 1.2;
    glyph_table(unit, &e.regular);
    cairo_scaled_font_destroy(unit);
    unit = unit_font(fonts.bold);
    glyph_table(unit, &e.bold);
    cairo_scaled_font_destroy(unit);
    fonts.found = true;
    return true;
}

void draw_run(cairo_t* cr, const EscpRun& run, const EscpFonts& f) {
    cairo_set_font_face(cr, run.bold ? fonts.bold : fonts.regular);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, run.advance / f.unit_width, run.height / f.unit_height);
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

// The pages drawn by cairo, for a font that is not TrueType.
int write_with_cairo(const std::vector<EscpPage>& pages, const char* path, const EscpPdfInfo& info,
                     const EscpFonts& f, std::string* error) {
    cairo_surface_t* surface = cairo_pdf_surface_create(path, pages[0].width, pages[0].height);
    if (!info.title.empty())
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, info.title.c_str());
    if (!info.creator.empty())
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, info.creator.c_str());
    cairo_t* cr = cairo_create(surface);
    cairo_font_options_t* o = exact_metrics();
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const EscpPage& page : pages) {
        cairo_pdf_surface_set_size(surface, page.width, page.height);
        for (const EscpRun& run : page.runs) draw_run(cr, run, f);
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

}  // namespace

const EscpFonts* escp_fonts(std::string* error) {
    std::lock_guard<std::mutex> hold(fonts.lock);
    return find_fonts(error) ? &fonts.escp : nullptr;
}

int escp_font_check(std::string* error) { return escp_fonts(error) ? 1 : 0; }

int escp_write_file(const char* path, const std::string& bytes, std::string* error) {
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    int saved = done < bytes.size() ? (errno ? errno : EIO) : 0;
    if (fd >= 0 && close(fd) != 0 && !saved) saved = errno;
    if (fd >= 0 && !saved) return 1;
    if (error) *error = std::string(path) + ": " + std::strerror(fd < 0 ? errno : saved);
    return 0;
}

namespace {

// The laid-out job on its sheets, with the fonts; 0 with *error set when
// there is nothing to print or no font.
int prepare(const uint8_t* data, size_t size, const EscpPdfInfo& info, std::vector<EscpPage>* pages,
            const EscpFonts** fonts, std::string* error) {
    *pages = escp_on_paper(escp_layout(data, size), info.paper);
    if (pages->empty()) {
        if (error) *error = "nothing to print";
        return 0;
    }
    *fonts = escp_fonts(error);
    return *fonts ? 1 : 0;
}

}  // namespace

int escp_write_pdf(const uint8_t* data, size_t size, const char* path, const EscpPdfInfo& info,
                   std::string* error) {
    std::vector<EscpPage> pages;
    const EscpFonts* f = nullptr;
    if (!prepare(data, size, info, &pages, &f, error)) return 0;
    if (!f->direct()) return write_with_cairo(pages, path, info, *f, error);
    EscpPdfFile file(*f);
    for (const EscpPage& page : pages) file.add_page(page);
    return escp_write_file(path, file.finish(info.title, info.creator), error);
}

int escp_write_pdf_cairo(const uint8_t* data, size_t size, const char* path,
                         const EscpPdfInfo& info, std::string* error) {
    std::vector<EscpPage> pages;
    const EscpFonts* f = nullptr;
    if (!prepare(data, size, info, &pages, &f, error)) return 0;
    return write_with_cairo(pages, path, info, *f, error);
}
