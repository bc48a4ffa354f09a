// Several processes saving at once: each client is a child process of its
// own that saves delivery orders on its own items (bench/bench_delivery.h)
// for a fixed time and prints how many it saved. And a side of a benchmark
// run by a child process in a data directory of its own (ChildSide), since a
// process works on one layout of data files at a time.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "bench/bench_delivery.h"
#include "bench/bench_support.h"
#include "platform/headless.h"
#include "shell/screen.h"

namespace bench {

struct Child {
    pid_t pid = -1;
    int out = -1;
};

// Starts body in a child whose standard output the parent reads.
inline Child spawn(const std::function<void()>& body) {
    Child c;
    int fds[2];
    if (pipe(fds) != 0) return c;
    std::fflush(stdout);  // or the child writes the table so far once more
    c.pid = fork();
    if (c.pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        body();
        std::fflush(stdout);
        _exit(0);
    }
    close(fds[1]);
    c.out = fds[0];
    return c;
}

// The child's standard output once it has ended; "" when it failed.
inline std::string finish(Child c) {
    if (c.pid < 0) return "";
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(c.out, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    close(c.out);
    int st = 0;
    waitpid(c.pid, &st, 0);
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) return "";
    return out;
}

// In a child: the program started headless, as each client is.
inline void program_start() {
    headless_start();
    screen_init();
}

// In a child: client id saves (and deletes again) D/Os on its own items for
// the given seconds, then prints the count.
inline void save_for(int id, double seconds) {
    program_start();
    delivery::open_files(false);
    int done = 0;
    double end = now() + seconds;
    while (now() < end) {
        delivery::fill(id, 50000 + done % 40000);
        delivery::save_and_delete();
        done++;
    }
    delivery::close_files();
    std::printf("%d\n", done);
}

// Saves a second of n clients at once, each started by start(id); a
// negative figure when a client failed.
inline double saves_at_once(int n, double seconds, const std::function<Child(int)>& start) {
    Child children[64];
    for (int c = 0; c < n && c < 64; c++) children[c] = start(c);
    double saves = 0;
    bool failed = false;
    for (int c = 0; c < n && c < 64; c++) {
        std::string out = finish(children[c]);
        if (out.empty()) failed = true;
        saves += std::atof(out.c_str());
    }
    return failed ? -1 : saves / seconds;
}

// What one step of a side took.
struct StepFigures {
    double seconds = 0;
    long bytes = 0, syncs = 0;
};

// A side run by a child process of its own: the child enters its directory
// and runs setup() once, then one step(round, k) at a time as the parent
// asks, answering with what the step took, and finish() when told to end.
// Started before this process opens anything, so that the child inherits no
// open data file.
class ChildSide {
   public:
    using Step = std::function<bool(int round, int k, StepFigures* out)>;
    bool start(const std::string& dir, const std::function<void()>& setup, const Step& step,
               const std::function<void()>& finish) {
        int down[2], up[2];
        if (pipe(down) != 0 || pipe(up) != 0) return false;
        std::fflush(stdout);
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            close(down[1]);
            close(up[0]);
            if (chdir(dir.c_str()) != 0) _exit(1);
            setup();
            int ask[2];
            while (read(down[0], ask, sizeof ask) == ssize_t(sizeof ask) && ask[0] >= 0) {
                Answer a;
                a.ok = step(ask[0], ask[1], &a.figures);
                if (write(up[1], &a, sizeof a) != ssize_t(sizeof a)) _exit(1);
            }
            finish();
            std::fflush(stdout);
            _exit(0);
        }
        close(down[0]);
        close(up[1]);
        to_ = down[1];
        from_ = up[0];
        return true;
    }
    // Step k of round `round`, run by the child; false when it failed.
    bool run(int round, int k, StepFigures* out) {
        int ask[2] = {round, k};
        Answer a;
        if (write(to_, ask, sizeof ask) != ssize_t(sizeof ask) ||
            read(from_, &a, sizeof a) != ssize_t(sizeof a) || !a.ok)
            return false;
        *out = a.figures;
        return true;
    }
    // Ends the child; true when it ended well.
    bool stop() {
        if (pid_ <= 0) return false;
        int quit[2] = {-1, 0};
        bool told = write(to_, quit, sizeof quit) == ssize_t(sizeof quit);
        close(to_);
        close(from_);
        int st = 0;
        waitpid(pid_, &st, 0);
        pid_ = -1;
        return told && WIFEXITED(st) && WEXITSTATUS(st) == 0;
    }

   private:
    struct Answer {
        bool ok = false;
        StepFigures figures;
    };
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
};

}  // namespace bench
