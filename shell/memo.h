// The memorandum's editor: free text of up to 50 lines of 80 characters in
// its window, and the window listing the editing keys (F1 in the editor).
// The memorandum's record in MEMO.DAT, the owner's link to it and Alt-M are
// records/memo_file.h's.
//
// MEMO.DAT record: n lines of 81 bytes, 1 <= n <= 50 (81 to 4050 bytes). Line
// k occupies bytes 81k .. 81k + 80: up to 80 cp437 characters, a NUL, then
// bytes without meaning. The line count is the record length / 81. The record
// does not name its owner; the owner finds it by its record position.
//
// Memo link: 4 bytes inside the owner's record buffer holding the little-endian
// record position of the MEMO.DAT record (Get Position), 0 for none. The link
// may lie at any byte offset; it is only ever read and written with memcpy.
#pragma once

#include <cstdint>

enum : int {
    MEMO_LINE_CHARS = 80,                               // characters in a line
    MEMO_LINE_BYTES = 81,                               // a line and its NUL
    MEMO_MAX_LINES = 50,                                // lines in a memorandum
    MEMO_BUF_BYTES = MEMO_LINE_BYTES * MEMO_MAX_LINES,  // 4050: the largest record
    MEMO_LINK_BYTES = 4,                                // size of a memo link
};

// The text of a memorandum as stored in MEMO.DAT (its first line count lines).
struct MemoRecord {
    char lines[MEMO_MAX_LINES][MEMO_LINE_BYTES];
};

// The editor's text buffer and memo_file's data buffer. Lines past the line
// count and bytes after a line's NUL carry no meaning.
extern MemoRecord memo_text;

// Window positions, kept for the whole run and moved with Scroll Lock and
// the arrows: the memorandum window (initially 19, 6) and its help window
// (initially 9, 5).
extern int memo_win_col;
extern int memo_win_row;
extern int memo_help_col;
extern int memo_help_row;

// The editor window over memo_text, edited until Esc or F10. Once the window
// is drawn and memo_text cleared, load fills memo_text and returns its line
// count (0: a new memorandum). Leaving after a change (F10, or Esc and then
// SAVE in the verify box) calls store with the line count and whether load
// found a text; store returns 0 when the text was kept. Returns KEY_F10 when
// it was, 27 otherwise (nothing changed, Esc then CONTINUE, or store failed).
// Beeps and returns 27 while the window is already open.
int memo_edit_text(int (*load)(), int (*store)(int lines, int loaded));

// The window listing the editing keys; closes with Esc.
void memo_help();
