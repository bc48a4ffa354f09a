// Video memory as the installer writes it: the monochrome buffer when the
// display is monochrome, else the colour one.
#include "installer/video.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/pc.h"

namespace {

// Writes text, attributes and boxes as pairs of character and attribute bytes into the buffer of
// the current video mode, and keeps copies of whole screens in numbered slots. The drawing
// functions clip cell by cell through put, put_char and set_attr. Of the code here only the fault
// path calls video_present. vid_stack_init must run before a save, restore or drop, and an index
// from vid_save holds until it is dropped or the stack is set up again.
uint8_t* video() { return bios_video_memory(bios_video_mode() == 7 ? 0xB000 : 0xB800); }

bool on_screen(int col, int row) {
    return col >= 1 && col <= VIDEO_COLS && row >= 1 && row <= VIDEO_ROWS;
}

// Needs a position on the screen. Column 5, row 3 gives 2 * 160 + 4 * 2 = byte 328.
uint8_t* cell(int col, int row) { return video() + (row - 1) * VIDEO_COLS * 2 + (col - 1) * 2; }

void put(int col, int row, uint8_t ch, uint8_t attr) {
    if (!on_screen(col, row)) return;
    uint8_t* c = cell(col, row);
    c[0] = ch;
    c[1] = attr;
}

void put_char(int col, int row, uint8_t ch) {
    if (on_screen(col, row)) cell(col, row)[0] = ch;
}

void set_attr(int col, int row, uint8_t attr) {
    if (on_screen(col, row)) cell(col, row)[1] = attr;
}

const uint8_t BOX_TL = 0xDA, BOX_TR = 0xBF, BOX_BL = 0xC0, BOX_BR = 0xD9;
const uint8_t BOX_H = 0xC4, BOX_V = 0xB3;
const uint8_t SHADOW = 0x08;

// The vector does not free the copies itself: vid_drop and vid_stack_init do.
std::vector<uint8_t*> stack;  // nullptr for a free slot
// Kept apart from the vector's size, because a stack of depth 0 is set up too: there vid_save
// returns -1 instead of faulting.
bool stack_ready = false;

[[noreturn]] void stack_fault(int err, int parm) {
    char text[80];
    std::snprintf(text, sizeof text, "Err=%d Parm=%d. Program aborted.", err, parm);
    vid_clear(0x07);
    vid_text(1, 1, 0x07, text);
    video_present();
    platform_stop();
    // The terminal gives its own screen back, so the reason goes to stderr too.
    std::fprintf(stderr, "%s\n", text);
    std::exit(0);
}

// Also false for a freed slot, so a second drop ends in stack_fault and not in a second delete.
bool saved(int index) { return index >= 0 && index < int(stack.size()) && stack[index]; }

}  // namespace

void vid_text(int col, int row, uint8_t attr, const char* text) {
    for (int i = 0; text[i]; ++i) put(col + i, row, static_cast<uint8_t>(text[i]), attr);
}

void vid_chars(int col, int row, const char* text) {
    for (int i = 0; text[i]; ++i) put_char(col + i, row, static_cast<uint8_t>(text[i]));
}

void vid_attr(int left, int top, int right, int bottom, uint8_t attr) {
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col) set_attr(col, row, attr);
}

void vid_clear(uint8_t attr) {
    for (int row = 1; row <= VIDEO_ROWS; ++row)
        for (int col = 1; col <= VIDEO_COLS; ++col) put(col, row, ' ', attr);
    bios_cursor_set(0, 0);
}

void vid_box(int left, int top, int right, int bottom, uint8_t attr, const char* title) {
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col) {
            uint8_t ch = ' ';
            bool edge_row = row == top || row == bottom;
            bool edge_col = col == left || col == right;
            if (edge_row && edge_col) {
                ch = row == top ? (col == left ? BOX_TL : BOX_TR) : (col == left ? BOX_BL : BOX_BR);
            } else if (edge_row) {
                ch = BOX_H;
            } else if (edge_col) {
                ch = BOX_V;
            }
            put(col, row, ch, attr);
        }
    // "TRANSFER PROGRAM" in a box from column 18 gets its blanks at 20 and 37 and its text at 21
    // to 36. A title is not cut to the box width.
    if (title && *title) {
        put(left + 2, top, ' ', attr);
        vid_text(left + 3, top, attr, title);
        put(left + 3 + int(std::strlen(title)), top, ' ', attr);
    }
    // Changes attributes only, so the characters under the shadow stay readable.
    vid_attr(right + 1, top + 1, right + 2, bottom + 1, SHADOW);
    vid_attr(left + 2, bottom + 1, right + 1, bottom + 1, SHADOW);
}

void vid_stack_init(int depth) {
    // Must come before assign, which would lose the pointers.
    for (uint8_t* s : stack) delete[] s;
    stack.assign(depth > 0 ? depth : 0, nullptr);
    stack_ready = true;
}

int vid_save() {
    if (!stack_ready) stack_fault(VID_ERR_NO_STACK, 0);
    // The lowest free slot is taken, so slots may be dropped in any order.
    for (int i = 0; i < int(stack.size()); ++i) {
        if (stack[i]) continue;
        // With nothrow a failed allocation reaches the message below instead of throwing.
        uint8_t* copy = new (std::nothrow) uint8_t[VIDEO_BYTES];
        if (!copy) break;
        std::memcpy(copy, video(), VIDEO_BYTES);
        stack[i] = copy;
        return i;
    }
    static const char message[] = "Not Enough Video Memory";
    speaker_signal();
    // The 23 characters start at (80 - 23) / 2 + 1 = column 29.
    vid_text((VIDEO_COLS - int(sizeof message - 1)) / 2 + 1, VIDEO_ROWS, 0x4F, message);
    return -1;
}

void vid_restore(int index) {
    if (!stack_ready) stack_fault(VID_ERR_NO_STACK, 0);
    if (!saved(index)) stack_fault(VID_ERR_BAD_INDEX, index);
    std::memcpy(video(), stack[index], VIDEO_BYTES);
}

void vid_drop(int index) {
    if (!stack_ready) stack_fault(VID_ERR_NO_STACK, 0);
    if (!saved(index)) stack_fault(VID_ERR_BAD_INDEX, index);
    delete[] stack[index];
    stack[index] = nullptr;
}
