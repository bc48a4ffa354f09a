// The text screen and windows: cells written straight into video memory,
// saved rectangles, frames, moving pop-ups, and the string helpers of the
// editors. Nothing is clipped: callers keep texts and rectangles on screen; a
// text written past column 79 continues on the next row.
//
// The popup convention every window follows: remember the cursor with
// cursor_get, cursor_hide, save_rect of the window including its shadow
// (w + 2 by h + 1 with FR_SHADOW), draw with explode_frame or draw_frame, run,
// restore_rect, free_rect, cursor_restore.
#pragma once

#include <cstdint>

#include "platform/pc.h"

// Frame sets, 12 cp437 characters: the four corners (top-left, top-right,
// bottom-left, bottom-right), top, bottom, left and right edges, left tee,
// right tee, top tee, bottom tee.
extern const uint8_t FRAME_SINGLE[12];  // pull-downs, help boxes, popup lists, editors
extern const uint8_t FRAME_DOUBLE[12];  // message boxes, processing box, data screens
extern const uint8_t FRAME_BUTTON[12];  // push buttons

enum : int {
    FR_FILL = 0x01,     // blank the inside first
    FR_RULE = 0x02,     // horizontal rule on the frame's third row
    FR_TICK_TL = 0x04,  // corner ticks
    FR_TICK_BL = 0x08,
    FR_TICK_TR = 0x10,
    FR_TICK_BR = 0x20,
    FR_SHADOW = 0x40,  // drop shadow right and below
};

// Window-moving limits of move_window (inclusive); rows 1..23 after start-up.
extern uint8_t win_min_col;
extern uint8_t win_max_col;
extern uint8_t win_min_row;
extern uint8_t win_max_row;

// A saved rectangle: w x h cells in video memory layout, row after row. Owned
// by whoever called save_rect; free it with free_rect after the last restore.
using SavedRect = uint8_t*;

// Selects the video memory by the BIOS video mode (B000 for mode 7, else B800).
void screen_init();
// The video memory in use (B000:0000 until screen_init has run).
uint8_t* screen_memory();

void cursor_hide();                 // cursor to column 0, row 25 (off screen)
void cursor_set(int col, int row);  // BIOS set-cursor, page 0
int cursor_get();                   // row * 256 + column
void cursor_restore(int pos);       // cursor_set(pos & 0xFF, pos >> 8)

void put_cell(int col, int row, int attr, int ch);
void put_chars(int col, int row, const char* text);  // characters only; attributes stay
void put_text(int col, int row, int attr, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
// Writes exactly width cells: the formatted text cut at width or padded with blanks.
void put_text_width(int col, int row, int attr, int width, const char* fmt, ...)
    __attribute__((format(printf, 5, 6)));
void fill_rect(int col, int row, int w, int h, int attr);   // blanks in attr
void paint_rect(int col, int row, int w, int h, int attr);  // attributes only
// Swaps foreground and background colour; blink and intensity stay.
int attr_reverse(int attr);
void reverse_rect(int col, int row, int w, int h);

// Returns nullptr when memory runs out; then nothing was copied.
SavedRect save_rect(int col, int row, int w, int h);
// Copies the cells back; does not free. A null buffer does nothing.
void restore_rect(int col, int row, int w, int h, SavedRect saved);
void free_rect(SavedRect saved);  // null is allowed
void copy_rect(int col, int row, int w, int h, int dest_col, int dest_row);
// dir 0 left, 1 right, 2 up, 3 down, by n cells; the vacated strip is blanked in attr.
void scroll_rect(int dir, int col, int row, int w, int h, int n, int attr);

void draw_frame(int col, int row, int w, int h, int attr, const uint8_t* frame_set, int flags);
// Grows the frame from the centre to its full size, then draws it with all flags.
void explode_frame(int col, int row, int w, int h, int attr, const uint8_t* frame_set, int flags);

// Moves a window by one cell for an arrow key, within the win_ limits. w and h
// are the saved rectangle's size (frame plus shadow when shadow is 1); saved
// holds what lies under the window and is kept up to date. Other keys and
// refused moves change nothing.
void move_window(int key, int* col, int* row, int w, int h, int shadow, SavedRect saved);

// 1 for the four arrow keys.
int is_arrow(int key);
// 'a'..'z' as 'A'..'Z'; every other key as it is.
int fold_upper(int key);
// An arrow with Scroll Lock on: it moves the active window instead of acting
// in it.
int scroll_arrow(int key);
// For such a key the window (w x h saved cells with its shadow, at *col, *row,
// over saved) moves by one cell and 1 is returned; any other key returns 0.
int scroll_move(int key, int* col, int* row, int w, int h, SavedRect saved);

// A static string of n copies of ch (n < 0 gives ""); valid until the next call.
// At most 245 characters.
const char* repeat_char(int ch, int n);
// Copies until n characters or the terminator have been copied, then terminates.
char* text_copy_n(char* dst, const char* src, int n);
// Positions count from 1; the buffers must be large enough.
void text_delete(char* s, int pos, int n);
void text_put_char(int ch, char* s, int pos);
void text_insert_char(int ch, char* s, int pos);
