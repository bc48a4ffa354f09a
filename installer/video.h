// The installer's screen: text, attributes and boxes written straight into
// video memory, and a stack of saved whole screens. Columns 1..80 and rows
// 1..25; anything outside the screen is left out.
#pragma once

#include <cstdint>

// Writes text (cp437) at (col, row) in attr.
void vid_text(int col, int row, uint8_t attr, const char* text);

// Writes the characters of text at (col, row), keeping the attributes there.
void vid_chars(int col, int row, const char* text);

// Gives every cell of the rectangle (left, top) .. (right, bottom) attr.
void vid_attr(int left, int top, int right, int bottom, uint8_t attr);

// Fills the whole screen with blanks in attr and puts the cursor home.
void vid_clear(uint8_t attr);

// A single-line box from (left, top) to (right, bottom) in attr, blank inside,
// the title (when not empty) on the top line from column left + 2 with a blank
// either side, and a shadow in 0x08 over the two columns right of the box
// (rows top + 1 .. bottom + 1) and the row below it (columns left + 2 ..
// right + 1).
void vid_box(int left, int top, int right, int bottom, uint8_t attr, const char* title);

// ---- The screen-save stack ----------------------------------------------------
//
// Saved copies of the whole screen (4000 bytes each) on the heap. A fault in
// its use (a stack used before it was set up, a bad index) clears the screen,
// writes "Err=<n> Parm=<p>. Program aborted." on the first line and ends the
// program with status 0.

enum : int {
    VID_ERR_NO_STACK = 1,   // used before vid_stack_init; Parm 0
    VID_ERR_BAD_INDEX = 2,  // restore or drop of no saved screen; Parm the index
};

// Sets up the stack for up to depth saved screens (a new set-up drops any
// saved ones).
void vid_stack_init(int depth);

// Saves the screen onto the stack and returns its index, or -1 when there is
// no memory left for it (or the stack is full): the speaker beeps and "Not
// Enough Video Memory" shows centred on row 25.
int vid_save();

// Copies the saved screen back onto the screen; the copy stays saved.
void vid_restore(int index);

// Frees a saved screen; its index may be given out again.
void vid_drop(int index);
