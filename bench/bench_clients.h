// Several processes saving at once: each client is a child process of its
// own that saves delivery orders on its own items (bench/bench_delivery.h)
// for a fixed time and prints how many it saved.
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

}  // namespace bench
