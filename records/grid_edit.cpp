// The grid editor: the cursor moves over the cells of the rows in use; a
// cell is edited with the field editor, rows are inserted (^N) and deleted
// (^Y), and the grid grows by a row when the user moves down from a filled
// last row.
#include <cstring>
#include <vector>

#include "records/field_internal.h"
#include "records/grid_internal.h"
#include "shell/keyboard.h"
#include "shell/screen.h"

int16_t grid_can_grow = 1;
int16_t grid_exit_at_edges = 1;
int16_t grid_editable = 1;
int16_t grid_last_row = 0;
int16_t grid_help_col = 10;
int16_t grid_help_row = 5;

namespace {

struct Run {
    GridDesc* g;
    GridView v;
    int row = 0;  // the current cell
    int col = 0;
    std::vector<unsigned char> empty;  // a cleared row record
};

unsigned char* row_record(const Run& r, int row) {
    return r.v.row0 + static_cast<long>(row) * r.g->row_size;
}

// Every column's data on the given row.
void point_columns(Run& r, int row) {
    for (int c = 0; c < r.v.ncols; ++c) r.g->columns[c]->data = grid_cell(r.v, row, c).data;
}

bool row_empty(const Run& r, int row) {
    return r.v.row0 != nullptr && memcmp(row_record(r, row), r.empty.data(), r.g->row_size) == 0;
}

// A cleared row: the whole row record zeroed (so no hidden field of a
// former row survives in it), then every column given its empty value.
void clear_row(Run& r, int row) {
    if (r.v.row0 != nullptr) memset(row_record(r, row), 0, r.g->row_size);
    point_columns(r, row);
    FieldDesc* one[2] = {nullptr, nullptr};
    for (int c = 0; c < r.v.ncols; ++c) {
        one[0] = r.g->columns[c];
        clear_fields(one);
    }
    point_columns(r, r.row);
}

void copy_row(Run& r, int to, int from) {
    if (r.v.row0 != nullptr) memmove(row_record(r, to), row_record(r, from), r.g->row_size);
    for (int c = 0; c < r.v.ncols; ++c) {
        if (r.g->columns[c]->editable) continue;
        FieldDesc dst = grid_cell(r.v, to, c);
        FieldDesc src = grid_cell(r.v, from, c);
        if (dst.data != nullptr) memmove(dst.data, src.data, field_stride(&dst));
    }
}

// The image of an empty row: a zeroed record with the editable columns
// cleared into it.
void make_empty_image(Run& r) {
    if (r.v.row0 == nullptr) return;
    r.empty.assign(r.g->row_size, 0);
    for (int c = 0; c < r.v.ncols; ++c) {
        FieldDesc f = *r.g->columns[c];
        if (!f.editable || f.data == nullptr) continue;
        f.data = r.empty.data() + (static_cast<unsigned char*>(f.data) - r.v.row0);
        FieldDesc* one[2] = {&f, nullptr};
        clear_fields(one);
    }
}

void draw_all(const Run& r) {
    grid_draw_header_v(r.v);
    grid_draw_rows_v(r.v);
    grid_draw_footer_all_v(r.v);
}

void after_change(const Run& r) {
    grid_draw_row_v(r.v, r.row);
    if (grid_footer_lines != 0) grid_draw_footer_lines_v(r.v);
}

void show_row(Run& r, int row) {
    r.row = row;
    int top = r.v.top;
    if (row < top) top = row;
    if (row >= top + r.v.nvis) top = row - r.v.nvis + 1;
    if (top != r.v.top) {
        r.v.top = top;
        grid_draw_rows_v(r.v);
    }
}

void show_col(Run& r, int col) {
    r.col = col;
    int left = r.v.left;
    if (col < left) r.v.left = col;
    while (r.v.left < col && !grid_col_visible(r.v, col)) ++r.v.left;
    if (r.v.left != left) draw_all(r);
}

bool can_scroll_right(const Run& r) {
    return r.v.left < r.v.ncols - 1 && grid_offset(r.v) + r.g->view_width < grid_line_width(r.v);
}

int first_visible(const Run& r) {
    for (int c = r.v.left; c < r.v.ncols; ++c)
        if (grid_col_visible(r.v, c)) return c;
    return r.v.left;
}

int last_visible(const Run& r) {
    int last = first_visible(r);
    for (int c = last; c < r.v.ncols && grid_col_visible(r.v, c); ++c) last = c;
    return last;
}

bool can_append(const Run& r) {
    return grid_can_grow && r.row == r.g->nrows - 1 && r.g->nrows < r.g->max_rows &&
           !row_empty(r, r.row);
}

void append_row(Run& r) {
    clear_row(r, r.g->nrows);
    ++r.g->nrows;
    grid_draw_row_v(r.v, r.g->nrows - 1);
    show_row(r, r.row + 1);
}

int cell_pos(const Run& r) {
    return (grid_screen_row(r.v, r.row) << 16) | grid_value_x(r.v, r.col);
}

int check_accepts(Run& r, int key) {
    if (r.g->check == nullptr) return 1;
    return r.g->check(r.g->context, r.g->columns[r.col]->data, r.row, r.col, cell_pos(r), &key);
}

// A move past an edge: 1 when it leaves the grid, else a beep.
int edge() {
    if (grid_exit_at_edges) return 1;
    beep();
    return 0;
}

int move_left(Run& r) {
    if (r.col > 0)
        show_col(r, r.col - 1);
    else if (r.row > 0) {
        show_row(r, r.row - 1);
        show_col(r, r.v.ncols - 1);
    } else
        return edge();
    return 0;
}

int move_down(Run& r) {
    if (r.row < r.g->nrows - 1)
        show_row(r, r.row + 1);
    else if (can_append(r))
        append_row(r);
    else
        return edge();
    return 0;
}

int move_right(Run& r) {
    if (r.col < r.v.ncols - 1) {
        show_col(r, r.col + 1);
        return 0;
    }
    if (r.row < r.g->nrows - 1 || can_append(r)) {
        show_col(r, 0);
        return move_down(r);
    }
    return edge();
}

void insert_row(Run& r) {
    for (int k = r.g->nrows; k > r.row; --k) copy_row(r, k, k - 1);
    clear_row(r, r.row);
    ++r.g->nrows;
    grid_draw_rows_v(r.v);
}

void delete_row(Run& r) {
    if (r.row == r.g->nrows - 1) {
        clear_row(r, r.row);
    } else {
        for (int k = r.row; k < r.g->nrows - 1; ++k) copy_row(r, k, k + 1);
        clear_row(r, r.g->nrows - 1);  // the slot left behind holds no stale row
        --r.g->nrows;
    }
    grid_draw_rows_v(r.v);
    if (grid_footer_lines != 0) grid_draw_footer_lines_v(r.v);
    form_changed = 1;
}

// Backspace on a cell's first position: the Del it pushed back belongs to
// the editable cell before this one, which is then edited from its end.
// Moving there directly (not through the queue, where the Del waits in
// front) keeps the Del for that cell. Returns 1 when the grid is left.
int backspace_left(Run& r, int* key) {
    int row = r.row;
    int col = r.col;
    for (;;) {
        if (col > 0)
            --col;
        else if (row > 0) {
            --row;
            col = r.v.ncols - 1;
        } else
            break;
        if (r.g->columns[col]->editable) {
            show_row(r, row);
            show_col(r, col);
            entered_backwards = 1;
            return 0;
        }
    }
    *key = KEY_LEFT;
    if (grid_exit_at_edges) {
        entered_backwards = 1;  // the caller's form takes the Del
        return 1;
    }
    beep();
    get_key();  // nothing to delete into: drop the pending Del
    return 0;
}

// Step 4: the cell under the cursor edited, starting with key.
int edit_cell(Run& r, int* key) {
    FieldDesc* f = r.g->columns[r.col];
    if (*key != KEY_ENTER) key_push(*key);  // a typed key is the edit's first keystroke
    f->col = static_cast<int16_t>(grid_value_x(r.v, r.col));
    f->row = static_cast<int16_t>(grid_screen_row(r.v, r.row));
    prev_value_copy(f);
    int k;
    for (;;) {
        k = edit_field(f);
        if (k == KEY_ESC || r.g->check == nullptr) break;
        if (r.g->check(r.g->context, f->data, r.row, r.col, cell_pos(r), &k)) break;
        key_flush();
        entered_backwards = 0;
        edit_left_by_backspace = 0;
    }
    bool backspace = k == KEY_LEFT && edit_left_by_backspace;
    edit_left_by_backspace = 0;
    entered_backwards = 0;
    int leave = 0;
    if (k == KEY_ESC) {
        prev_value_restore(f);
    } else {
        if (field_changed) form_changed = 1;
        if (backspace) {
            after_change(r);
            return backspace_left(r, key);
        }
        bool for_check = k >= KEY_F2 && k <= KEY_F9 && k != confirm_key;
        if (!for_check) key_push(k == KEY_ENTER ? KEY_RIGHT : k);
    }
    after_change(r);
    return leave;
}

// One key of the main loop; 1 when the grid is left (*key is then the
// result).
int act(Run& r, int* key) {
    GridDesc* g = r.g;
    int k = *key;
    if (k == KEY_ESC || k == confirm_key) return 1;
    switch (k) {
        case KEY_LEFT:
            return move_left(r);
        case KEY_RIGHT:
            return move_right(r);
        case KEY_UP:
            if (r.row == 0) return edge();
            show_row(r, r.row - 1);
            return 0;
        case KEY_DOWN:
            return move_down(r);
        case KEY_PGUP:
            if (r.row == 0) return edge();
            r.v.top = r.v.top > r.v.nvis ? r.v.top - r.v.nvis : 0;
            grid_draw_rows_v(r.v);
            show_row(r, r.row > r.v.nvis ? r.row - r.v.nvis : 0);
            return 0;
        case KEY_PGDN: {
            if (r.row == g->nrows - 1) return edge();
            int most = g->nrows > r.v.nvis ? g->nrows - r.v.nvis : 0;
            r.v.top = r.v.top + r.v.nvis < most ? r.v.top + r.v.nvis : most;
            grid_draw_rows_v(r.v);
            show_row(r, r.row + r.v.nvis < g->nrows ? r.row + r.v.nvis : g->nrows - 1);
            return 0;
        }
        case KEY_CTRL_PGUP:
            if (r.row == 0) return edge();
            show_row(r, 0);
            return 0;
        case KEY_CTRL_PGDN:
            if (r.row == g->nrows - 1) return edge();
            show_row(r, g->nrows - 1);
            return 0;
        case KEY_HOME:
            r.col = first_visible(r);
            return 0;
        case KEY_END:
            r.col = last_visible(r);
            return 0;
        case KEY_CTRL_HOME:
            show_col(r, 0);
            return 0;
        case KEY_CTRL_END:
            show_col(r, r.v.ncols - 1);
            return 0;
        case KEY_CTRL_LEFT:
            if (r.v.left == 0) {
                beep();
                return 0;
            }
            --r.v.left;
            if (!grid_col_visible(r.v, r.col)) r.col = last_visible(r);
            draw_all(r);
            return 0;
        case KEY_CTRL_RIGHT:
            if (!can_scroll_right(r)) {
                beep();
                return 0;
            }
            ++r.v.left;
            if (!grid_col_visible(r.v, r.col)) r.col = first_visible(r);
            draw_all(r);
            return 0;
        case KEY_CTRL_N:
            if (grid_editable && g->nrows < g->max_rows && !row_empty(r, r.row) &&
                check_accepts(r, KEY_CTRL_N))
                insert_row(r);
            else
                beep();
            return 0;
        case KEY_CTRL_Y:
            if (grid_editable && check_accepts(r, KEY_CTRL_Y))
                delete_row(r);
            else
                beep();
            return 0;
        case KEY_F1:
            grid_help();
            return 0;
        default:
            break;
    }
    if (k < 32 && k != KEY_ENTER) {
        beep();
        return 0;
    }
    if (grid_editable && g->columns[r.col]->editable) return edit_cell(r, key);
    *key = KEY_RIGHT;
    return move_right(r);
}

}  // namespace

int edit_grid(GridDesc* g) {
    Run r;
    r.g = g;
    grid_view_init(&r.v, g);
    if (r.v.ncols == 0 || g->max_rows < 1) return KEY_ESC;
    make_empty_image(r);
    if (g->nrows > g->max_rows) g->nrows = g->max_rows;
    if (g->nrows <= 0) {
        clear_row(r, 0);
        g->nrows = 1;
    }
    if (form_backwards) {
        r.row = g->nrows - 1;
        r.v.top = g->nrows > r.v.nvis ? g->nrows - r.v.nvis : 0;
    }
    entered_backwards = 0;
    form_backwards = 0;
    form_changed = 0;

    int cursor = cursor_get();
    cursor_hide();
    draw_all(r);
    int key;
    for (;;) {
        point_columns(r, r.row);
        grid_show_cell(r.v, r.row, r.col, edit_attr);
        key = get_key();
        grid_show_cell(r.v, r.row, r.col, grid_attr);
        int was_row = r.row;
        bool was_last = was_row == g->nrows - 1;
        int leave = act(r, &key);
        // A last row left empty goes away again.
        if (grid_can_grow && was_last && was_row == g->nrows - 1 && (leave || r.row != was_row) &&
            row_empty(r, was_row)) {
            --g->nrows;
            grid_draw_row_v(r.v, was_row);
        }
        if (leave) break;
    }
    point_columns(r, 0);
    if (grid_exit_at_edges) {
        r.v.top = 0;
        r.v.left = 0;
        draw_all(r);
    }
    grid_last_row = static_cast<int16_t>(r.row);
    cursor_restore(cursor);
    return key;
}
