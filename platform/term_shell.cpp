/*
 * Chooses the user's shell from the environment and runs it as a child on the given terminal,
 * while the parent ignores keyboard interrupts until the child has been reaped.
 */
#include "platform/term_shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/term_restore.h"

const char* command_interpreter() {
    const char* names[] = {"COMSPEC", "SHELL"};
    for (const char* name : names) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as unset, so the next name is tried.
        if (value && *value) return value;
    }
    return "/bin/sh";
}

int run_command_interpreter(int in_fd, int out_fd) {
    const char* path = command_interpreter();
    // The child reports a failed exec through this pipe; a clean exec closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return -1;
    term_restore_hold_interrupts(true);
    pid_t pid = fork();
    if (pid < 0) {
        term_restore_hold_interrupts(false);
        close(report[0]);
        close(report[1]);
        return -1;
    }
    if (pid == 0) {
        const int defaults[] = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGPIPE,
                                SIGTSTP, SIGSEGV, SIGBUS,  SIGFPE, SIGILL,   SIGABRT};
        // Exec resets caught signals but keeps ignored ones ignored, so without this the shell
        // would inherit the SIGINT and SIGQUIT hold and the ignored SIGPIPE.
        for (int sig : defaults) signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (in_fd != STDIN_FILENO) dup2(in_fd, STDIN_FILENO);
        if (out_fd != STDOUT_FILENO) {
            dup2(out_fd, STDOUT_FILENO);
            dup2(out_fd, STDERR_FILENO);
        }
        execl(path, path, static_cast<char*>(nullptr));
        int err = errno;
        ssize_t n = write(report[1], &err, sizeof err);
        (void)n;
        // Skips the atexit hooks, which would shut down the parent's terminal from the child.
        _exit(127);
    }
    // While this write end stayed open, the read below would never see end of file after a good
    // exec.
    close(report[1]);
    int err = 0;
    ssize_t got;
    do {
        got = read(report[0], &err, sizeof err);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    term_restore_hold_interrupts(false);
    // A missing path sends ENOENT, so got is 4 and the result -1; a shell that exits with 3 leaves
    // got at 0 and returns 0.
    return got > 0 ? -1 : 0;
}
