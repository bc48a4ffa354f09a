// The presenter on a pty as xterm-256color: how long from a key arriving to
// the end of the screen update, and how many bytes go to the terminal, for a
// typical keystroke (a pull-down highlight moving one item down), for a
// change of every cell (the About screen over the menu), and for a screen
// that did not change. 5 runs of each; a run's figure is the median of its
// updates; shown as median [min-max] of the runs, with the bytes an update.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_figures.h"
#include "platform/backend.h"
#include "platform/keys.h"
#include "tests/platform/pty_util.h"

namespace {

using Steady = std::chrono::steady_clock;

constexpr double MOVE_GOAL_US = 2000;    // key to last byte for a move
constexpr double FRAME_GOAL_US = 16000;  // one frame

uint8_t menu[VIDEO_BYTES];
uint8_t about[VIDEO_BYTES];

void put(uint8_t* s, int col, int row, uint8_t attr, const char* text) {
    for (int i = 0; text[i]; ++i) {
        s[(row * 80 + col + i) * 2] = static_cast<uint8_t>(text[i]);
        s[(row * 80 + col + i) * 2 + 1] = attr;
    }
}

void paint(uint8_t* s, int col, int row, int w, uint8_t attr) {
    for (int i = 0; i < w; ++i) s[(row * 80 + col + i) * 2 + 1] = attr;
}

void build_screens() {
    for (int i = 0; i < VIDEO_BYTES; i += 2) {
        menu[i] = 0xB0;  // light shade desktop
        menu[i + 1] = 0x70;
        about[i] = 0xDB;  // every cell different from the menu's
        about[i + 1] = 0x1E;
    }
    put(menu, 0, 0, 0x30,
        "  File   Masters   Documents   Stock   Reports   Utilities                       ");
    put(menu, 0, 24, 0x70,
        " Inventory master: items, groups, costs        SCROLL CAPS NUM INSERT           ");
    const char* items[] = {" Inventory master   ", " Groups             ", " Customers          ",
                           " Vendors            ", " Purchase order     ", " Receiving report   ",
                           " Order entries      ", " Commercial invoice ", " Shipment analysis  ",
                           " Exit to DOS        "};
    for (int r = 0; r < 10; ++r) put(menu, 10, 2 + r, 0x20, items[r]);
    put(about, 20, 10, 0x1F, "         VANTOR Inventory System         ");
}

struct Figures {
    std::vector<double> us;
    size_t bytes = 0;
};

// The figures of every run of one kind of update.
struct Runs {
    bench::Figure median_us, p95_us, bytes;
    void add(Figures& f) {
        std::sort(f.us.begin(), f.us.end());
        size_t n = f.us.size();
        median_us.add(f.us[n / 2]);
        p95_us.add(f.us[n * 95 / 100]);
        bytes.add(static_cast<double>(f.bytes) / n);
        f = Figures{};
    }
};

void report(const char* what, const Runs& r) {
    std::printf("%-28s median %22s us  p95 %22s us  %s bytes/update\n", what,
                bench::span(r.median_us, "%.1f").c_str(), bench::span(r.p95_us, "%.1f").c_str(),
                bench::span(r.bytes, "%.1f").c_str());
}

double since_us(Steady::time_point t0) {
    return std::chrono::duration<double, std::micro>(Steady::now() - t0).count();
}

}  // namespace

int main() {
    TestPty pty;
    if (!pty.open(25, 80)) {
        std::fprintf(stderr, "bench_presenter: no pseudo-terminal available\n");
        return 1;
    }
    Terminal* t = terminal_open_fds(pty.slave, pty.slave, "xterm-256color");
    if (!t) {
        std::fprintf(stderr, "bench_presenter: cannot open the terminal\n");
        return 1;
    }
    build_screens();
    uint8_t screen[VIDEO_BYTES];
    std::memcpy(screen, menu, sizeof screen);
    ScreenImage image{screen, false, 0, VIDEO_ROWS, false};
    t->present(image);
    pty.take();

    Runs step_runs, full_runs, same_runs;
    int row = 0;
    paint(screen, 10, 2 + row, 20, 0x0F);
    t->present(image);
    pty.take();
    for (int run = 0; run < bench::RUNS; ++run) {
        // A keystroke: Down moves the highlight from one 20-cell item row to the next.
        Figures step;
        for (int i = 0; i < 2000; ++i) {
            Steady::time_point t0 = Steady::now();
            pty.send("\x1b[B");
            int key = t->read_key(-1);
            if (key != KEY_DOWN) {
                std::fprintf(stderr, "bench_presenter: read 0x%X instead of Down\n", key);
                return 1;
            }
            paint(screen, 10, 2 + row, 20, 0x20);
            row = (row + 1) % 10;
            paint(screen, 10, 2 + row, 20, 0x0F);
            t->present(image);
            step.us.push_back(since_us(t0));
        }
        step.bytes = pty.take().size();
        step_runs.add(step);

        // Every cell changes: the About screen over the menu, and back.
        Figures full;
        for (int i = 0; i < 400; ++i) {
            Steady::time_point t0 = Steady::now();
            pty.send("\r");
            if (t->read_key(-1) != KEY_ENTER) return 1;
            std::memcpy(screen, (i & 1) ? menu : about, sizeof screen);
            t->present(image);
            full.us.push_back(since_us(t0));
        }
        full.bytes = pty.take().size();
        full_runs.add(full);

        // Nothing changed: nothing is sent.
        Figures same;
        for (int i = 0; i < 2000; ++i) {
            Steady::time_point t0 = Steady::now();
            t->present(image);
            same.us.push_back(since_us(t0));
        }
        same.bytes = pty.take().size();
        if (same.bytes != 0) {
            std::fprintf(stderr, "bench_presenter: an unchanged screen sent bytes\n");
            return 1;
        }
        same_runs.add(same);
    }
    std::printf("bench_presenter: %d runs, median [min-max] of the runs\n", bench::RUNS);
    report("keystroke (highlight moves)", step_runs);
    report("full screen change", full_runs);
    report("unchanged screen", same_runs);
    // What a user feels: a move shows within 2 ms, a whole new screen within one
    // frame at 60 Hz; taken at the 95th percentile, the slow updates a user notices.
    bench::goal(step_runs.p95_us.median() <= MOVE_GOAL_US,
                "a keystroke's update, 95th percentile: %.0f us (<= %.0f)",
                step_runs.p95_us.median(), MOVE_GOAL_US);
    bench::goal(full_runs.p95_us.median() <= FRAME_GOAL_US,
                "a whole screen's update, 95th percentile: %.0f us (<= %.0f)",
                full_runs.p95_us.median(), FRAME_GOAL_US);

    t->close();
    delete t;
    return bench::goals_status();
}
