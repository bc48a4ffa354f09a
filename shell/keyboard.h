// Keys, hotkeys, sounds, message boxes, the processing box, the key legend
// and the printer checks.
#pragma once

#include "platform/keys.h"
#include "platform/pc.h"

// ---- Keys --------------------------------------------------------------------

// Waits for a key: the pushed-back queue first, then the BIOS. Insert is never
// returned (its state is kbd_flags bit KF_INSERT); a key that runs a hotkey
// handler is consumed.
//
// No key is ever awaited inside a write transaction; the test build stops the
// program when one is (the release build waits).
int get_key();
int key_ready();      // non-zero when the BIOS holds a key
int key_read_bios();  // waits for the BIOS and returns its key code
// Pushes a key back for the next get_key; dropped when 10 are queued.
void key_push(int key);
// Empties the queue and discards every key the BIOS holds.
void key_flush();

// ---- Hotkeys -------------------------------------------------------------------

// Registers a handler for F1..F10, Shift-F1..Alt-F10 (0x154..0x171) or
// 0x110..0x132 (Alt-Q..Alt-M); any other key is ignored. nest 1: may run while
// another hotkey's handler runs (never over itself).
void hotkey_register(int key, int nest, void (*handler)());
// Removes the first registration of key: 1 when one was removed, else 0.
int hotkey_unregister(int key);
void hotkey_clear();

// ---- Sounds --------------------------------------------------------------------

void beep();
void tune_error();
void tune_verify();
void delay_ms(int ms);  // waits ms / 64 + 2 timer ticks

// ---- Message boxes -------------------------------------------------------------

struct Button {
    int col;  // set by message_box
    int row;  // 13
    const char* label;
    int hot_pos;  // position of the letter that chooses the button
};

// A centred box with buttons; keys are read straight from the BIOS, so no
// hotkey fires inside it. Returns the chosen button's index, or 27 for Esc.
int message_box(const char* text, const char* title, int min_width, Button* buttons, int count);
// "Error Message" with one "EXIT" button; the text is at most 74 characters.
// While a write transaction is open no key may be awaited (other users wait
// for its locks): the box is then held, its text kept, and 0 returned; it is
// shown by message_release once the transaction has ended or been aborted.
int error_box(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Shows the error boxes held while a transaction was open, in the order they
// were asked for. Called by the transaction helper after End or Abort, and
// by every key wait outside a transaction; nothing when none is held.
void message_release();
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

// ---- Printer -------------------------------------------------------------------

// Set when the user chose ABORT (or Esc) in the "Printer Error" box; cleared by
// every printer_ready.
extern int printer_aborted;

// Waits until printer 0 is ready, asking RETRY or ABORT: 1 ready, 0 aborted.
int printer_ready();
// 1 when sent, 0 when aborted.
int printer_putc(int ch);
// The "Printer Error" box for a printer status ("Printer is off line." ...),
// with the reason after it when one is given and not empty ("Printer is off
// line: no monospaced font installed."): true for RETRY, false for ABORT or
// Esc. Also asked for a finished print job that its destination did not take
// (bound at start-up, see platform/printer_port.h).
bool printer_job_retry(int status, const char* reason = nullptr);
// After a print job went to a file of its own: "Printed to PATH" on the
// status line (row 24, columns 0-55; the home directory as "~", a long path
// by its end), until the line is next written.
void printer_job_delivered(const char* path);
// Sends the formatted text (at most 311 characters); nothing once
// printer_aborted is set. Returns !printer_aborted.
int printer_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
