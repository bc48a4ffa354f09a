// The frame lines of a grid, and code texts laid into pictured fields.
#include <cctype>
#include <cstring>

#include "records/data_screen.h"

namespace {

enum : unsigned char {
    BX_H = 0xC4,  // ─
    BX_V = 0xB3,  // │
};

// One frame line: left corner, then per column its joint (the first column
// the left corner) and fill, then the right corner.
void frame_line(char* out, const int16_t* widths, int n, unsigned char left, unsigned char joint,
                unsigned char right, unsigned char fill) {
    int at = 0;
    for (int c = 0; c < n; ++c) {
        int w = widths[c];
        if (at + w + 2 > GRID_LINE_MAX) break;
        out[at++] = static_cast<char>(c == 0 ? left : joint);
        std::memset(out + at, fill, static_cast<size_t>(w - 1));
        at += w - 1;
    }
    out[at++] = static_cast<char>(right);
    out[at] = '\0';
}

}  // namespace

void grid_lines(const int16_t* widths, int n, const char* const* titles, char* top, char* title,
                char* rule, char* blank, char* bottom) {
    frame_line(top, widths, n, 0xDA, 0xC2, 0xBF, BX_H);
    frame_line(rule, widths, n, 0xC3, 0xC5, 0xB4, BX_H);
    frame_line(blank, widths, n, BX_V, BX_V, BX_V, ' ');
    frame_line(bottom, widths, n, 0xC0, 0xC1, 0xD9, BX_H);
    if (titles == nullptr || title == nullptr) return;
    frame_line(title, widths, n, BX_V, BX_V, BX_V, ' ');
    int at = 0;
    for (int c = 0; c < n && at + widths[c] < GRID_LINE_MAX; ++c) {
        int cells = widths[c] - 1;
        int len = static_cast<int>(std::strlen(titles[c]));
        if (len > cells) len = cells;
        std::memcpy(title + at + 1 + (cells - len) / 2, titles[c], static_cast<size_t>(len));
        at += widths[c];
    }
}

void put_code(char* field, int width, const char* code) {
    int i = 0;
    for (; code != nullptr && code[i] != '\0' && i < width; ++i)
        field[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(code[i])));
    for (; i < width; ++i) field[i] = ' ';
    field[width] = '\0';
}
