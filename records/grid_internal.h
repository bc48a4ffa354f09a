// Shared by the grid drawing and the grid editor; not for other modules.
#pragma once

#include "records/form_editor.h"

inline constexpr int GRID_MAX_COLS = 40;

// Where a grid stands: its row 0 storage, the rows and columns on view.
struct GridView {
    const GridDesc* g;
    int ncols;                  // columns in use (ncols and the list agree)
    int nh, nf, nvis;           // header lines, footer lines, visible rows
    int top;                    // first row on view
    int left;                   // first column on view
    void* base[GRID_MAX_COLS];  // each column's data for row 0
    unsigned char* row0;        // the row record of row 0 (nullptr: no editable column)
};

// Takes the column pointers as they are now as row 0.
void grid_view_init(GridView* v, const GridDesc* g);

int grid_col_start(const GridView& v, int c);  // offset of column c in the line
int grid_line_width(const GridView& v);        // the columns and the closing rule
int grid_offset(const GridView& v);            // offset of the first column on view
// 1 when column c lies inside the view as it is scrolled now.
int grid_col_visible(const GridView& v, int c);

// Column c's descriptor with its data on row r.
FieldDesc grid_cell(const GridView& v, int r, int c);
// Screen column of the value of column c, and its width.
int grid_value_x(const GridView& v, int c);
int grid_screen_row(const GridView& v, int r);

void grid_draw_line(const GridView& v, int y, const char* line);
void grid_draw_header_v(const GridView& v);
void grid_draw_row_v(const GridView& v, int r);  // r on view: blank_line and values
void grid_draw_rows_v(const GridView& v);
void grid_draw_footer_all_v(const GridView& v);
void grid_draw_footer_lines_v(const GridView& v);  // lines 1..grid_footer_lines
// The value of cell (r, c) in attr, clipped at the view's edges.
void grid_show_cell(const GridView& v, int r, int c, int attr);
