// The terminal comes back in its normal mode however the program ends: a
// child opens the terminal on a pty and is then ended in each way.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "tests/platform/pty_util.h"

namespace {

Terminal* child_terminal = nullptr;  // kept reachable, as the program keeps its backend

enum class End { Signal, Exit, Abort };

constexpr int CHILD_TTY_FD = 10;
constexpr int CHILD_READY_FD = 11;

// The child is this test program started afresh (fork, then exec), not a bare
// fork: the pty's reader thread may hold the allocator's lock at the moment of
// the fork, and a forked child that allocates would wait for it for ever.
__attribute__((constructor)) void restore_child() {
    const char* end = std::getenv("VANTOR_RESTORE_CHILD");
    if (!end) return;
    child_terminal = terminal_open_fds(CHILD_TTY_FD, CHILD_TTY_FD, "xterm-256color");
    if (!child_terminal) _exit(99);
    uint8_t cells[VIDEO_BYTES];
    for (int i = 0; i < VIDEO_BYTES; i += 2) {
        cells[i] = 'x';
        cells[i + 1] = 0x1F;
    }
    child_terminal->present(ScreenImage{cells, false, 3, 3, true});
    char r = 'r';
    if (write(CHILD_READY_FD, &r, 1) != 1) _exit(98);
    if (std::strcmp(end, "exit") == 0) std::exit(0);
    if (std::strcmp(end, "abort") == 0) std::abort();
    for (;;) pause();
}

struct Way {
    const char* what;
    End end;
    int sig;         // sent from outside for End::Signal
    bool by_signal;  // the child dies by the signal rather than exiting
    int code;        // its exit status or signal
};

TEST(Restore, EveryWayOutGivesTheTerminalBack) {
    const Way ways[] = {
        {"SIGTERM", End::Signal, SIGTERM, false, 128 + SIGTERM},
        {"SIGHUP", End::Signal, SIGHUP, false, 128 + SIGHUP},
        {"SIGINT from kill", End::Signal, SIGINT, false, 128 + SIGINT},
        {"SIGQUIT", End::Signal, SIGQUIT, true, SIGQUIT},
        {"SIGUSR1", End::Signal, SIGUSR1, false, 128 + SIGUSR1},
        {"SIGUSR2", End::Signal, SIGUSR2, false, 128 + SIGUSR2},
        {"SIGALRM", End::Signal, SIGALRM, false, 128 + SIGALRM},
        {"a real-time signal", End::Signal, SIGRTMIN + 3, false, 128 + SIGRTMIN + 3},
        {"SIGXCPU", End::Signal, SIGXCPU, true, SIGXCPU},
        {"SIGSEGV", End::Signal, SIGSEGV, true, SIGSEGV},
        {"SIGBUS", End::Signal, SIGBUS, true, SIGBUS},
        {"SIGFPE", End::Signal, SIGFPE, true, SIGFPE},
        {"SIGILL", End::Signal, SIGILL, true, SIGILL},
        {"abort()", End::Abort, 0, true, SIGABRT},
        {"exit() without platform_stop", End::Exit, 0, false, 0},
    };
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    for (const Way& w : ways) {
        SCOPED_TRACE(w.what);
        TestPty pty;
        ASSERT_TRUE(pty.open(25, 80));
        termios before = pty.modes();
        ASSERT_TRUE(before.c_lflag & ICANON);
        int ready[2];
        ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
        // Everything the child needs is made before the fork: after it, only
        // dup2 and execve run.
        std::string env_end =
            std::string("VANTOR_RESTORE_CHILD=") + (w.end == End::Exit    ? "exit"
                                                    : w.end == End::Abort ? "abort"
                                                                          : "wait");
        std::vector<char*> envp;
        for (char** e = environ; *e; ++e) envp.push_back(*e);
        envp.push_back(env_end.data());
        envp.push_back(nullptr);
        char* argv[] = {self, nullptr};
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            rlimit no_core{0, 0};  // the signals that dump core leave no file behind
            setrlimit(RLIMIT_CORE, &no_core);
            dup2(pty.slave, CHILD_TTY_FD);
            dup2(ready[1], CHILD_READY_FD);
            execve(self, argv, envp.data());
            _exit(97);
        }
        close(ready[1]);
        char r = 0;
        ASSERT_EQ(read(ready[0], &r, 1), 1) << "the child did not start its terminal";
        close(ready[0]);
        if (w.end == End::Signal) {
            termios during = pty.modes();
            EXPECT_FALSE(during.c_lflag & ICANON) << "raw while running";
            pty.take(100);  // only what comes after the signal counts
            // A closed pipe is no reason to end: SIGPIPE first, the way out after it.
            kill(pid, SIGPIPE);
            usleep(50000);
            int early = 0;
            EXPECT_EQ(waitpid(pid, &early, WNOHANG), 0) << "SIGPIPE ended the program: " << early;
            EXPECT_EQ(pty.take(50), "") << "nothing is restored on SIGPIPE";
            kill(pid, w.sig);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (w.by_signal) {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), w.code);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), w.code);
        }
        std::string out = pty.take(100);
        EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos)
            << "leaves the alternate screen: " << out;
        EXPECT_NE(out.find("\x1b[?25h"), std::string::npos) << "shows the cursor";
        EXPECT_NE(out.find("\x1b[m"), std::string::npos) << "plain attributes";
        termios after = pty.modes();
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
        EXPECT_EQ(after.c_oflag, before.c_oflag);
    }
}

}  // namespace
