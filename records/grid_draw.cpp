// Drawing a grid: the header, the rows on view, the footer, all clipped to
// the view and shifted by the horizontal scroll (by whole columns).
#include "records/field_internal.h"
#include "records/grid_internal.h"
#include "shell/screen.h"

// Turns a grid descriptor into screen cells by way of a GridView, which grid_view_init fills while
// the column pointers still stand on row 0. The view's top and left then map rows and columns to
// storage and screen positions, and the grid editor scrolls by changing those two. Separator lines
// are written first and cell values laid over them. The GridDesc entry points build a fresh view
// per call, so they draw unscrolled.
int16_t grid_attr = 0x17;
int16_t grid_footer_lines = 0;

namespace {

int count_lines(const char* const* lines) {
    int n = 0;
    if (lines != nullptr)
        while (lines[n] != nullptr) ++n;
    return n;
}

}  // namespace

void grid_view_init(GridView* v, const GridDesc* g) {
    v->g = g;
    int n = 0;
    while (n < g->ncols && n < GRID_MAX_COLS && g->columns[n] != nullptr) ++n;
    v->ncols = n;
    v->nh = count_lines(g->header);
    v->nf = count_lines(g->footer);
    // A view_height of 12 with 3 header and 2 footer lines leaves 7 rows.
    v->nvis = g->view_height - v->nh - v->nf;
    if (v->nvis < 1) v->nvis = 1;
    v->top = 0;
    v->left = 0;
    v->row0 = nullptr;
    for (int c = 0; c < n; ++c) {
        v->base[c] = g->columns[c]->data;
        unsigned char* p = static_cast<unsigned char*>(g->columns[c]->data);
        // The lowest address wins, since columns may be listed in another order than their fields
        // lie in the record.
        if (g->columns[c]->editable && p != nullptr && (v->row0 == nullptr || p < v->row0))
            v->row0 = p;
    }
}

int grid_col_start(const GridView& v, int c) {
    int x = 0;
    // Widths 6, 10 and 8 put column 2 at offset 16.
    for (int i = 0; i < c && i < v.ncols; ++i) x += v.g->col_widths[i];
    return x;
}

int grid_line_width(const GridView& v) { return grid_col_start(v, v.ncols) + 1; }

int grid_offset(const GridView& v) { return grid_col_start(v, v.left); }

int grid_col_visible(const GridView& v, int c) {
    int start = grid_col_start(v, c) - grid_offset(v);
    // A column cut by either edge counts as not visible.
    return start >= 0 && start + v.g->col_widths[c] <= v.g->view_width;
}

FieldDesc grid_cell(const GridView& v, int r, int c) {
    // Works on a copy and starts from base, because the descriptor's own data pointer moves with
    // the current row while edit_grid runs.
    FieldDesc f = *v.g->columns[c];
    unsigned char* base = static_cast<unsigned char*>(v.base[c]);
    if (base != nullptr)
        f.data = base + static_cast<long>(r) * (f.editable ? v.g->row_size : field_stride(&f));
    return f;
}

int grid_value_x(const GridView& v, int c) {
    const FieldDesc* f = v.g->columns[c];
    int start = v.g->col + grid_col_start(v, c) - grid_offset(v);
    // Centres the value after the left separator: width 11 and a 5-cell field give start + 4.
    return start + 1 + (v.g->col_widths[c] - field_cells(f)) / 2;
}

int grid_screen_row(const GridView& v, int r) { return v.g->row + v.nh + (r - v.top); }

void grid_draw_line(const GridView& v, int y, const char* line) {
    int offset = grid_offset(v);
    int i = 0;
    // Stops at the terminator, so a line shorter than the scroll offset is drawn from an empty
    // string, not from beyond its end.
    if (line != nullptr)
        for (int k = 0; k < offset && line[k] != '\0'; ++k) ++i;
    const char* from = line != nullptr && i == offset ? line + offset : "";
    put_cells(v.g->col, y, grid_attr, from, v.g->view_width);
}

void grid_draw_header_v(const GridView& v) {
    for (int i = 0; i < v.nh; ++i) grid_draw_line(v, v.g->row + i, v.g->header[i]);
}

void grid_show_cell(const GridView& v, int r, int c, int attr) {
    FieldDesc f = grid_cell(v, r, c);
    if (f.data == nullptr) return;
    char text[FIELD_MAX + 1];
    field_text(&f, text);
    int x = grid_value_x(v, c);
    int y = grid_screen_row(v, r);
    int lo = v.g->col;
    int hi = v.g->col + v.g->view_width;
    for (int i = 0; text[i] != '\0'; ++i)
        if (x + i >= lo && x + i < hi)
            put_cell(x + i, y, attr, static_cast<unsigned char>(text[i]));
}

void grid_draw_row_v(const GridView& v, int r) {
    if (r < v.top || r >= v.top + v.nvis) return;
    // The blank line wipes old values first; rows past nrows keep only that.
    grid_draw_line(v, grid_screen_row(v, r), v.g->blank_line);
    if (r >= v.g->nrows) return;
    for (int c = 0; c < v.ncols; ++c) grid_show_cell(v, r, c, grid_attr);
}

void grid_draw_rows_v(const GridView& v) {
    for (int r = v.top; r < v.top + v.nvis; ++r) grid_draw_row_v(v, r);
}

void grid_draw_footer_all_v(const GridView& v) {
    for (int i = 0; i < v.nf; ++i) grid_draw_line(v, v.g->row + v.nh + v.nvis + i, v.g->footer[i]);
}

void grid_draw_footer_lines_v(const GridView& v) {
    int n = grid_footer_lines < v.nf ? grid_footer_lines : v.nf - 1;
    int last = v.g->row + v.g->view_height - 1;
    for (int k = 1; k <= n; ++k) grid_draw_line(v, last - (n - k), v.g->footer[k]);
}

void grid_draw(const GridDesc* g) {
    GridView v;
    grid_view_init(&v, g);
    grid_draw_header_v(v);
    grid_draw_rows_v(v);
    grid_draw_footer_all_v(v);
}

void grid_draw_rows(const GridDesc* g) {
    GridView v;
    grid_view_init(&v, g);
    grid_draw_rows_v(v);
}

void grid_draw_footer(const GridDesc* g) {
    GridView v;
    grid_view_init(&v, g);
    grid_draw_footer_lines_v(v);
}
