#include "platform/term_restore.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Every signal whose default ends the process: those that merely end it exit
// with 128 + the signal after the restore, those that dump core die by it.
constexpr int EXIT_SIGNALS[] = {SIGINT,    SIGTERM, SIGHUP, SIGUSR1, SIGUSR2,  SIGALRM,
                                SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSTKFLT};
constexpr int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT,
                                 SIGQUIT, SIGTRAP, SIGXCPU, SIGXFSZ, SIGSYS};
constexpr int RESET_MAX = 512;

// Everything the handlers touch is plain static data set before they are armed.
int tty = -1;
termios cooked_modes;
char reset_bytes[RESET_MAX];
volatile int reset_length = 0;
volatile sig_atomic_t restoring = 0;
void (*exit_hook)() = nullptr;
bool atexit_registered = false;

int winch_pipe[2] = {-1, -1};

struct SavedAction {
    int sig;
    struct sigaction action;
};
SavedAction saved[96];  // the lists above, the real-time signals, SIGWINCH, SIGPIPE
int saved_count = 0;
struct sigaction saved_int_hold, saved_quit_hold;

// A stack of its own, so that a stack overflow still gets its terminal back.
alignas(16) char alt_stack[64 * 1024];
stack_t saved_stack;
bool stack_saved = false;

void restore_now() {
    if (restoring) return;
    restoring = 1;
    if (tty >= 0) {
        int off = 0;
        while (off < reset_length) {
            ssize_t n = write(tty, reset_bytes + off, static_cast<size_t>(reset_length - off));
            if (n > 0)
                off += static_cast<int>(n);
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break;
        }
        tcsetattr(tty, TCSANOW, &cooked_modes);
    }
}

void on_exit_signal(int sig) {
    restore_now();
    _exit(128 + sig);
}

void on_fatal_signal(int sig) {
    int saved_errno = errno;
    restore_now();
    signal(sig, SIG_DFL);
    errno = saved_errno;
    raise(sig);
}

void on_winch(int) {
    int saved_errno = errno;
    char b = 1;
    if (winch_pipe[1] >= 0) {
        ssize_t n = write(winch_pipe[1], &b, 1);
        (void)n;  // a full pipe already says "resized"
    }
    errno = saved_errno;
}

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    SavedAction& s = saved[saved_count++];
    s.sig = sig;
    sigaction(sig, &sa, &s.action);
}

void run_exit_hook() {
    if (exit_hook) exit_hook();
}

}  // namespace

int term_restore_arm(int tty_fd, const termios& cooked, const char* reset, int reset_len,
                     void (*at_exit)()) {
    term_restore_disarm();
    if (pipe2(winch_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        winch_pipe[0] = winch_pipe[1] = -1;
        return -1;
    }
    tty = tty_fd;
    cooked_modes = cooked;
    reset_length = reset_len < RESET_MAX ? reset_len : RESET_MAX;
    std::memcpy(reset_bytes, reset, static_cast<size_t>(reset_length));
    restoring = 0;
    exit_hook = at_exit;
    if (!atexit_registered) {
        atexit_registered = true;
        std::atexit(run_exit_hook);
    }

    stack_t ss;
    std::memset(&ss, 0, sizeof ss);
    ss.ss_sp = alt_stack;
    ss.ss_size = sizeof alt_stack;
    stack_saved = sigaltstack(&ss, &saved_stack) == 0;

    saved_count = 0;
    for (int sig : EXIT_SIGNALS) install(sig, on_exit_signal, 0);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install(sig, on_exit_signal, 0);
    for (int sig : FATAL_SIGNALS) install(sig, on_fatal_signal, SA_ONSTACK | SA_NODEFER);
    install(SIGWINCH, on_winch, SA_RESTART);
    // A reader that has gone (a printer command, a closed terminal) is a
    // failed write, not the end of the program.
    install(SIGPIPE, SIG_IGN, 0);
    return 0;
}

void term_restore_set_reset(const char* reset, int reset_len) {
    // Shortened first, so that a signal meanwhile writes only whole bytes.
    reset_length = 0;
    int n = reset_len < RESET_MAX ? reset_len : RESET_MAX;
    std::memcpy(reset_bytes, reset, static_cast<size_t>(n));
    reset_length = n;
}

void term_restore_disarm() {
    for (int i = saved_count - 1; i >= 0; --i) sigaction(saved[i].sig, &saved[i].action, nullptr);
    saved_count = 0;
    if (stack_saved) sigaltstack(&saved_stack, nullptr);
    stack_saved = false;
    exit_hook = nullptr;
    tty = -1;
    for (int& fd : winch_pipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

int term_restore_winch_fd() { return winch_pipe[0]; }

void term_restore_drain_winch() {
    char buf[64];
    if (winch_pipe[0] < 0) return;
    while (read(winch_pipe[0], buf, sizeof buf) > 0) {
    }
}

void term_restore_hold_interrupts(bool hold) {
    if (hold) {
        struct sigaction ign;
        std::memset(&ign, 0, sizeof ign);
        ign.sa_handler = SIG_IGN;
        sigemptyset(&ign.sa_mask);
        sigaction(SIGINT, &ign, &saved_int_hold);
        sigaction(SIGQUIT, &ign, &saved_quit_hold);
    } else {
        sigaction(SIGINT, &saved_int_hold, nullptr);
        sigaction(SIGQUIT, &saved_quit_hold, nullptr);
    }
}
