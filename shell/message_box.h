// The boxes that talk to the user: message, error and verify boxes, the box
// of text to read, the processing box, and the key legend on row 23.
#pragma once

#include <cstdint>

// ---- Message boxes -------------------------------------------------------------

struct Button {
    int col;  // set by message_box
    int row;  // 13
    const char* label;
    int hot_pos;  // position of the letter that chooses the button
};

// A centred box with buttons; keys are read straight from the BIOS, so no
// hotkey fires inside it. A '\n' in text starts its second (last) line. Returns the chosen button's
// index, or 27 for Esc.
int message_box(const char* text, const char* title, int min_width, Button* buttons, int count);
// The last box other than a "Verify" question shown since the last clear, as
// "Title: text" ("Error Message: BTRIEVE error on status 46."), "" when none:
// for a program that runs the screens with no one watching (DEMOSET) and
// must say what stopped it.
const char* last_box_text();
void last_box_clear();
// "Error Message" with one "EXIT" button; the text is at most 74 characters.
// A record manager status ("BTRIEVE error on status %d.") gets the reason the
// record manager was given (recman_last_error: a server's message) as a
// second line when there is one; a program without a screen gets it after
// the text on the same line.
// While a write transaction is open no key may be awaited (other users wait
// for its locks): the box is then held, its text kept, and 0 returned; it is
// shown by message_release once the transaction has ended or been aborted.
int error_box(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// error_box for any other text that tells a record manager status: the
// reason, when there is one, is its second line.
int status_box(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A program without a screen (vanaux) takes the texts instead: when set,
// error_box hands each text to it at once (inside a transaction too) and
// shows, holds and waits for nothing.
extern void (*error_sink)(const char* text);
// Shows the error boxes held while a transaction was open, in the order they
// were asked for. Called by the transaction helper after End or Abort, and
// by every key wait outside a transaction; nothing when none is held.
void message_release();
// Forgets the boxes held so far: a save that is run again from the start
// (records/transaction.h) says only what its last run met.
void message_drop_held();
// "Verify" with the buttons action, "CONTINUE", "ABORT": 0 action, 1 CONTINUE,
// 2 ABORT, 27 Esc.
int verify_box(const char* action, int hot_pos, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
// The two-step confirmation before whole-file operations: 1 only when the user
// chose CONTINUE in both boxes.
int confirm_process(const char* title);

// A box of text the user reads until Esc, and may move with Scroll Lock and
// the arrows (it opens again where it was left): every other key beeps. The
// screen under it and the cursor are put back.
struct TextBox {
    int w, h;  // the frame; with its shadow w + 2 by h + 1 cells
    int attr;
    const uint8_t* frame;      // FRAME_SINGLE, FRAME_DOUBLE
    int flags;                 // explode_frame's (FR_)
    const char* title;         // on the box's second row,
    int title_col;             // this many cells in
    const char* const* lines;  // count lines, two cells in,
    int count;
    int first_row;  // from this many rows below the top edge
};
void text_box(const TextBox& box, int* col, int* row);

// "Processing...Please wait a moment."; always one open, then one close.
void wait_box_open();
void wait_box_close();
// While the box is open over a run through a file: "done" records (of
// "total", when total > 0) on the box's last inner row, drawn at most every
// two timer ticks (about 110 ms) so that a long run never looks hung and a
// short one costs nothing.
void wait_box_progress(long done, long total);

// ---- Key legend ----------------------------------------------------------------

struct LegendItem {
    const char* key;    // "F1"
    const char* label;  // "Help"
};

// The shared legend entries; a screen lists the ones it offers, e.g.
// const LegendItem* legend[] = {&LG_HELP, &LG_CONFIRM, &LG_CANCEL, nullptr};
extern const LegendItem LG_HELP;      // F1 Help
extern const LegendItem LG_PICK;      // F2 Pick List
extern const LegendItem LG_STAT;      // F3 Stat
extern const LegendItem LG_BOOKING;   // F3 Booking
extern const LegendItem LG_FIFO;      // F4 FIFO
extern const LegendItem LG_ANALYSIS;  // F4 Analysis
extern const LegendItem LG_LEDGER;    // F5 Ledger
extern const LegendItem LG_CONFIRM;   // F10 Confirm
extern const LegendItem LG_CANCEL;    // Esc Cancel
extern const LegendItem LG_CALC;      // Alt-C Calculator
extern const LegendItem LG_MEMO;      // Alt-M Memorandum
extern const LegendItem LG_PRINT;     // Alt-P Print

// Row 23 blanked in 0x30, then every item as its key in red and ":label",
// from column 0. A null-terminated list; an empty one leaves the row blank.
void show_legend(const LegendItem* const* list);
