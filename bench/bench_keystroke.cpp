// The keystroke as the user sees it: the real program on a pty (TERM
// xterm-256color, 80x25) over the sample company, a key written to the
// terminal and every byte that comes back for it. For each kind of keystroke
// (the main menu bar, a pull-down whose description line changes, the record
// screen's command bar, typing into a form field): the bytes sent to the
// terminal and the time from the key to the last byte of its update, as
// median [min-max] over at least 5 runs of the program, each run's figure the
// median of its keystrokes.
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

namespace {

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
    void keystroke(const std::string& key, std::vector<double>* us, std::vector<double>* bytes) {
        double t0 = now_us();
        double last = t0;
        send(key);
        std::string got;
        size_t n = drain(QUIET_MS, &last, &got);
        if (n == 0) die("a keystroke brought no update");
        // A refused key rings the bell: the walk through the screens went astray.
        if (got.find('\a') != std::string::npos) die("the program refused a keystroke");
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

    Figure figures[4] = {{"menu bar, Right/Left", {}, {}},
                         {"pull-down, Down/Up (+ description)", {}, {}},
                         {"record screen command bar", {}, {}},
                         {"typing into a form field", {}, {}}};
    for (int r = 0; r < RUNS; ++r) run(binary, dir, figures);
    std::printf("keystrokes on a pty, %s, median [min-max] of %d runs\n", binary.c_str(), RUNS);
    for (const Figure& f : figures) print(f);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
