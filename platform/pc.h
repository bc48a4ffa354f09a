// The PC the program runs on: video memory, BIOS keyboard and shift state,
// timer tick, speaker, the first printer port, DOS services and the clock.
// The program above this layer calls only these operations; on Linux they are
// provided by a terminal backend (or the headless one in tests), see backend.h.
#pragma once

#include <cstdint>

#include "platform/keys.h"

// ---- Video ---------------------------------------------------------------

inline constexpr int VIDEO_COLS = 80;
inline constexpr int VIDEO_ROWS = 25;
inline constexpr int VIDEO_BYTES = VIDEO_COLS * VIDEO_ROWS * 2;

// Video memory of the segment 0xB800 (colour) or 0xB000 (monochrome): 25 rows
// of 80 cells, the character (cp437) then the attribute, cell (col, row) at
// byte row * 160 + col * 2. Any other segment gives nullptr. The presenter
// shows the segment of the current video mode.
uint8_t* bios_video_memory(uint16_t segment);

// The current video mode: 7 on a monochrome display (no colour support or
// NO_COLOR set), else 3.
int bios_video_mode();

// The hardware cursor of page 0. A position outside the 80x25 grid hides it.
void bios_cursor_set(int col, int row);
int bios_cursor_col();
int bios_cursor_row();
// Cursor shape by scan lines, as BIOS service 01h: start 0 shows a block,
// start 6 or more an underline, bit 0x20 of start hides the cursor.
void bios_cursor_shape(int start, int end);

// Shows the video memory on the real screen now. The layer does this by
// itself before every wait for a key; the program calls it where a screen
// must be seen without waiting (the processing box).
void video_present();

// ---- Keyboard --------------------------------------------------------------

// The shift-state byte (0040:0017): KF_SCROLL, KF_NUM, KF_CAPS, KF_INSERT.
// The program may change it (a test of Scroll Lock does); the layer keeps it.
extern uint8_t kbd_flags;

// Non-zero when a key waits; never blocks.
int bios_key_ready();
// Waits for a key and returns its code (see keys.h).
int bios_key_read();

// The keyboard-interrupt hook: called whenever the layer changes kbd_flags,
// with the keystroke that changed it. Returns the previous hook (nullptr for
// none) so that the caller can restore it.
using KbdHook = void (*)();
KbdHook kbd_hook_get();
void kbd_hook_set(KbdHook hook);

// ---- Timer and speaker ------------------------------------------------------

// The BIOS tick counter (0040:006C): 18.2 ticks a second, counted from
// midnight, wrapping at 0x1800B0 ticks.
uint32_t bios_ticks();
// Rings the speaker once (a beep or a whole tune); never holds the program.
void speaker_signal();

// ---- Printer port (BIOS service 17h, printer 0) ---------------------------

// Status bits as the BIOS returns them: 0x80 not busy, 0x40 acknowledge,
// 0x20 paper out, 0x10 selected, 0x08 I/O error, 0x01 time-out.
int bios_printer_status();
// Sends one byte; returns the status after it.
int bios_printer_write(uint8_t ch);
// Not the BIOS's: names the current print job, or the next one when none is
// under way, by what it holds ("PO-000014", "Inventory valuation
// 20261221-1442"). A destination that makes a file of each job (pdf:DIR)
// names the file after it; a print command finds it in VANTOR_JOB_TITLE.
// The title lasts until the job ends.
void printer_job_title(const char* title);

// ---- DOS services -----------------------------------------------------------

// Runs the command interpreter (COMSPEC, else SHELL, else /bin/sh) with no
// arguments and the terminal in its normal mode; returns 0 when it ran, -1
// when it could not be started. The screen is shown again afterwards.
int dos_shell();

struct DosDateTime {
    int year;     // 1980..2099 style full year
    int month;    // 1..12
    int day;      // 1..31
    int weekday;  // 0 Sunday .. 6 Saturday
    int hour;     // 0..23
    int minute;   // 0..59
    int second;   // 0..59
    int hundredths;
};
// The local date and time.
DosDateTime dos_now();

// ---- Lifecycle --------------------------------------------------------------

// Starts the terminal backend unless a backend is already installed (tests
// install the headless one first). Returns 0, or -1 when there is no usable
// terminal (a message has then been written to stderr).
int platform_start();
// Gives the terminal back in its normal mode; safe to call more than once.
void platform_stop();
