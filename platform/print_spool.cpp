// Spooled print jobs: the temporary file, the hand-over to the destination,
// the bounded wait under the busy indicator, and RETRY or ABORT when the
// destination did not take the job.
#include "platform/print_spool.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/printer_port.h"

namespace {

constexpr int ST_OFF_LINE = 0x18;
constexpr int DEFAULT_WAIT_MS = 3000;  // then the delivery finishes on its own
constexpr int SHOW_AFTER_MS = 20;      // a delivery done by then needs no indicator on screen

PrinterJobHooks hooks{};
int wait_limit_ms = DEFAULT_WAIT_MS;
bool asking = false;  // a RETRY/ABORT box is up: its own key waits leave the spool alone

struct Running {
    SpoolJob job;
    SpoolDeliver deliver;
    pid_t pid;
};
std::vector<Running> running;  // deliveries left to finish on their own

void nap_ms(int ms) {
    timespec t{0, ms * 1'000'000L};
    nanosleep(&t, nullptr);
}

long long now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1'000'000;
}

// 1 delivered, 0 failed, -1 still running.
int outcome(pid_t pid, bool wait) {
    int st = 0;
    pid_t r;
    while ((r = waitpid(pid, &st, wait ? 0 : WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r == 0) return -1;
    if (r < 0) return 0;  // not our child any more: nothing says it printed
    return WIFEXITED(st) && WEXITSTATUS(st) == 0 ? 1 : 0;
}

// Starts the delivery and waits for it up to the limit, the busy indicator
// shown meanwhile: 1 delivered, 0 failed, -1 still running (*pid set).
int deliver_once(SpoolJob* job, SpoolDeliver deliver, pid_t* pid) {
    if (hooks.busy_show) hooks.busy_show();
    lseek(job->fd, 0, SEEK_SET);
    job->delivered_to.clear();
    job->failure.clear();
    long long start = now_ms();
    *pid = deliver(*job);
    int result = *pid < 0 ? 0 : 1;
    if (*pid > 0) {
        bool shown = false;
        while ((result = outcome(*pid, false)) < 0) {
            long long waited = now_ms() - start;
            if (waited >= wait_limit_ms) break;
            if (!shown && waited >= SHOW_AFTER_MS) {
                video_present();
                shown = true;
            }
            nap_ms(waited < 100 ? 2 : 20);
        }
    }
    if (hooks.busy_hide) hooks.busy_hide();
    return result;
}

void finish(SpoolJob* job) {
    if (job->fd >= 0) close(job->fd);
    if (!job->path.empty()) unlink(job->path.c_str());
    *job = SpoolJob{};
}

// After a failed delivery: asks RETRY or ABORT until the job is delivered,
// dropped, or left running.
void settle(SpoolJob* job, SpoolDeliver deliver, int result, pid_t pid) {
    for (;;) {
        if (result == 1) {
            if (!job->delivered_to.empty() && hooks.delivered)
                hooks.delivered(job->delivered_to.c_str());
            finish(job);
            return;
        }
        if (result < 0) {
            running.push_back({*job, deliver, pid});
            *job = SpoolJob{};
            return;
        }
        if (!printer_job_ask(ST_OFF_LINE, job->failure.c_str())) {
            finish(job);
            return;
        }
        result = deliver_once(job, deliver, &pid);
    }
}

}  // namespace

void printer_port_hooks(const PrinterJobHooks& h) { hooks = h; }

void printer_port_wait_limit(int ms) { wait_limit_ms = ms > 0 ? ms : DEFAULT_WAIT_MS; }

bool printer_job_ask(int status, const char* reason) {
    asking = true;
    bool retry = hooks.retry && hooks.retry(status, reason ? reason : "");
    asking = false;
    return retry;
}

int spool_create(SpoolJob* job) {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/vantor-job-XXXXXX";
    int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    job->fd = fd;
    job->path = path;
    job->size = 0;
    return 0;
}

void spool_discard(SpoolJob* job) { finish(job); }

void spool_hand_over(SpoolJob* job, SpoolDeliver deliver) {
    struct stat sb;
    job->size = fstat(job->fd, &sb) == 0 ? sb.st_size : 0;
    if (job->size == 0) {
        finish(job);
        return;
    }
    pid_t pid = -1;
    int result = deliver_once(job, deliver, &pid);
    settle(job, deliver, result, pid);
}

bool spool_poll() {
    if (asking) return false;
    for (size_t i = 0; i < running.size();) {
        int result = outcome(running[i].pid, false);
        if (result < 0) {
            ++i;
            continue;
        }
        Running r = running[i];
        running.erase(running.begin() + static_cast<long>(i));
        settle(&r.job, r.deliver, result, r.pid);
        i = 0;  // the box may have taken a while: look at every one again
    }
    return !running.empty();
}

pid_t spool_run_command(SpoolJob& job) {
    // Everything the processes need is ready before the fork: after it they
    // only make system calls.
    const char* command = job.target.c_str();
    std::string title = "VANTOR_JOB_TITLE=" + job.title;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "VANTOR_JOB_TITLE=", 17) != 0) env.push_back(*e);
    env.push_back(title.data());
    env.push_back(nullptr);
    const char* path = job.path.c_str();
    int fd = job.fd;
    off_t size = job.size;
    pid_t pid = fork();
    if (pid != 0) return pid;

    // The runner: in a session of its own, so that a closed terminal does not
    // end it, and with every signal as a new program has it.
    setsid();
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    pid_t child = fork();
    if (child < 0) _exit(1);
    if (child == 0) {
        dup2(fd, STDIN_FILENO);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execle("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr), env.data());
        _exit(127);
    }
    int st = 0;
    while (waitpid(child, &st, 0) < 0 && errno == EINTR) {
    }
    // The command shares the file's offset: where it stopped reading is how
    // much of the job it took.
    bool all_taken = lseek(fd, 0, SEEK_CUR) >= size;
    bool ok = WIFEXITED(st) && WEXITSTATUS(st) == 0 && all_taken;
    if (ok) unlink(path);
    _exit(ok ? 0 : 1);
}
