// The memorandum: free text of up to 50 lines of 80 characters tied to an
// owner record (inventory item, group, customer, vendor, customer order) by a
// 4-byte memo link, its editor window (Alt-M), the window listing the editing
// keys (F1 in the editor) and the deletion of a memorandum with its owner.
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

struct DbFile;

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

// The DbFile of MEMO.DAT. Its data buffer is the editor's 4050-byte text
// buffer, its length word the editor's length word, and its key buffer holds
// "MEMO.DAT" whenever no call is running, so that a screen opens the file with
// db_call_err(B_OPEN, &memo_file) and closes it with B_CLOSE. The screens that
// own memo links open it when they start and close it when they end; every
// operation below expects it open.
extern DbFile memo_file;

// The editor's text buffer and memo_file's data buffer. Lines past the line
// count and bytes after a line's NUL carry no meaning.
extern MemoRecord memo_text;

// Reads the MEMO.DAT record of *link (a non-zero link) into memo_text with Get
// Direct. Returns its line count (1..50), or 0 when the read failed (shown in
// the error box); memo_text then holds one empty line.
int memo_read(const uint8_t* link);

// Stores the first `lines` lines of memo_text: Update of the record memo_read
// made current when `update` is non-zero, else Insert of a new record; then
// writes the record's position into *link. Returns 0, or the failing call's
// status (shown in the error box); after a failed Insert or Update the link is
// left as it was.
int memo_write(uint8_t* link, int lines, int update);

// Owner binding for the Alt-M hotkey, set by a screen before it registers
// memo_hotkey: the memo link inside the screen's record buffer, the screen's
// DbFile, and the size in bytes of that DbFile's record buffer (the longest
// record memo_hotkey may read back into it). With memo_owner_size 0 the value
// of the owner's length word when Alt-M is pressed is taken as the size.
extern uint8_t* memo_link;
extern DbFile* memo_owner;
extern int memo_owner_size;

// Window positions, kept for the whole run and moved with Scroll Lock and
// the arrows: the memorandum window (initially 19, 6) and its help window
// (initially 9, 5).
extern int memo_win_col;
extern int memo_win_row;
extern int memo_help_col;
extern int memo_help_row;

// Opens the memorandum of *link in its window and edits it until Esc or F10.
// Returns KEY_F10 (0x144) when the memorandum was saved (Insert for a link of 0,
// else Update; the record position is then written into the link), 27
// otherwise (nothing changed, Esc then CONTINUE, or nothing written). The link
// stays owned by the caller; MEMO.DAT must be open.
int memo_edit(uint8_t* link);

// Deletes the MEMO.DAT record of *link. Returns 0 when the link is null or 0
// or the record was deleted, else the record manager's status (shown in the
// error box). The link itself is left as it is: its owner is going away.
int memo_delete(uint8_t* link);

// The Alt-M hotkey handler (register with key 0x132, nest 1): reads the
// current owner record again, edits its memorandum and, when that was saved,
// updates the owner and reads it back. Without a current owner record it
// shows "No matching record found" and opens nothing.
void memo_hotkey();

// The window listing the editing keys; closes with Esc.
void memo_help();
