/*
 * Puts in-memory objects behind the platform's terminal, clock and printer, so a program runs
 * without a screen or a person. headless_start creates and installs them and must come before the
 * calls that queue input or read counters. Queued keys and steps share one script, which read_key
 * consumes from the front; a step runs inside that call and may inspect the screen, change the
 * printer or queue more. Screen queries read the last presented image, or video memory before
 * there is one.
 */
#include "platform/headless.h"

#include <unistd.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/cp437.h"

namespace {

struct Step {
    int key;  // -1 for a step function
    std::function<void()> step;
};

// Kept outside the terminal, so it can be set before headless_start.
void (*script_end)() = nullptr;

class HeadlessTerminal : public Terminal {
   public:
    bool mono = false;
    std::deque<Step> script;
    ScreenImage last{};
    int bells = 0;
    int presents = 0;
    int shell_runs = 0;
    int shell_result = 0;
    std::function<void()> on_present;

    // The image and the count are updated before the hook runs, so the hook sees the new screen.
    void present(const ScreenImage& image) override {
        last = image;
        ++presents;
        if (on_present) on_present();
    }

    // A negative timeout waits for a key without limit; only then is an empty script the end of
    // the run. Other timeouts return -1 at once.
    int read_key(int timeout_ms) override {
        for (;;) {
            if (script.empty()) {
                if (timeout_ms >= 0) return -1;
                if (script_end) script_end();
                std::fprintf(stderr, "headless: the key script ran out; the screen was:\n%s\n",
                             headless_screen().c_str());
                std::fflush(stderr);
                _exit(86);
            }
            // A step is where the scripted user looks at the screen: keys after it
            // are not typed ahead, so a poll (or a flush) stops there.
            if (script.front().key < 0 && timeout_ms == 0) return -1;
            // Taken off the script before it runs, so a read_key inside the step does not find the
            // same step again.
            Step s = std::move(script.front());
            script.pop_front();
            if (s.key >= 0) return s.key;
            s.step();
        }
    }

    void bell() override { ++bells; }
    bool has_colour() override { return !mono; }
    uint8_t lock_state(uint8_t* known) override {
        *known = 0;
        return 0;
    }
    void suspend() override {}
    void resume() override {}
    int run_shell() override {
        ++shell_runs;
        return shell_result;
    }
    void close() override {}
};

class HeadlessClock : public Clock {
   public:
    uint32_t tick = 0;
    DosDateTime current{2026, 12, 20, 0, 10, 30, 0, 0};
    // Every reading moves time on by a tick, so a delay ends without waiting.
    uint32_t ticks() override { return tick++; }
    DosDateTime now() override { return current; }
};

class HeadlessPrinter : public PrinterPort {
   public:
    std::string output;
    int state = 0x90;
    int fail_write = 0;  // the next write fails with this status, then the status stays
    std::vector<std::string> titles;
    int status() override { return state; }
    void job_title(const std::string& title) override { titles.push_back(title); }
    int write(uint8_t ch) override {
        // The failure happens once: the byte is dropped and the status replaces state, which then
        // decides about later writes. 0 means no failure is set.
        if (fail_write) {
            state = fail_write;
            fail_write = 0;
            return state;
        }
        if (state == 0x90 || state == 0x10 || state == 0x80 || state == 0x00) output += char(ch);
        return state;
    }
};

HeadlessTerminal* term = nullptr;
HeadlessClock* clk = nullptr;
HeadlessPrinter* prn = nullptr;

// Cells are two bytes, character then attribute, 160 to a row: row 2, column 5 is at 330.
const uint8_t* cells() {
    if (term && term->last.cells) return term->last.cells;
    return bios_video_memory(bios_video_mode() == 7 ? 0xB000 : 0xB800);
}

}  // namespace

// A second call keeps the script, printer output and counters; it sets mono and installs the same
// objects again.
void headless_start(bool mono) {
    if (!term) {
        term = new HeadlessTerminal;
        clk = new HeadlessClock;
        prn = new HeadlessPrinter;
    }
    term->mono = mono;
    platform_install(term, clk, prn);
}

void headless_use_real_printer() { platform_install(term, clk, real_printer_port()); }

void headless_keys(std::initializer_list<int> keys) {
    for (int k : keys) term->script.push_back({k, nullptr});
}

// The unsigned char matters: a negative key would be taken for a step. Bytes go in as they are,
// without conversion from UTF-8.
void headless_type(const std::string& text) {
    for (unsigned char c : text) term->script.push_back({c, nullptr});
}

void headless_then(std::function<void()> step) { term->script.push_back({-1, std::move(step)}); }

void headless_on_script_end(void (*handler)()) { script_end = handler; }

void headless_pause() {
    headless_then([] {});
}

int headless_pending() { return static_cast<int>(term->script.size()); }

// Clipped at the right edge only; row and col must be on the screen.
std::string headless_row(int row, int col, int width) {
    const uint8_t* c = cells();
    std::string out;
    for (int x = col; x < col + width && x < VIDEO_COLS; ++x)
        out += cp437_to_utf8(c[row * 160 + x * 2]);
    return out;
}

std::string headless_screen() {
    std::string out;
    for (int r = 0; r < VIDEO_ROWS; ++r) {
        out += headless_row(r);
        if (r + 1 < VIDEO_ROWS) out += '\n';
    }
    return out;
}

uint8_t headless_char(int col, int row) { return cells()[row * 160 + col * 2]; }
uint8_t headless_attr(int col, int row) { return cells()[row * 160 + col * 2 + 1]; }
int headless_presents() { return term->presents; }
void headless_on_present(std::function<void()> hook) { term->on_present = std::move(hook); }
int headless_cursor_col() { return term->last.cursor_col; }
int headless_cursor_row() { return term->last.cursor_row; }

const std::string& headless_printer() { return prn->output; }
void headless_printer_clear() { prn->output.clear(); }
const std::vector<std::string>& headless_printer_titles() { return prn->titles; }
// Does not cancel a write failure that is still waiting.
void headless_printer_status(int status) { prn->state = status; }
void headless_printer_write_fails(int status) { prn->fail_write = status; }

int headless_bells() { return term->bells; }

// The time then stands still; only ticks() advances.
void headless_set_now(const DosDateTime& now) { clk->current = now; }

int headless_shell_runs() { return term->shell_runs; }
void headless_shell_result(int result) { term->shell_result = result; }
