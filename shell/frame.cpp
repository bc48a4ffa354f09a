// Frames (with rule, corner ticks and drop shadow), the exploding frame and
// moving a pop-up by one cell.
#include <cstring>

#include "shell/screen.h"

//                               TL    TR    BL    BR    top   bot   left  right ltee  rtee  ttee
//                               btee
const uint8_t FRAME_SINGLE[12] = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xC4,
                                  0xB3, 0xB3, 0xC3, 0xB4, 0xC2, 0xC1};
const uint8_t FRAME_DOUBLE[12] = {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xCD,
                                  0xBA, 0xBA, 0xC7, 0xB6, 0xD1, 0xCF};
const uint8_t FRAME_BUTTON[12] = {0xDA, 0xB7, 0xD4, 0xBC, 0xC4, 0xCD,
                                  0xB3, 0xBA, 0xC3, 0xB6, 0xC2, 0xCF};

namespace {

enum { F_TL, F_TR, F_BL, F_BR, F_TOP, F_BOTTOM, F_LEFT, F_RIGHT, F_LTEE, F_RTEE, F_TTEE, F_BTEE };

}  // namespace

void draw_frame(int col, int row, int w, int h, int attr, const uint8_t* f, int flags) {
    int right = col + w - 1;
    int bottom = row + h - 1;
    if (flags & FR_FILL) fill_rect(col, row, w, h, attr);
    put_cell(col, row, attr, f[F_TL]);
    put_cell(right, row, attr, f[F_TR]);
    put_cell(col, bottom, attr, f[F_BL]);
    put_cell(right, bottom, attr, f[F_BR]);
    for (int x = right - 1; x > col; --x) {
        put_cell(x, row, attr, f[F_TOP]);
        put_cell(x, bottom, attr, f[F_BOTTOM]);
    }
    for (int y = bottom - 1; y > row; --y) {
        put_cell(col, y, attr, f[F_LEFT]);
        put_cell(right, y, attr, f[F_RIGHT]);
    }
    if (flags == 0 || flags == FR_FILL) return;

    if (flags & FR_RULE) {
        put_cell(col, row + 2, attr, f[F_LTEE]);
        put_cell(right, row + 2, attr, f[F_RTEE]);
        for (int x = right - 1; x > col; --x) put_cell(x, row + 2, attr, 0xC4);
    }
    if (flags & FR_TICK_TL) {
        put_cell(col + 1, row, attr, f[F_TTEE]);
        put_cell(col, row + 1, attr, f[F_LTEE]);
        put_cell(col + 1, row + 1, attr, 0xD9);
    }
    if (flags & FR_TICK_TR) {
        put_cell(right - 1, row, attr, f[F_TTEE]);
        put_cell(right, row + 1, attr, f[F_RTEE]);
        put_cell(right - 1, row + 1, attr, 0xC0);
    }
    if (flags & FR_TICK_BL) {
        put_cell(col + 1, bottom, attr, f[F_BTEE]);
        put_cell(col, bottom - 1, attr, f[F_LTEE]);
        put_cell(col + 1, bottom - 1, attr, 0xBF);
    }
    if (flags & FR_TICK_BR) {
        put_cell(right - 1, bottom, attr, f[F_BTEE]);
        put_cell(right, bottom - 1, attr, f[F_RTEE]);
        put_cell(right - 1, bottom - 1, attr, 0xDA);
    }
    if (flags & FR_SHADOW) {
        reverse_rect(right + 1, row + 1, 2, h);
        reverse_rect(col + 2, bottom + 1, w - 2, 1);
    }
}

void explode_frame(int col, int row, int w, int h, int attr, const uint8_t* f, int flags) {
    int x = col + (w - 1) / 2;
    int y = row + (h - 1) / 2;
    int cw = 2;
    int ch = 2;
    while (x > col || y > row) {
        // A rule sits on a frame's third row; a step under three rows high has
        // none, or it would mark a row outside the rectangle.
        int step_flags = flags & ~FR_SHADOW;
        if (ch < 3) step_flags &= ~FR_RULE;
        draw_frame(x, y, cw, ch, attr, f, step_flags);
        x = x - 4 < col ? col : x - 4;
        y = y - 1 < row ? row : y - 1;
        cw = cw + 8 > w ? w : cw + 8;
        ch = ch + 2 > h ? h : ch + 2;
    }
    draw_frame(x, y, cw, ch, attr, f, flags);
}

void move_window(int key, int* col, int* row, int w, int h, int shadow, SavedRect saved) {
    int nc = *col;
    int nr = *row;
    if (key == KEY_LEFT && *col > win_min_col)
        nc = *col - 1;
    else if (key == KEY_RIGHT && *col + w <= win_max_col)
        nc = *col + 1;
    else if (key == KEY_UP && *row > win_min_row)
        nr = *row - 1;
    else if (key == KEY_DOWN && *row + h <= win_max_row)
        nr = *row + 1;
    if ((nc == *col && nr == *row) || !saved) return;

    // Lift the window off, put back what it covered, take what lies under the
    // new place, and set the window down there. Shadow cells are not part of
    // the window: they show the new background reversed.
    SavedRect window = save_rect(*col, *row, w, h);
    if (!window) return;
    restore_rect(*col, *row, w, h, saved);
    SavedRect under = save_rect(nc, nr, w, h);
    if (!under) {  // cannot move: put the window back where it was
        restore_rect(*col, *row, w, h, window);
        free_rect(window);
        return;
    }
    memcpy(saved, under, static_cast<size_t>(w) * h * 2);
    free_rect(under);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* cell = window + (y * w + x) * 2;
            int ch = cell[0];
            int attr = cell[1];
            if (shadow) {
                bool right_cols = x >= w - 2;
                bool bottom_row = y == h - 1;
                if (right_cols || bottom_row) {
                    const uint8_t* bg = saved + (y * w + x) * 2;
                    ch = bg[0];
                    attr = bg[1];
                    bool plain = (right_cols && y == 0) || (bottom_row && x < 2);
                    if (!plain) attr = attr_reverse(attr);
                }
            }
            put_cell(nc + x, nr + y, attr, ch);
        }
    free_rect(window);
    *col = nc;
    *row = nr;
}

int is_arrow(int key) {
    return key == KEY_LEFT || key == KEY_RIGHT || key == KEY_UP || key == KEY_DOWN;
}

int fold_upper(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

int scroll_arrow(int key) { return (kbd_flags & KF_SCROLL) && is_arrow(key); }

int scroll_move(int key, int* col, int* row, int w, int h, SavedRect saved) {
    if (!scroll_arrow(key)) return 0;
    move_window(key, col, row, w, h, 1, saved);
    return 1;
}
