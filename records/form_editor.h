// The form and grid editors: edit_form walks the user through a list of
// fields, edit_grid over a grid of item rows cell by cell, with rows inserted
// and deleted. Both return the key that ended them so that the caller (most
// often the record screen) can pass between header fields and grid, confirm
// or cancel.
#pragma once

#include <cstdint>

#include "records/field_editor.h"

// A form's field check, called after each edit of an editable field (not
// after Esc) with the context the form was given (the working state of the
// screen that owns the form), the field's index in the list, its value and
// the key that ended the edit. true accepts; false makes edit_form flush the
// keyboard and edit the same field again. The check may change *index (to
// jump to another field) and *key.
using FieldCheck = bool (*)(void* context, int* index, void* value, int* key);

// A grid's row check, called after each cell edit (key = the editor's ending
// key) and before ^N and ^Y (key = 14 or 25) with the grid's context, the
// current cell's value, its row and column index and its screen position
// (column in the low, row in the high 16 bits). true accepts; false re-edits
// the cell, or refuses the insertion or deletion with a beep. While it runs,
// every column's data points into the current row.
using GridCheck = bool (*)(void* context, void* value, int row, int col, int pos, int* key);

// One static descriptor per grid. Layout on screen, from `row` down: the
// header lines, the visible rows, the footer lines; view_height counts them
// all. Every line (header, blank_line, footer) is as wide as the whole row:
// the column widths added up, plus the closing rule; the view shows
// view_width cells of it and scrolls sideways by whole columns.
//
// Row storage: rows are contiguous records of row_size bytes. An editable
// column's data points to its field inside row 0; the editable columns lie in
// the row record, and the first of them in memory marks the record's start
// (offset 0 of the row). A shown-only column keeps one value per row in an
// array of its own, spaced by length + 1 bytes (length bytes for FT_CHAR,
// FT_LOGICAL and FT_CHOICE). While edit_grid runs the column pointers are
// moved to the current row; on return they point to row 0 again.
struct GridDesc {
    int16_t col, row;           // top-left cell of the grid's frame
    int16_t view_width;         // visible width in cells
    int16_t view_height;        // header lines + visible rows + footer lines
    const char* const* header;  // NULL-terminated: frame top, column titles, rule
    const char* blank_line;     // an empty row: the column separators only
    // NULL-terminated lines under the rows (totals, frame bottom). Callers
    // may keep totals in them: the texts are read again at every redraw.
    const char* const* footer;
    const int16_t* col_widths;  // one per column, each counting its left separator
    int16_t ncols;
    int16_t max_rows;           // capacity
    int16_t nrows;              // rows in use; read on entry, updated on exit
    int16_t row_size;           // bytes of one row record
    GridCheck check;            // or nullptr
    FieldDesc* const* columns;  // NULL-terminated, one per column
    // Handed to check: the working state of the screen the grid belongs to
    // (the data-screen runner sets it for the run of its screen).
    void* context = nullptr;
};

// ---- Module settings (callers may change them around a call and restore) ----

extern int16_t grid_attr;           // grid lines at rest, default 0x17
extern int16_t grid_can_grow;       // 1: Down from the last non-empty row appends a row
extern int16_t grid_exit_at_edges;  // 1: moving past an edge leaves (0: beeps);
                                    // 1 also redraws from row 0, column 0 on exit
extern int16_t grid_editable;       // 1: cells edited, rows inserted and deleted
// N > 0: after every change footer lines 1..N are written again, line N on
// the grid's last screen row and each earlier one on the row above, shifted
// by the horizontal scroll (callers keep totals there). Default 0.
extern int16_t grid_footer_lines;
// Set by edit_form when the user left a form before its first field; the next
// edit_form starts on its last field, the next edit_grid on its last row;
// both clear it.
extern int16_t form_backwards;
extern int16_t form_changed;   // set when any field of the form or grid changed
extern int16_t grid_last_row;  // the current row when edit_grid returned
extern int16_t grid_help_col;  // the F1 window of the grid, default 10
extern int16_t grid_help_row;  // default 5

// ---- Operations --------------------------------------------------------------

// Walks the NULL-terminated list from its first field (from its last, moving
// up, when entered_backwards or form_backwards is set) and edits each
// editable field, with the check when given. Enter, Right and Down go to the
// next field, Up and Left to the previous one, ^Home to the first, ^End to
// the last. Returns the key that ended the walk: Esc, confirm_key, PgUp, PgDn,
// ^PgUp, ^PgDn, or the key that moved past either end (Down, Enter or Right
// past the last field; Up or Left past the first, with form_backwards set).
// Sets form_changed when a field changed. The check gets context.
int edit_form(FieldDesc* const* list, FieldCheck check, void* context = nullptr);

// Runs the grid: the user moves over the cells, edits them, inserts (^N) and
// deletes (^Y) rows. Updates g->nrows and the row storage in place; returns
// the key that ended it (Esc, confirm_key, or a move past an edge). With
// nrows 0 on entry the grid starts with one cleared row.
int edit_grid(GridDesc* g);

// Browses the grid: the user moves over the rows, nothing is edited, added or
// deleted, and the edges beep. grid_can_grow, grid_exit_at_edges and
// grid_editable are 0 and grid_attr is attr during the call; all four are as
// before afterwards. Returns the key that ended it (grid_last_row is the row
// the user was on), by the mode:
enum : int {
    GB_UNTIL_ESC = 0,      // Esc
    GB_UNTIL_CONFIRM = 1,  // Esc or confirm_key
    GB_ONCE = 2,           // any key that ends edit_grid (Esc, Enter, confirm_key ...)
};
int grid_browse(GridDesc* g, int16_t attr, int mode);

// F1 in the grid: the window listing the grid's keys; closes with Esc.
void grid_help();

// Drawing for the screens that show a grid outside edit_grid (the record
// screen after reading a record), always from row 0 and column 0, in
// grid_attr: the whole grid (header, rows, footer); only the visible rows
// (rows past nrows as blank_line); footer lines 1..grid_footer_lines.
void grid_draw(const GridDesc* g);
void grid_draw_rows(const GridDesc* g);
void grid_draw_footer(const GridDesc* g);
