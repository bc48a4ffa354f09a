// Cells, rectangles and the cursor, written straight into video memory.
#include "shell/screen.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Draws cells of a character byte and an attribute byte into video memory, 160 bytes to a row.
// Writers fetch the memory through screen_memory, so screen_init has to run first for the mode's
// own segment to be used. Single cells and rectangles take their offset from cell_offset and leave
// out cells beyond the memory, while text runs step their own offset. save_rect and restore_rect
// pass cells through a heap copy that both walk row by row, so both need the same w and h;
// copy_rect and scroll_rect are built on that pair.
uint8_t win_min_col = 0;
uint8_t win_max_col = 79;
uint8_t win_min_row = 0;
uint8_t win_max_row = 24;

namespace {

uint8_t* video = nullptr;  // null until screen_init: the monochrome segment

// The byte offset of a cell, or -1 when it lies outside video memory. Texts
// may run on past column 79 into the next row, but never past the last cell.
int cell_offset(int col, int row) {
    // Column 5 of row 2 gives 2 * 160 + 5 * 2 = 330. Column 80 of row 0 gives 160, the first cell
    // of row 1, which is how a text runs on.
    int offset = row * 160 + col * 2;
    if (row < 0 || col < 0 || offset < 0 || offset >= VIDEO_BYTES) return -1;
    return offset;
}

void write_run(int col, int row, int attr, const char* text, int n) {
    uint8_t* mem = screen_memory();
    int offset = row * 160 + col * 2;
    if (row < 0 || col < 0) return;
    // The limit is tested on the attribute byte, so a cell is written whole or not at all.
    for (int i = 0; i < n && offset + 1 < VIDEO_BYTES; ++i, offset += 2) {
        mem[offset] = static_cast<uint8_t>(text[i]);
        mem[offset + 1] = static_cast<uint8_t>(attr);
    }
}

}  // namespace

void screen_init() { video = bios_video_memory(bios_video_mode() == 7 ? 0xB000 : 0xB800); }

uint8_t* screen_memory() { return video ? video : bios_video_memory(0xB000); }

void cursor_hide() { cursor_set(0, 25); }
void cursor_set(int col, int row) { bios_cursor_set(col, row); }
// Row and column share one int: row 12, column 40 gives 12 * 256 + 40 = 3112, which cursor_restore
// splits again.
int cursor_get() { return bios_cursor_row() * 256 + bios_cursor_col(); }
void cursor_restore(int pos) { cursor_set(pos & 0xFF, (pos >> 8) & 0xFF); }

void put_cell(int col, int row, int attr, int ch) {
    int offset = cell_offset(col, row);
    if (offset < 0) return;
    uint8_t* mem = screen_memory();
    mem[offset] = static_cast<uint8_t>(ch);
    mem[offset + 1] = static_cast<uint8_t>(attr);
}

void put_chars(int col, int row, const char* text) {
    uint8_t* mem = screen_memory();
    int offset = row * 160 + col * 2;
    if (row < 0 || col < 0) return;
    for (; *text && offset < VIDEO_BYTES; ++text, offset += 2)
        mem[offset] = static_cast<uint8_t>(*text);
}

void put_text(int col, int row, int attr, const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    write_run(col, row, attr, buf, static_cast<int>(strlen(buf)));
}

void put_text_width(int col, int row, int attr, int width, const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (width <= 0) return;
    // buf holds 511 characters and a terminator, so a greater width is cut to 511 before the
    // padding is written.
    if (width > static_cast<int>(sizeof buf) - 1) width = sizeof buf - 1;
    int len = static_cast<int>(strlen(buf));
    // The padding overwrites the terminator. That does no harm, because write_run goes by the
    // count and does not look for the end.
    if (len < width) memset(buf + len, ' ', width - len);
    write_run(col, row, attr, buf, width);
}

void fill_rect(int col, int row, int w, int h, int attr) {
    for (int y = row; y < row + h; ++y)
        for (int x = col; x < col + w; ++x) put_cell(x, y, attr, ' ');
}

void paint_rect(int col, int row, int w, int h, int attr) {
    uint8_t* mem = screen_memory();
    for (int y = row; y < row + h; ++y)
        for (int x = col; x < col + w; ++x) {
            int offset = cell_offset(x, y);
            if (offset >= 0) mem[offset + 1] = static_cast<uint8_t>(attr);
        }
}

// Bits 0-2 and 4-6 change places while bits 3 and 7 stay: 0x1E becomes 0x69, and a second call
// gives 0x1E back.
int attr_reverse(int a) { return ((a & 0x07) << 4) | (a & 0x80) | ((a >> 4) & 0x07) | (a & 0x08); }

void reverse_rect(int col, int row, int w, int h) {
    uint8_t* mem = screen_memory();
    for (int y = row; y < row + h; ++y)
        for (int x = col; x < col + w; ++x) {
            int offset = cell_offset(x, y);
            if (offset >= 0) mem[offset + 1] = static_cast<uint8_t>(attr_reverse(mem[offset + 1]));
        }
}

SavedRect save_rect(int col, int row, int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    auto* saved = static_cast<uint8_t*>(malloc(static_cast<size_t>(w) * h * 2));
    if (!saved) return nullptr;
    const uint8_t* mem = screen_memory();
    uint8_t* p = saved;
    for (int y = row; y < row + h; ++y)
        for (int x = col; x < col + w; ++x, p += 2) {
            // A cell outside video memory is stored as a blank in 0x07, so each cell keeps its
            // place in the buffer.
            int offset = cell_offset(x, y);
            p[0] = offset >= 0 ? mem[offset] : ' ';
            p[1] = offset >= 0 ? mem[offset + 1] : 0x07;
        }
    return saved;
}

void restore_rect(int col, int row, int w, int h, SavedRect saved) {
    if (!saved) return;
    uint8_t* mem = screen_memory();
    const uint8_t* p = saved;
    for (int y = row; y < row + h; ++y)
        for (int x = col; x < col + w; ++x, p += 2) {
            int offset = cell_offset(x, y);
            // The loop header still advances p here, so the cells after a skipped one stay aligned
            // with the buffer.
            if (offset < 0) continue;
            mem[offset] = p[0];
            mem[offset + 1] = p[1];
        }
}

void free_rect(SavedRect saved) { free(saved); }

void copy_rect(int col, int row, int w, int h, int dest_col, int dest_row) {
    // The whole source is read before anything is written, so the two rectangles may overlap. If
    // the buffer can't be had, restore_rect gets null and the screen stays as it is.
    SavedRect tmp = save_rect(col, row, w, h);
    restore_rect(dest_col, dest_row, w, h, tmp);
    free_rect(tmp);
}

void scroll_rect(int dir, int col, int row, int w, int h, int n, int attr) {
    if (n <= 0 || dir < 0 || dir > 3) return;
    // Left and right (0, 1) move along the width, up and down along the height.
    int extent = dir < 2 ? w : h;
    if (n >= extent) {  // everything moves out
        fill_rect(col, row, w, h, attr);
        return;
    }
    switch (dir) {
        case 0:  // left
            // With w 10 and n 3, the 7 columns from col + 3 move to col, then the 3 from col + 7
            // are blanked. The copy must come first, or blanks would replace cells still to be
            // moved.
            copy_rect(col + n, row, w - n, h, col, row);
            fill_rect(col + w - n, row, n, h, attr);
            break;
        case 1:  // right
            copy_rect(col, row, w - n, h, col + n, row);
            fill_rect(col, row, n, h, attr);
            break;
        case 2:  // up
            copy_rect(col, row + n, w, h - n, col, row);
            fill_rect(col, row + h - n, w, n, attr);
            break;
        default:  // down
            copy_rect(col, row, w, h - n, col, row + n);
            fill_rect(col, row, w, n, attr);
            break;
    }
}
