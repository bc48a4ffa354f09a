// A second copy of the program on the same data directory: a process of its
// own, forked while this one has no file open, that does one change when
// told and says whether it worked.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

namespace dt {

struct OtherCopy {
    pid_t pid = -1;
    int to = -1, from = -1;

    // change runs in the child when go() is called; true when it worked.
    explicit OtherCopy(bool (*change)()) {
        int down[2], up[2];
        if (pipe(down) != 0 || pipe(up) != 0) return;
        pid = fork();
        if (pid == 0) {
            char c = 0;
            if (read(down[0], &c, 1) != 1) _exit(50);
            char done = change() ? 'D' : 'F';
            _exit(write(up[1], &done, 1) == 1 ? 0 : 51);
        }
        close(down[0]);
        close(up[1]);
        to = down[1];
        from = up[0];
    }
    // Runs the change and waits for the other copy to end: 'D' done, 'F' failed.
    char go() {
        char c = 'g', done = 0;
        if (write(to, &c, 1) != 1 || read(from, &done, 1) != 1) return 0;
        int st = 0;
        waitpid(pid, &st, 0);
        return done;
    }
};

}  // namespace dt
