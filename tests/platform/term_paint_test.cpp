// The painter's bytes for an xterm-like terminal: moves, attributes, and
// what it leaves out.
#include "platform/term_paint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/pc.h"

namespace {

// Compares the painter's output, byte for byte, with escape sequences worked out by hand.
// xterm_like supplies the terminfo strings, and Painted keeps two grids of character and attribute
// bytes: put edits image, while paint asks for the bytes that turn shown into image and then
// copies one over the other. The painter also remembers pen and cursor between calls, so the steps
// of a test depend on those before them.
PaintCaps xterm_like(bool xenl = true) {
    PaintCaps c;
    c.clear = "<clear>";
    c.cup = "\x1b[%i%p1%d;%p2%dH";
    c.hpa = "\x1b[%i%p1%dG";
    c.sgr = "\x1b[0%?%p6%t;1%;%?%p2%t;4%;%?%p1%p3%|%t;7%;%?%p4%t;5%;m";
    c.sgr0 = "\x1b[m";
    c.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m";
    c.setab = "\x1b[4%p1%dm";
    c.op = "\x1b[39;49m";
    c.civis = "<hide>";
    c.cnorm = "<show>";
    c.last_cell_scrolls = !xenl;
    return c;
}

struct Painted {
    TermPainter p;
    uint8_t shown[VIDEO_BYTES];
    uint8_t image[VIDEO_BYTES];
    explicit Painted(bool xenl = true) {
        p.init(xterm_like(xenl), PAINT_16);
        for (int c = 0; c < 256; ++c)
            p.set_glyph(uint8_t(c), c >= 0x20 && c < 0x7F ? char32_t(c) : U'.');
        for (int i = 0; i < VIDEO_BYTES; i += 2) image[i] = ' ', image[i + 1] = 0x07;
        std::string out;
        // The first paint passes true where later ones pass false, and its output is dropped; the
        // copy after it gives each test a blank grey-on-black screen to start from.
        p.paint(shown, image, true, false, 0, 0, 25, 25, 80, &out);
        std::memcpy(shown, image, sizeof shown);
    }
    void put(int col, int row, uint8_t ch, uint8_t attr) {
        image[(row * 80 + col) * 2] = ch;
        image[(row * 80 + col) * 2 + 1] = attr;
    }
    // The default row 25 lies just below the last row, 24, and cursor 0 asks for a hidden cursor.
    std::string paint(int cursor = 0, int col = 0, int row = 25, int rows = 25, int cols = 80) {
        std::string out;
        p.paint(shown, image, false, false, cursor, col, row, rows, cols, &out);
        std::memcpy(shown, image, sizeof shown);
        return out;
    }
};

TEST(TermPaint, SendsOnlyWhatDiffers) {
    Painted t;
    EXPECT_EQ(t.paint(), "") << "nothing changed";
    t.put(10, 5, 'A', 0x07);
    // %i in cup makes both numbers count from one, so column 10, row 5 becomes 6;11.
    EXPECT_EQ(t.paint(), "\x1b[6;11HA") << "grey on black is what the terminal has";
    t.put(11, 5, 'B', 0x07);
    EXPECT_EQ(t.paint(), "B") << "the cursor is there already";
    t.put(12, 5, 'C', 0x0F);
    EXPECT_EQ(t.paint(), "\x1b[97mC") << "only the foreground changed";
    t.put(13, 5, 'D', 0x1F);
    // Background 1 is blue in PC order but 4 in ANSI order, hence 44.
    EXPECT_EQ(t.paint(), "\x1b[44mD") << "only the background changed";
    t.put(14, 5, 'E', 0x9F);
    // sgr begins with 0, which clears the colours too, so both have to follow it.
    EXPECT_EQ(t.paint(), "\x1b[0;5m\x1b[97m\x1b[44mE") << "blink on resets, then the colours";
    t.put(15, 5, 'F', 0x1F);
    EXPECT_EQ(t.paint(), "\x1b[0m\x1b[97m\x1b[44mF") << "blink off";
    t.put(18, 5, 'G', 0x1F);  // two blank cells of another pen between: a move
    EXPECT_EQ(t.paint(), "\x1b[19GG");
    t.put(20, 5, 'H', 0x1F);
    t.put(19, 5, ' ', 0x1F);
    EXPECT_EQ(t.paint(), " H") << "a short run in the same pen is written rather than moved over";
    EXPECT_EQ(t.paint(1, 3, 2), "\x1b[3;4H<show>");
    EXPECT_EQ(t.paint(1, 3, 2), "");
    EXPECT_EQ(t.paint(), "<hide>");
}

TEST(TermPaint, TheBottomRightCellNeverScrollsTheTerminal) {
    Painted wraps(false);
    wraps.put(79, 24, 'Z', 0x07);
    EXPECT_EQ(wraps.paint(0, 0, 25, 25, 80), "") << "an 80x25 terminal without xenl would scroll";
    // paint copied Z into shown although it was not sent, so another character is needed to make
    // the cell differ.
    wraps.put(79, 24, 'Y', 0x07);
    EXPECT_EQ(wraps.paint(0, 0, 25, 30, 100), "Y") << "in a larger window it is no corner";
    Painted fine;
    fine.put(79, 24, 'Z', 0x07);
    EXPECT_EQ(fine.paint(), "\x1b[25;80HZ");
    fine.put(0, 0, 'X', 0x07);
    EXPECT_EQ(fine.paint(), "\x1b[1;1HX") << "after the last column the position is not trusted";
}

}  // namespace
