// The real terminal: ncursesw draws the screen (only the cells that changed),
// input bytes are read straight from the terminal and decoded by keydecode.
// Our headers go first: curses.h defines KEY_ macros of its own, which must
// not reach the declarations of keys.h (this file uses none of them).
#include "platform/backend.h"
#include "platform/cp437.h"
#include "platform/keydecode.h"
#include "platform/term_paint.h"
#include "platform/term_restore.h"
#include "platform/term_shell.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <string>
#include <vector>

namespace {

const char SMALL_NOTICE[] =
    "Vantor needs a terminal of at least 80x25 - please enlarge this window";
constexpr int ESC_WAIT_MS = 50;  // a lone Esc is one that no byte follows within this

using SteadyClock = std::chrono::steady_clock;

// ncursesw writes UTF-8 only under a UTF-8 character type; numbers and the
// rest of the locale stay "C" (records hold "%.2f" texts).
void choose_utf8_ctype() {
    const char* tries[] = {"", "C.UTF-8", "C.utf8", "en_US.UTF-8"};
    for (const char* name : tries) {
        if (!std::setlocale(LC_CTYPE, name)) continue;
        const char* set = nl_langinfo(CODESET);
        if (set && (std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0)) return;
    }
}

// A terminfo string without its "$<n>" padding, for writing without tputs.
std::string capability(const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    if (!s || s == reinterpret_cast<char*>(-1)) return {};
    std::string out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end) {
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

int esc_wait_ms() {
    const char* v = std::getenv("ESCDELAY");  // the ncurses setting, where a user has one
    if (v && *v) {
        int ms = std::atoi(v);
        if (ms > 0 && ms <= 2000) return ms;
    }
    return ESC_WAIT_MS;
}

// The PC's colour numbers (blue is 1) against the terminal's (red is 1).
const short PC_TO_CURSES[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                               COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

enum ColourDepth { DEPTH_MONO, DEPTH_8, DEPTH_16 };

class NcursesTerminal;
NcursesTerminal* live = nullptr;  // the one terminal the restore path serves
void close_live();

class NcursesTerminal : public Terminal {
   public:
    NcursesTerminal(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {}

    bool open(const char* term_type) {
        choose_utf8_ctype();
        termios cooked;
        if (tcgetattr(out_fd_, &cooked) != 0) return false;
        char leds = 0;
        console_ = ioctl(out_fd_, KDGETLED, &leds) == 0;
        keydecode_init(&decoder_, console_ || std::strncmp(term_type, "linux", 5) == 0);
        esc_wait_ = esc_wait_ms();

        // Our handlers go in before ncurses starts, so it installs none of its own
        // for these signals; the reset bytes are filled in once terminfo is loaded.
        if (term_restore_arm(out_fd_, cooked, "", 0, close_live) != 0) return false;
        int in_copy = fcntl(in_fd_, F_DUPFD_CLOEXEC, 0);
        int out_copy = fcntl(out_fd_, F_DUPFD_CLOEXEC, 0);
        in_file_ = in_copy >= 0 ? fdopen(in_copy, "r") : nullptr;
        out_file_ = out_copy >= 0 ? fdopen(out_copy, "w") : nullptr;
        if (!in_file_ || !out_file_) {
            if (in_file_)
                std::fclose(in_file_);
            else if (in_copy >= 0)
                ::close(in_copy);
            if (out_file_)
                std::fclose(out_file_);
            else if (out_copy >= 0)
                ::close(out_copy);
            in_file_ = out_file_ = nullptr;
            term_restore_disarm();
            return false;
        }
        screen_ = newterm(term_type, out_file_, in_file_);
        if (!screen_ || capability("cup").empty()) {
            if (screen_) {
                endwin();
                delscreen(screen_);
                screen_ = nullptr;
            }
            std::fclose(in_file_);
            std::fclose(out_file_);
            in_file_ = out_file_ = nullptr;
            term_restore_disarm();
            return false;
        }
        set_term(screen_);
        raw();
        noecho();
        nonl();
        intrflush(stdscr, FALSE);
        scrollok(stdscr, FALSE);
        keypad(stdscr, FALSE);  // keys are decoded from the raw bytes
        typeahead(-1);          // an update is never cut short by keys waiting to be read
        termios modes;
        if (tcgetattr(out_fd_, &modes) == 0) {  // all eight bits of every byte
            modes.c_iflag &= ~static_cast<tcflag_t>(ISTRIP);
            modes.c_cflag |= CS8;
            tcsetattr(out_fd_, TCSANOW, &modes);
        }
        def_prog_mode();

        const char* no_colour = std::getenv("NO_COLOR");
        depth_ = DEPTH_MONO;
        if (has_colors() && !(no_colour && *no_colour)) {
            start_color();
            use_default_colors();  // the notice is drawn in the terminal's own colours
            if (COLORS >= 16)
                depth_ = DEPTH_16;
            else if (COLORS >= 8)
                depth_ = DEPTH_8;
        }
        start_painter();
        cursor_style_ = capability("Ss");

        std::string reset = capability("sgr0") + capability("op") + capability("cnorm") +
                            capability("Se") + capability("rmcup");
        term_restore_set_reset(reset.data(), static_cast<int>(reset.size()));
        follow_size();
        return true;
    }

    void present(const ScreenImage& image) override {
        std::memcpy(image_, image.cells, sizeof image_);
        mono_ = image.mono;
        col_ = image.cursor_col;
        row_ = image.cursor_row;
        block_ = image.cursor_block;
        have_image_ = true;
        if (suspended_) return;
        show();
    }

    int read_key(int timeout_ms) override {
        const SteadyClock::time_point start = SteadyClock::now();
        for (;;) {
            if (!keys_.empty()) {
                int key = keys_.front();
                keys_.pop_front();
                return key;
            }
            int wait = -1;
            if (timeout_ms >= 0) {
                long long left = timeout_ms - elapsed_ms(start);
                wait = left > 0 ? static_cast<int>(left) : 0;
            }
            if (keydecode_waiting(&decoder_)) {
                long long esc_left = esc_wait_ - elapsed_ms(last_byte_);
                if (esc_left <= 0) {
                    std::vector<int> keys;
                    keydecode_timeout(&decoder_, keys);
                    keys_.insert(keys_.end(), keys.begin(), keys.end());
                    continue;
                }
                if (wait < 0 || esc_left < wait) wait = static_cast<int>(esc_left);
            }
            pollfd fds[2] = {{in_fd_, POLLIN, 0}, {term_restore_winch_fd(), POLLIN, 0}};
            int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, wait);
            if (n < 0 && errno != EINTR) hang_up();
            if (n > 0 && (fds[1].revents & POLLIN)) {
                term_restore_drain_winch();
                follow_size();
            }
            if (n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) read_bytes();
            // An unfinished sequence waits for the next call: key_ready must not block.
            if (keys_.empty() && timeout_ms >= 0 && elapsed_ms(start) >= timeout_ms) return -1;
        }
    }

    void bell() override {
        if (suspended_) return;
        beep();
    }

    bool has_colour() override { return depth_ != DEPTH_MONO; }

    uint8_t lock_state(uint8_t* known) override {
        *known = 0;
        char leds = 0;
        if (!console_ || ioctl(out_fd_, KDGETLED, &leds) != 0) return 0;
        *known = KF_SCROLL | KF_NUM | KF_CAPS;
        uint8_t state = 0;
        if (leds & LED_SCR) state |= KF_SCROLL;
        if (leds & LED_NUM) state |= KF_NUM;
        if (leds & LED_CAP) state |= KF_CAPS;
        return state;
    }

    void suspend() override {
        if (suspended_ || closed_) return;
        suspended_ = true;
        release_to_ncurses();
        put(capability("cnorm"));
        if (!cursor_style_.empty()) put(capability("Se"));
        endwin();
        show_as_text();
    }

    void resume() override {
        if (!suspended_ || closed_) return;
        suspended_ = false;
        reset_prog_mode();
        shown_cursor_ = -1;
        shown_style_ = -1;
        follow_size();
    }

    int run_shell() override { return run_command_interpreter(in_fd_, out_fd_); }

    void close() override {
        if (closed_) return;
        closed_ = true;
        if (!suspended_) {
            release_to_ncurses();
            put(capability("cnorm"));
            if (!cursor_style_.empty()) put(capability("Se"));
            curs_set(1);
            endwin();
        }
        delscreen(screen_);
        screen_ = nullptr;
        std::fclose(in_file_);
        std::fclose(out_file_);
        term_restore_disarm();
        if (live == this) live = nullptr;
    }

   private:
    static long long elapsed_ms(SteadyClock::time_point since) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - since)
            .count();
    }

    void put(const std::string& bytes) {
        size_t off = 0;
        while (off < bytes.size()) {
            ssize_t n = ::write(out_fd_, bytes.data() + off, bytes.size() - off);
            if (n > 0)
                off += static_cast<size_t>(n);
            else if (n < 0 && errno == EINTR)
                continue;
            else
                return;
        }
    }

    void read_bytes() {
        uint8_t buf[256];
        ssize_t n = ::read(in_fd_, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (n <= 0) hang_up();
        std::vector<int> keys;
        for (ssize_t i = 0; i < n; ++i) keydecode_feed(&decoder_, buf[i], keys);
        keys_.insert(keys_.end(), keys.begin(), keys.end());
        last_byte_ = SteadyClock::now();
    }

    // The terminal has gone (its window closed): no key can come any more, so
    // end as on SIGHUP rather than wait for ever.
    [[noreturn]] void hang_up() {
        close();
        std::exit(128 + SIGHUP);
    }

    // The cells are drawn by the painter straight from terminfo's strings;
    // ncurses keeps the modes, the screen switch and the small-window notice.
    void start_painter() {
        PaintCaps caps;
        caps.clear = capability("clear");
        caps.cup = capability("cup");
        caps.hpa = capability("hpa");
        caps.sgr = capability("sgr");
        caps.sgr0 = capability("sgr0");
        caps.bold = capability("bold");
        caps.blink = capability("blink");
        caps.rev = capability("rev");
        caps.smul = capability("smul");
        caps.setaf = capability("setaf");
        caps.setab = capability("setab");
        caps.op = capability("op");
        caps.civis = capability("civis");
        caps.cnorm = capability("cnorm");
        caps.cvvis = capability("cvvis");
        caps.last_cell_scrolls =
            tigetflag(const_cast<char*>("am")) > 0 && tigetflag(const_cast<char*>("xenl")) <= 0;
        painter_.init(caps, depth_ == DEPTH_16  ? PAINT_16
                            : depth_ == DEPTH_8 ? PAINT_8
                                                : PAINT_MONO);
        for (int c = 0; c < 256; ++c) {
            char32_t g = cp437_to_unicode(static_cast<uint8_t>(c));
            painter_.set_glyph(static_cast<uint8_t>(c),
                               (c == 0 || wcwidth(static_cast<wchar_t>(g)) != 1) ? U' ' : g);
        }
    }

    // Plain attributes and the cursor at the top-left, where ncurses left it
    // and believes it still is, before ncurses writes again (the notice, the
    // shell, the end).
    void release_to_ncurses() {
        std::string out;
        painter_.release(&out);
        if (char* home = tiparm(capability("cup").c_str(), 0, 0)) out += home;
        put(out);
    }

    bool too_small() const { return rows_ < VIDEO_ROWS || cols_ < VIDEO_COLS; }

    // Brings the screen in line with image_; sends nothing when nothing changed.
    void show() {
        if (too_small()) return;  // the notice stays until the window grows
        bool in_grid = col_ >= 0 && col_ < VIDEO_COLS && row_ >= 0 && row_ < VIDEO_ROWS;
        int cursor = in_grid ? (block_ ? 2 : 1) : 0;
        bool cells_changed =
            full_ || std::memcmp(image_, shown_, sizeof image_) != 0 || mono_ != shown_mono_;
        if (!cells_changed && cursor == shown_cursor_ &&
            (!in_grid || (col_ == shown_col_ && row_ == shown_row_)))
            return;
        std::string out;
        painter_.paint(shown_, image_, full_ || mono_ != shown_mono_, mono_, cursor, col_, row_,
                       rows_, cols_, &out);
        std::memcpy(shown_, image_, sizeof shown_);
        shown_mono_ = mono_;
        full_ = false;
        shown_cursor_ = cursor;
        shown_col_ = col_;
        shown_row_ = row_;
        put(out);
        if (cursor != 0 && !cursor_style_.empty() && cursor != shown_style_) {
            // Blinking block or blinking underline, as the PC cursor.
            char* s = tiparm(cursor_style_.c_str(), cursor == 2 ? 1 : 3);
            if (s) put(s);
            shown_style_ = cursor;
        }
    }

    // Takes the window's size from the terminal and draws everything anew:
    // the screen at the top-left, or the notice while the window is too small.
    void follow_size() {
        winsize ws{};
        int rows = LINES;
        int cols = COLS;
        if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
            rows = ws.ws_row;
            cols = ws.ws_col;
        }
        if (rows != LINES || cols != COLS) resize_term(rows, cols);
        rows_ = rows;
        cols_ = cols;
        full_ = true;
        // ncurses clears the window (and enters its screen again after the
        // shell), shows the notice when the window is too small, and leaves
        // the cursor at the top-left; the painter draws the cells after it.
        release_to_ncurses();
        werase(stdscr);
        clearok(curscr, TRUE);
        if (too_small()) {
            wattrset(stdscr, A_NORMAL);
            show_notice();
            curs_set(0);
            shown_cursor_ = 0;
        }
        wmove(stdscr, 0, 0);
        wnoutrefresh(stdscr);
        doupdate();
        if (!too_small() && have_image_) show();
    }

    // The escape bytes that give the plain terminal a cell's attribute, as
    // cell_style does for ncurses; grey on black is the terminal's own colours.
    std::string text_style(uint8_t attr) const {
        std::string out = capability("sgr0");
        if (attr == 0x07) return out;
        auto colour = [&out](const char* name, int number) {
            std::string cap = capability(name);
            char* s = cap.empty() ? nullptr : tiparm(cap.c_str(), number);
            if (s) out += s;
        };
        int fg = attr & 0x0F;
        int bg = (attr >> 4) & 0x07;
        if (attr & 0x80) out += capability("blink");
        if (depth_ == DEPTH_MONO || mono_) {
            if (bg == 7)
                out += capability("rev");
            else if ((fg & 7) == 1)
                out += capability("smul");
            if (fg & 8) out += capability("bold");
        } else {
            if (depth_ == DEPTH_16) {
                colour("setaf", PC_TO_CURSES[fg & 7] + (fg & 8));
            } else {
                if (fg & 8) out += capability("bold");
                colour("setaf", PC_TO_CURSES[fg & 7]);
            }
            colour("setab", PC_TO_CURSES[bg]);
        }
        return out;
    }

    // The small-window notice, its words wrapped onto as many lines as a
    // narrow window needs (a word wider than the window is cut).
    void show_notice() {
        std::string text = SMALL_NOTICE;
        int row = 0;
        size_t pos = 0;
        while (pos < text.size() && row < rows_) {
            size_t width = static_cast<size_t>(cols_);
            size_t take = text.size() - pos;
            if (take > width) {
                size_t cut = text.rfind(' ', pos + width);
                take = (cut != std::string::npos && cut > pos) ? cut - pos : width;
            }
            mvwaddnstr(stdscr, row++, 0, text.c_str() + pos, static_cast<int>(take));
            pos += take;
            while (pos < text.size() && text[pos] == ' ') ++pos;
        }
    }

    // While the shell runs: the screen as text on the normal screen, in its
    // colours, so the line the program left for it ("Type EXIT ...", light red)
    // is there to read; the shell itself starts in the terminal's own colours.
    void show_as_text() {
        std::string out = capability("clear");
        auto blank = [](uint8_t ch) { return ch == 0 || ch == 0x20 || ch == 0xFF; };
        int last = -1;
        for (int r = 0; r < VIDEO_ROWS; ++r)
            for (int c = 0; c < VIDEO_COLS; ++c)
                if (!blank(image_[(r * VIDEO_COLS + c) * 2])) last = r;
        int style = -1;
        for (int r = 0; r <= last; ++r) {
            int end = VIDEO_COLS;
            while (end > 0 && blank(image_[(r * VIDEO_COLS + end - 1) * 2])) --end;
            for (int c = 0; c < end; ++c) {
                uint8_t ch = image_[(r * VIDEO_COLS + c) * 2];
                uint8_t attr = image_[(r * VIDEO_COLS + c) * 2 + 1];
                if (attr != style) {
                    out += text_style(attr);
                    style = attr;
                }
                out += cp437_to_utf8(ch);
            }
            if (r < last) out += "\r\n";
        }
        if (style != -1) out += capability("sgr0");
        if (col_ >= 0 && col_ < VIDEO_COLS && row_ >= 0 && row_ < VIDEO_ROWS) {
            std::string cup = capability("cup");
            char* s = tiparm(cup.c_str(), row_, col_);
            if (s) out += s;
        }
        put(out);
    }

    int in_fd_;
    int out_fd_;
    FILE* in_file_ = nullptr;
    FILE* out_file_ = nullptr;
    SCREEN* screen_ = nullptr;
    bool console_ = false;
    ColourDepth depth_ = DEPTH_MONO;
    TermPainter painter_;
    std::string cursor_style_;  // terminfo Ss, where the terminal has it

    KeyDecoder decoder_{};
    std::deque<int> keys_;
    SteadyClock::time_point last_byte_ = SteadyClock::now();
    int esc_wait_ = ESC_WAIT_MS;

    // The image last handed in, and what the terminal shows now.
    uint8_t image_[VIDEO_BYTES] = {};
    bool mono_ = false;
    int col_ = 0, row_ = VIDEO_ROWS;
    bool block_ = false;
    bool have_image_ = false;
    uint8_t shown_[VIDEO_BYTES] = {};
    bool shown_mono_ = false;
    bool full_ = true;  // the next show draws every cell
    int shown_cursor_ = -1, shown_col_ = -1, shown_row_ = -1, shown_style_ = -1;

    int rows_ = 0, cols_ = 0;
    bool suspended_ = false;
    bool closed_ = false;
};

void close_live() {
    if (live) live->close();
}

}  // namespace

// ncurses keeps one block per newterm for good (its "prescreen"); under the
// leak checker of the sanitizer builds that is not ours to answer for.
extern "C" const char* __lsan_default_suppressions() { return "leak:new_prescr\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

Terminal* terminal_open_fds(int in_fd, int out_fd, const char* term_type) {
    if (live || !term_type || !*term_type || !isatty(in_fd) || !isatty(out_fd)) return nullptr;
    NcursesTerminal* t = new NcursesTerminal(in_fd, out_fd);
    if (!t->open(term_type)) {
        delete t;
        return nullptr;
    }
    live = t;
    return t;
}

Terminal* terminal_open() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "vantor: standard input and output must be a terminal\n");
        return nullptr;
    }
    const char* type = std::getenv("TERM");
    if (!type || !*type) {
        std::fprintf(stderr, "vantor: TERM is not set, so the terminal type is unknown\n");
        return nullptr;
    }
    Terminal* t = terminal_open_fds(STDIN_FILENO, STDOUT_FILENO, type);
    if (!t)
        std::fprintf(
            stderr,
            "vantor: cannot use the terminal type '%s' (it must be able to place the cursor)\n",
            type);
    return t;
}
