// The keystroke as the user sees it: the real program on a pty (TERM
// xterm-256color, 80x25) over the sample company with 100,000 more items and
// a 20-line delivery order of them, a key written to the terminal and every
// byte that comes back for it. For each kind of keystroke (the main menu bar,
// a pull-down whose description line changes, the record screen's command
// bar, typing into a form field, a move from row to row in the D/O's item
// grid, opening the F2 pick list over the items and moving in it, running
// View over the items and moving in its result): the bytes sent to the
// terminal and the time from the key to the last byte of its update, as
// median [min-max] over at least 5 runs of the program, each run's figure the
// median of its keystrokes. Goals, key to last byte: a move (a grid row, a
// pick list row, a View row) at most 2 ms; opening the pick list and running
// View at most 16 ms, one frame.
//
//   bench_keystroke [PROGRAM]   PROGRAM: the vantor binary to measure (default:
//                               the one built beside this benchmark)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_delivery.h"
#include "bench/bench_figures.h"
#include "bench/bench_support.h"
#include "platform/headless.h"
#include "shell/screen.h"

namespace {

constexpr int MORE_ITEMS = 100000;
constexpr double MOVE_GOAL_US = 2000;   // a move: one row
constexpr double OPEN_GOAL_US = 16000;  // opening the pick list, running View: one frame

constexpr int RUNS = 5;
constexpr int KEYS_PER_RUN = 20;
constexpr int QUIET_MS = 80;  // the update is over when nothing more comes for this long

double now_us() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

[[noreturn]] void die(const char* what) {
    std::fprintf(stderr, "bench_keystroke: %s\n", what);
    std::exit(1);
}

// A key as text: its escape shown as ESC.
std::string shown(const std::string& key) {
    std::string s;
    for (char c : key)
        s += c == '\x1b' ? std::string("ESC") : c == '\r' ? std::string("CR") : std::string(1, c);
    return s;
}

// The program on its own pty.
class Program {
   public:
    Program(const std::string& binary, const std::string& dir) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) die("no pty");
        std::string slave_name = ptsname(master_);
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        ioctl(master_, TIOCSWINSZ, &ws);
        pid_ = fork();
        if (pid_ < 0) die("fork");
        if (pid_ == 0) {
            setsid();
            int slave = open(slave_name.c_str(), O_RDWR);
            if (slave < 0) _exit(97);
            ioctl(slave, TIOCSCTTY, 0);
            dup2(slave, 0);
            dup2(slave, 1);
            dup2(slave, 2);
            if (chdir(dir.c_str()) != 0) _exit(96);
            setenv("TERM", "xterm-256color", 1);
            unsetenv("NO_COLOR");
            execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
            _exit(95);
        }
    }
    ~Program() {
        kill(pid_, SIGTERM);
        int st;
        waitpid(pid_, &st, 0);
        close(master_);
    }

    // Reads until the terminal has been quiet for quiet_ms: the bytes, and
    // when the last of them came.
    size_t drain(int quiet_ms, double* last_byte_us, std::string* got_bytes = nullptr) {
        size_t total = 0;
        char buf[8192];
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            int n = poll(&p, 1, quiet_ms);
            if (n <= 0) return total;
            ssize_t got = read(master_, buf, sizeof buf);
            if (got <= 0) return total;
            total += static_cast<size_t>(got);
            if (got_bytes) got_bytes->append(buf, static_cast<size_t>(got));
            if (last_byte_us) *last_byte_us = now_us();
        }
    }

    void settle() {
        double ignored;
        drain(200, &ignored);
    }

    void send(const std::string& keys) {
        if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
            die("write");
    }

    // One keystroke: its bytes and its key-to-last-byte time.
    void keystroke(const std::string& key, std::vector<double>* us, std::vector<double>* bytes,
                   bool bell_ok = false) {
        double t0 = now_us();
        double last = t0;
        send(key);
        std::string got;
        size_t n = drain(QUIET_MS, &last, &got);
        if (n == 0) {
            std::fprintf(stderr, "bench_keystroke: no update for the key %s\n", shown(key).c_str());
            die("a keystroke brought no update");
        }
        // A refused key rings the bell: the walk through the screens went astray.
        if (!bell_ok && got.find('\a') != std::string::npos) die("the program refused a keystroke");
        us->push_back(last - t0);
        bytes->push_back(static_cast<double>(n));
    }

   private:
    int master_ = -1;
    pid_t pid_ = -1;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Figure {
    const char* what;
    std::vector<double> us, bytes;  // one median per run
};

const char* F2 = "\x1bOQ";
const char* ESC = "\x1b";
const char* DOWN = "\x1b[B";
const char* UP = "\x1b[A";
const char* RIGHT = "\x1b[C";
const char* LEFT = "\x1b[D";

// One run of the program: every kind of keystroke, KEYS_PER_RUN of each.
void run(const std::string& binary, const std::string& dir, Figure* figures) {
    Program p(binary, dir);
    p.settle();  // the About screen
    p.send("\r");
    p.settle();  // the main menu, "Database" chosen
    auto measure = [&p](Figure* f, const char* a, const char* b) {
        std::vector<double> us, bytes;
        for (int i = 0; i < KEYS_PER_RUN; ++i) p.keystroke(i % 2 ? b : a, &us, &bytes);
        f->us.push_back(median(us));
        f->bytes.push_back(median(bytes));
    };
    measure(&figures[0], RIGHT, LEFT);  // along the menu bar
    p.send("\r");                       // the Database pull-down
    p.settle();
    measure(&figures[1], DOWN, UP);  // Inventory <-> Group/Categories, description line too
    p.send("\r");                    // the inventory record screen
    p.settle();
    measure(&figures[2], RIGHT, LEFT);  // along the command bar
    p.send("a");                        // Append: the form, cursor in Item Code#
    p.settle();
    std::vector<double> us, bytes;
    const char* letters = "KEYSTROKEBENCHITEMS";
    for (int i = 0; i < KEYS_PER_RUN && i < 17; ++i)
        p.keystroke(std::string(1, letters[i % 19]), &us, &bytes);
    figures[3].us.push_back(median(us));
    figures[3].bytes.push_back(median(bytes));
}

// n keystrokes of `key` (then of `back`, when given, as many): one figure of the run.
void measure_keys(Program& p, Figure* f, const char* key, int n, const char* back = nullptr) {
    std::vector<double> us, bytes;
    for (int i = 0; i < n; ++i) p.keystroke(key, &us, &bytes);
    if (back)
        for (int i = 0; i < n; ++i) p.keystroke(back, &us, &bytes);
    f->us.push_back(median(us));
    f->bytes.push_back(median(bytes));
}

void step(Program& p, const char* keys) {
    p.send(keys);
    p.settle();
}

// Over the 100,000 items: View in the inventory screen; the D/O's grid and
// the F2 pick list in the delivery order screen.
void run_large(const std::string& binary, const std::string& dir, Figure* figures) {
    {
        Program p(binary, dir);
        p.settle();
        step(p, "\r");  // the main menu, "Database" chosen
        step(p, "\r");  // the Database pull-down
        step(p, "\r");  // the inventory record screen
        std::vector<double> us, bytes;
        for (int i = 0; i < 5; ++i) {
            step(p, "v");  // View's choices
            // Execute the command: the scan over the items, until the result
            // rows fill the query's buffer ("Not enough memory.", with its
            // signal); then the rows found.
            p.keystroke("\r", &us, &bytes, true);
            step(p, "\r");
            if (i == 0) measure_keys(p, &figures[7], DOWN, KEYS_PER_RUN);
            step(p, ESC);
        }
        figures[6].us.push_back(median(us));
        figures[6].bytes.push_back(median(bytes));
    }
    Program p(binary, dir);
    p.settle();
    step(p, "\r");
    step(p, RIGHT);  // "Transaction"
    step(p, "\r");
    step(p, "c");  // Commercial invoice: the delivery order screen
    step(p, "b");  // Bottom: the 20-line D/O
    step(p, "u");  // Update: the header's fields, then the grid
    for (int i = 0; i < 8; ++i) step(p, "\r");
    measure_keys(p, &figures[4], DOWN, 19, UP);  // through all 20 rows and back
    std::vector<double> us, bytes;
    for (int i = 0; i < 5; ++i) {
        p.keystroke(F2, &us, &bytes);  // the pick list over the items
        if (i == 0) measure_keys(p, &figures[5], DOWN, KEYS_PER_RUN);
        step(p, ESC);
    }
    figures[8].us.push_back(median(us));
    figures[8].bytes.push_back(median(bytes));
}

// The sample company gets MORE_ITEMS items (IT00000000 ..., cost layers,
// cards) and a 20-line D/O of them, saved as the D/O screen saves it.
void add_large_data(const std::string& dir) {
    fflush(stdout);
    pid_t pid = fork();
    if (pid < 0) die("fork");
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(1);
        headless_start();
        screen_init();
        bench::build_items(
            MORE_ITEMS, [](int) { return 0; }, false);
        db_call(B_CLOSE, &stock_file);
        db_call(B_CLOSE, &product_file);
        delivery::open_files(false);
        std::memset(&invoice_rec, 0, sizeof invoice_rec);
        delivery::put(invoice_rec.h.do_no, "900001");
        delivery::put(invoice_rec.h.date, "26/12/01");
        delivery::put(invoice_rec.h.customer_code, "CITYBANK    ");
        delivery::put(invoice_rec.h.due_date, "27/01/01");
        delivery::put(invoice_rec.h.pay_terms, "30 days");
        delivery::put(invoice_rec.h.cust_po_no, "900001");
        delivery::put(invoice_rec.h.salesman, "Bench");
        delivery::put(invoice_rec.h.tax_rate, "7.50");
        for (int i = 0; i < delivery::LINES; ++i) {
            InvoiceLine& l = invoice_rec.lines[i];
            std::snprintf(l.item_code, sizeof l.item_code, "IT%08d      ", 5 + 6 * i);  // 5 layers
            delivery::put(l.description, "Bench item");
            delivery::put(l.qty, "1");
            delivery::put(l.price, "9.00");
        }
        invoice_len = IV_MAX_LEN;
        if (run_in_transaction(delivery::save_body, nullptr) != 0) _exit(2);
        delivery::close_files();
        _exit(0);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) die("the large company could not be made");
}

void print(const Figure& f) {
    auto mm = [](const std::vector<double>& v, double* lo, double* hi) {
        *lo = *std::min_element(v.begin(), v.end());
        *hi = *std::max_element(v.begin(), v.end());
    };
    double ulo, uhi, blo, bhi;
    mm(f.us, &ulo, &uhi);
    mm(f.bytes, &blo, &bhi);
    std::printf("%-34s %7.0f bytes [%.0f-%.0f]   key to last byte %7.0f us [%.0f-%.0f]\n", f.what,
                median(f.bytes), blo, bhi, median(f.us), ulo, uhi);
}

}  // namespace

int main(int argc, char** argv) {
    std::string binary = argc > 1 ? argv[1] : VANTOR_BIN_DIR "/vantor";
    std::string demoset = VANTOR_BIN_DIR "/demoset";
    if (access(binary.c_str(), X_OK) != 0) die("no vantor binary to run");
    if (access(demoset.c_str(), X_OK) != 0) die("no demoset to make the sample company");
    char tmpl[] = "/tmp/vantor-keys-XXXXXX";
    if (!mkdtemp(tmpl)) die("no temporary directory");
    std::string dir = tmpl;
    std::string make = "cd '" + dir + "' && '" + demoset + "' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) die("demoset failed");

    add_large_data(dir);

    Figure figures[9] = {{"menu bar, Right/Left", {}, {}},
                         {"pull-down, Down/Up (+ description)", {}, {}},
                         {"record screen command bar", {}, {}},
                         {"typing into a form field", {}, {}},
                         {"D/O grid, a row Down/Up (20 lines)", {}, {}},
                         {"F2 pick list, a row Down", {}, {}},
                         {"View over the items: running it*", {}, {}},
                         {"View result, a row Down", {}, {}},
                         {"F2 pick list: opening it", {}, {}}};
    for (int r = 0; r < RUNS; ++r) {
        run(binary, dir, figures);
        run_large(binary, dir, figures);
    }
    std::printf("keystrokes on a pty, %s, %d more items, median [min-max] of %d runs\n",
                binary.c_str(), MORE_ITEMS, RUNS);
    for (const Figure& f : figures) print(f);
    std::printf("* until the result rows fill the query's buffer (\"Not enough memory.\")\n");
    for (int k : {4, 5, 7})
        bench::goal(median(figures[k].us) <= MOVE_GOAL_US, "%s: %.2f ms (<= %.0f ms)",
                    figures[k].what, median(figures[k].us) / 1e3, MOVE_GOAL_US / 1e3);
    for (int k : {8, 6})
        bench::goal(median(figures[k].us) <= OPEN_GOAL_US, "%s: %.2f ms (<= %.0f ms)",
                    figures[k].what, median(figures[k].us) / 1e3, OPEN_GOAL_US / 1e3);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return bench::goals_status();
}
