// The bytes that bring a terminal from one 80x25 screen image to the next:
// only the cells that changed, the cursor moved only where it must, and an
// attribute sent only when it differs from the one the terminal already has.
// (ncurses would end every update by resetting the attributes, and send them
// again with the next character typed.) The terminal's escape strings come
// from terminfo; this is pure and keeps its own idea of the terminal's state.
#pragma once

#include <cstdint>
#include <string>

// The terminfo strings used, padding removed; an empty one is missing.
struct PaintCaps {
    std::string clear, cup, hpa;         // clear screen, cursor address, column address
    std::string sgr, sgr0;               // set attributes, all off
    std::string bold, blink, rev, smul;  // used where sgr is missing
    std::string setaf, setab, op;        // colours, default colours
    std::string civis, cnorm, cvvis;     // cursor hidden, normal, very visible
    bool last_cell_scrolls = false;      // writing the bottom-right cell scrolls (no xenl)
};

enum PaintDepth { PAINT_MONO, PAINT_8, PAINT_16 };

struct Pen {
    int fg = -1, bg = -1;  // terminal colour numbers, -1 the terminal's own
    bool bold = false, blink = false, underline = false, reverse = false;
    bool operator==(const Pen&) const = default;
};

class TermPainter {
   public:
    void init(const PaintCaps& caps, PaintDepth depth);
    // The glyph of each cp437 byte (what the terminal can show of it).
    void set_glyph(uint8_t ch, char32_t glyph);

    // Appends to out what turns the terminal from `shown` into `image` (every
    // cell when full, after clearing the screen), then shows the cursor:
    // cursor 0 hidden, 1 underline, 2 block, at (col, row).
    void paint(const uint8_t* shown, const uint8_t* image, bool full, bool mono, int cursor,
               int col, int row, int rows, int cols, std::string* out);

    // Plain attributes and no known position: what to send before another
    // writer (ncurses, the shell) takes the terminal, which expects it so.
    void release(std::string* out);

   private:
    Pen pen_of(uint8_t ch, uint8_t attr, bool mono, uint8_t* glyph_ch) const;
    void move(int row, int col, std::string* out);
    void set_pen(const Pen& p, std::string* out);
    void cell(int i, const uint8_t* image, bool mono, std::string* out);

    PaintCaps caps_;
    PaintDepth depth_ = PAINT_MONO;
    std::string glyph_[256];
    // What the terminal has now; -1 row: position unknown.
    int row_ = -1, col_ = -1;
    Pen pen_{};
    bool pen_known_ = false;
    int cursor_ = -1;  // visibility as last sent, -1 unknown
};
