// A laid-out print job drawn on PDF pages with cairo.
#include <cairo-pdf.h>
#include <cairo.h>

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
    cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 1.0);
    cairo_text_extents_t te;
    cairo_text_extents(cr, "M", &te);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    unit_width = te.x_advance > 0 ? te.x_advance : 0.6;
    unit_height = fe.ascent + fe.descent > 0 ? fe.ascent + fe.descent : 1.2;
}

void draw_run(cairo_t* cr, const EscpRun& run) {
    cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL,
                           run.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, run.advance / unit_width, run.height / unit_height);
    cairo_set_font_matrix(cr, &m);
    std::string text;
    for (char32_t c : run.text) append_utf8(text, c == 0 ? U' ' : c);
    cairo_move_to(cr, run.x, run.y);
    cairo_show_text(cr, text.c_str());
    if (run.underline) {
        cairo_set_line_width(cr, 0.6);
        cairo_move_to(cr, run.x, run.y + 1.5);
        cairo_line_to(cr, run.x + run.advance * run.text.size(), run.y + 1.5);
        cairo_stroke(cr);
    }
}

}  // namespace

int escp_write_pdf(const uint8_t* data, size_t size, const char* path, std::string* error) {
    std::vector<EscpPage> pages = escp_layout(data, size);
    if (pages.empty()) {
        if (error) *error = "nothing to print";
        return 0;
    }
    cairo_surface_t* surface = cairo_pdf_surface_create(path, pages[0].width, pages[0].height);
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
