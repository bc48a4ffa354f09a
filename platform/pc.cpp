// The PC state the program sees (video memory, cursor, shift flags, keyboard
// hook) and the dispatch to the installed backends.
#include <cstdio>
#include <cstring>

#include "platform/backend.h"
#include "platform/printer_port.h"
#include "platform/recman/recman.h"

uint8_t kbd_flags = 0;

namespace {

uint8_t colour_ram[VIDEO_BYTES];
uint8_t mono_ram[VIDEO_BYTES];
int cursor_col = 0;
int cursor_row = 0;
bool cursor_block = false;

Terminal* terminal = nullptr;
Clock* clock_ = nullptr;
PrinterPort* printer = nullptr;
bool started = false;

constexpr int PRINT_POLL_MS = 250;

KbdHook hook = nullptr;
int lookahead = -1;         // a key seen by bios_key_ready, not yet read
bool shift_scroll = false;  // Scroll Lock set only for the Shift+arrow being handled

void flags_changed() {
    if (hook) hook();
}

void set_flags(uint8_t value) {
    if (value == kbd_flags) return;
    kbd_flags = value;
    flags_changed();
}

// Ends the momentary Scroll Lock of a Shift+arrow once the next key is asked for.
void end_shift_scroll() {
    if (!shift_scroll) return;
    shift_scroll = false;
    set_flags(kbd_flags & ~KF_SCROLL);
}

// The last lock-key reading of the terminal (a Linux console's LEDs).
uint8_t leds_known = 0;
uint8_t leds_state = 0;

// Takes over what the lock keys changed since the last reading, so that a
// state set otherwise (F12, the program) stays until the real key is pressed.
void merge_lock_leds() {
    if (!terminal) return;
    uint8_t known = 0;
    uint8_t state = terminal->lock_state(&known);
    uint8_t changed =
        static_cast<uint8_t>((known & ~leds_known) | (known & leds_known & (state ^ leds_state)));
    leds_known = known;
    leds_state = state;
    if (changed) set_flags(static_cast<uint8_t>((kbd_flags & ~changed) | (state & changed)));
}

// Turns a backend key into a delivered key, or -1 when the layer keeps it.
int take(int key) {
    if (key == KEY_F12) {  // Scroll Lock: toggles, like a lock key, and is not delivered
        set_flags(kbd_flags ^ KF_SCROLL);
        return -1;
    }
    if (key & KEY_SHIFT_BIT) {
        key &= ~KEY_SHIFT_BIT;
        if (!(kbd_flags & KF_SCROLL)) {
            shift_scroll = true;
            set_flags(kbd_flags | KF_SCROLL);
        }
        return key;
    }
    if (key == KEY_INSERT) set_flags(kbd_flags ^ KF_INSERT);
    return key;
}

bool ensure_started() {
    if (terminal) return true;
    return platform_start() == 0;
}

}  // namespace

void platform_install(Terminal* t, Clock* c, PrinterPort* p) {
    terminal = t;
    clock_ = c ? c : real_clock();
    printer = p ? p : real_printer_port();
}

bool platform_installed() { return terminal != nullptr; }

int platform_start() {
    if (terminal) {
        started = true;
        return 0;
    }
    Terminal* t = terminal_open();
    if (!t) return -1;
    platform_install(t, nullptr, nullptr);
    started = true;
    return 0;
}

void platform_stop() {
    if (!started || !terminal) return;
    started = false;
    terminal->close();
}

uint8_t* bios_video_memory(uint16_t segment) {
    if (segment == 0xB800) return colour_ram;
    if (segment == 0xB000) return mono_ram;
    return nullptr;
}

int bios_video_mode() {
    if (!ensure_started()) return 3;
    return terminal->has_colour() ? 3 : 7;
}

void bios_cursor_set(int col, int row) {
    cursor_col = col;
    cursor_row = row;
}

int bios_cursor_col() { return cursor_col; }
int bios_cursor_row() { return cursor_row; }

void bios_cursor_shape(int start, int /*end*/) {
    if (start & 0x20) {
        cursor_col = 0;
        cursor_row = VIDEO_ROWS;  // hidden
        return;
    }
    cursor_block = start < 6;
}

void video_present() {
    if (!ensure_started()) return;
    ScreenImage image;
    image.mono = !terminal->has_colour();
    image.cells = image.mono ? mono_ram : colour_ram;
    image.cursor_col = cursor_col;
    image.cursor_row = cursor_row;
    image.cursor_block = cursor_block;
    terminal->present(image);
}

int bios_key_ready() {
    if (!ensure_started()) return 0;
    if (lookahead >= 0) return 1;
    end_shift_scroll();
    merge_lock_leds();
    video_present();
    for (;;) {
        int key = terminal->read_key(0);
        if (key < 0) return 0;
        key = take(key);
        if (key >= 0) {
            lookahead = key;
            return 1;
        }
    }
}

int bios_key_read() {
    if (!ensure_started()) return KEY_ESC;
    if (lookahead >= 0) {
        int key = lookahead;
        lookahead = -1;
        return key;
    }
    end_shift_scroll();
    printer_port_end_job();
    // A report's snapshot lasts through its own Printer Error box, not past it.
    if (!printer_port_job_held()) recman_hold_snapshot(0);
    recman_idle();  // another process may write while the user thinks
    for (;;) {
        // A print command still running is looked at now and then; one that
        // failed asks RETRY or ABORT at once.
        bool printing = printer_port_poll();
        merge_lock_leds();
        video_present();
        int key = terminal->read_key(printing ? PRINT_POLL_MS : -1);
        if (key < 0) continue;
        key = take(key);
        if (key >= 0) return key;
    }
}

KbdHook kbd_hook_get() { return hook; }
void kbd_hook_set(KbdHook h) { hook = h; }

uint32_t bios_ticks() {
    if (!clock_) clock_ = real_clock();
    return clock_->ticks();
}

void speaker_signal() {
    if (ensure_started()) terminal->bell();
}

int bios_printer_status() {
    if (!printer) printer = real_printer_port();
    return printer->status();
}

int bios_printer_write(uint8_t ch) {
    if (!printer) printer = real_printer_port();
    return printer->write(ch);
}

void printer_job_title(const char* title) {
    if (!printer) printer = real_printer_port();
    printer->job_title(title ? title : "");
}

int dos_shell() {
    if (!ensure_started()) return -1;
    video_present();
    terminal->suspend();
    int result = terminal->run_shell();
    terminal->resume();
    video_present();
    return result;
}

DosDateTime dos_now() {
    if (!clock_) clock_ = real_clock();
    return clock_->now();
}
