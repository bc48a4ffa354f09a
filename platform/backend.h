// The seams under pc.h: a terminal, a clock and a printer port, each with a
// real implementation (terminal.cpp, clock.cpp, printer_port.cpp) and a
// headless twin for tests (headless.cpp). pc.cpp holds the PC state (video
// memory, cursor, shift flags, hook) and calls whichever backend is installed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pc.h"

struct ScreenImage {
    const uint8_t* cells;  // 4000 bytes, video memory layout
    bool mono;             // show as on a monochrome adapter
    int cursor_col;        // outside 0..79 / 0..24: hidden
    int cursor_row;
    bool cursor_block;  // block rather than underline
};

class Terminal {
   public:
    virtual ~Terminal() = default;
    // Brings the real screen in line with the image; sends only what changed
    // since the last call.
    virtual void present(const ScreenImage& image) = 0;
    // Waits up to timeout_ms (negative: for ever) for one key and returns its
    // code (keys.h; Shift+arrow carries KEY_SHIFT_BIT, F12 is KEY_F12), or -1
    // when none came in time.
    virtual int read_key(int timeout_ms) = 0;
    virtual void bell() = 0;
    // False when the screen can show no colour (the monochrome case).
    virtual bool has_colour() = 0;
    // The lock-key states the terminal can read (a Linux console's LEDs):
    // *known gets the KF_ bits it knows, the result their values.
    virtual uint8_t lock_state(uint8_t* known) = 0;
    // Hands the terminal over in its normal mode (for the OS shell), and
    // takes it back, drawing the whole screen anew at the next present.
    virtual void suspend() = 0;
    virtual void resume() = 0;
    // Runs the command interpreter between suspend and resume: 0 when it ran,
    // -1 when it could not be started.
    virtual int run_shell() = 0;
    // Final restore of the terminal; called once at shut-down.
    virtual void close() = 0;
};

class Clock {
   public:
    virtual ~Clock() = default;
    virtual uint32_t ticks() = 0;  // 18.2 Hz, from midnight
    virtual DosDateTime now() = 0;
};

class PrinterPort {
   public:
    virtual ~PrinterPort() = default;
    virtual int status() = 0;           // BIOS status byte
    virtual int write(uint8_t ch) = 0;  // status after the byte
    // The title of the current job, or of the next when none is under way
    // (see printer_job_title in pc.h).
    virtual void job_title(const std::string& title) { (void)title; }
};

// Installs the backends; the layer does not own them. Passing nullptr for the
// clock or the printer keeps the real one.
void platform_install(Terminal* terminal, Clock* clock, PrinterPort* printer);
bool platform_installed();

// The real backends (defined in terminal.cpp, clock.cpp, printer_port.cpp).
Terminal* terminal_open();  // nullptr when stdin/stdout is no terminal
// The real terminal on any pair of terminal descriptors with the given
// terminfo type (tests and benchmarks run it on a pty). The descriptors stay
// the caller's. nullptr when they are no terminal, the type is unknown or
// cannot place the cursor, or a terminal is already open in this process.
Terminal* terminal_open_fds(int in_fd, int out_fd, const char* term_type);
Clock* real_clock();
PrinterPort* real_printer_port();
