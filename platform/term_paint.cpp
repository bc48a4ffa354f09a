#include "platform/term_paint.h"

#include "platform/pc.h"

// After our headers: curses.h has KEY_ macros of its own (only tiparm is used).
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace {

// The PC's colour numbers (blue is 1) against the terminal's (red is 1).
const int PC_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int SKIP_REWRITE = 4;  // bytes of unchanged cells written again rather than moved over

void utf8(char32_t cp, std::string* out) {
    if (cp < 0x80) {
        *out += char(cp);
    } else if (cp < 0x800) {
        *out += char(0xC0 | (cp >> 6));
        *out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out += char(0xE0 | (cp >> 12));
        *out += char(0x80 | ((cp >> 6) & 0x3F));
        *out += char(0x80 | (cp & 0x3F));
    } else {
        *out += char(0xF0 | (cp >> 18));
        *out += char(0x80 | ((cp >> 12) & 0x3F));
        *out += char(0x80 | ((cp >> 6) & 0x3F));
        *out += char(0x80 | (cp & 0x3F));
    }
}

void param(const std::string& cap, int a, std::string* out) {
    if (cap.empty()) return;
    if (char* s = tiparm(cap.c_str(), a)) *out += s;
}

}  // namespace

void TermPainter::init(const PaintCaps& caps, PaintDepth depth) {
    caps_ = caps;
    depth_ = depth;
    row_ = col_ = -1;
    pen_known_ = false;
    cursor_ = -1;
}

void TermPainter::set_glyph(uint8_t ch, char32_t glyph) {
    glyph_[ch].clear();
    utf8(glyph, &glyph_[ch]);
}

// One cell as the terminal shows it. Monochrome follows the mono adapter:
// reverse on background 7, underline on foreground 1, black on black unseen.
Pen TermPainter::pen_of(uint8_t ch, uint8_t attr, bool mono, uint8_t* glyph_ch) const {
    Pen p;
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x07;
    p.blink = attr & 0x80;
    *glyph_ch = ch;
    if (depth_ == PAINT_MONO || mono) {
        if (bg == 7)
            p.reverse = true;
        else if ((fg & 7) == 0 && bg == 0)
            *glyph_ch = ' ';
        else if ((fg & 7) == 1)
            p.underline = true;
        p.bold = fg & 8;
    } else if (depth_ == PAINT_16) {
        p.fg = PC_TO_ANSI[fg & 7] + (fg & 8);
        p.bg = PC_TO_ANSI[bg];
    } else {
        p.bold = fg & 8;
        p.fg = PC_TO_ANSI[fg & 7];
        p.bg = PC_TO_ANSI[bg];
    }
    return p;
}

void TermPainter::move(int row, int col, std::string* out) {
    if (row == row_ && col == col_) return;
    if (row == row_ && !caps_.hpa.empty()) {
        param(caps_.hpa, col, out);
    } else if (char* s = tiparm(caps_.cup.c_str(), row, col)) {
        *out += s;
    }
    row_ = row;
    col_ = col;
}

void TermPainter::set_pen(const Pen& p, std::string* out) {
    if (pen_known_ && p == pen_) return;
    bool attrs_same = pen_known_ && p.bold == pen_.bold && p.blink == pen_.blink &&
                      p.underline == pen_.underline && p.reverse == pen_.reverse;
    int fg = pen_known_ ? pen_.fg : -2;  // -2: not known
    int bg = pen_known_ ? pen_.bg : -2;
    if (!attrs_same) {
        if (!caps_.sgr.empty()) {
            if (char* s = tiparm(caps_.sgr.c_str(), 0, p.underline, p.reverse, p.blink, 0, p.bold,
                                 0, 0, 0))
                *out += s;
        } else {
            *out += caps_.sgr0;
            if (p.bold) *out += caps_.bold;
            if (p.blink) *out += caps_.blink;
            if (p.underline) *out += caps_.smul;
            if (p.reverse) *out += caps_.rev;
        }
        fg = bg = -1;  // setting the attributes gives the terminal its own colours back
    }
    if (p.fg < 0 || p.bg < 0) {
        if (fg != -1 || bg != -1) *out += caps_.op;
    } else {
        if (p.fg != fg) param(caps_.setaf, p.fg, out);
        if (p.bg != bg) param(caps_.setab, p.bg, out);
    }
    pen_ = p;
    pen_known_ = true;
}

void TermPainter::cell(int i, const uint8_t* image, bool mono, std::string* out) {
    uint8_t g;
    Pen p = pen_of(image[i * 2], image[i * 2 + 1], mono, &g);
    set_pen(p, out);
    *out += glyph_[g];
    // After the last column the terminal may wrap or wait: the next cell moves.
    if (++col_ >= VIDEO_COLS) row_ = -1;
}

void TermPainter::paint(const uint8_t* shown, const uint8_t* image, bool full, bool mono,
                        int cursor, int col, int row, int rows, int cols, std::string* out) {
    if (full) {
        // Cleared in the terminal's own colours, so that what lies beyond the
        // 80x25 grid of a larger window stays plain.
        release(out);
        *out += caps_.clear;
        row_ = col_ = 0;
    }
    if (cursor != cursor_ && cursor_ != 0) {
        // Hidden while the cells change, so that it does not run across them.
        *out += caps_.civis;
        cursor_ = 0;
    }
    bool skip_last = caps_.last_cell_scrolls && rows == VIDEO_ROWS && cols == VIDEO_COLS;
    for (int r = 0; r < VIDEO_ROWS; ++r) {
        int c = 0;
        while (c < VIDEO_COLS) {
            int i = r * VIDEO_COLS + c;
            bool same =
                !full && shown[i * 2] == image[i * 2] && shown[i * 2 + 1] == image[i * 2 + 1];
            if (same || (skip_last && i == VIDEO_COLS * VIDEO_ROWS - 1)) {
                ++c;
                continue;
            }
            // A short run of unchanged cells in the current colours is cheaper
            // written again than skipped with a move.
            if (row_ == r && col_ < c && c - col_ <= SKIP_REWRITE) {
                size_t bytes = 0;
                bool cheap = pen_known_;
                for (int k = col_; k < c && cheap; ++k) {
                    uint8_t g;
                    int j = r * VIDEO_COLS + k;
                    cheap = pen_of(image[j * 2], image[j * 2 + 1], mono, &g) == pen_;
                    bytes += glyph_[g].size();
                }
                if (cheap && bytes <= SKIP_REWRITE)
                    while (col_ < c) cell(r * VIDEO_COLS + col_, image, mono, out);
            }
            move(r, c, out);
            cell(i, image, mono, out);
            ++c;
        }
    }
    if (cursor != 0) {
        move(row, col, out);
        if (cursor != cursor_)
            *out += cursor == 2 && !caps_.cvvis.empty() ? caps_.cvvis : caps_.cnorm;
    } else if (cursor_ != 0) {
        *out += caps_.civis;
    }
    cursor_ = cursor;
}

void TermPainter::release(std::string* out) {
    if (!pen_known_ || !(pen_ == Pen{})) {
        *out += caps_.sgr0;
        *out += caps_.op;
    }
    pen_ = Pen{};
    pen_known_ = true;
    row_ = col_ = -1;
    cursor_ = -1;
}
