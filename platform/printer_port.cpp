// The first printer port on Linux: VANTOR_PRINTER names a file or device
// (output appended) or "|command" (each print job piped to the command); by
// default PRINTER.PRN in the data directory. A job ends when the program next
// waits for a key.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "platform/printer_port.h"

namespace {

constexpr int ST_READY = 0x90;         // not busy, selected
constexpr int ST_NOT_ATTACHED = 0x30;  // destination cannot be opened
constexpr int ST_PAPER_OUT = 0x38;     // disk full
constexpr int ST_OFF_LINE = 0x18;      // I/O error, closed pipe

class RealPrinterPort : public PrinterPort {
public:
    int status() override {
        if (error_ && error_seen_) {
            // Asked again after the error was reported: this is RETRY, so start over.
            close_destination();
            error_ = 0;
        }
        if (error_) {
            error_seen_ = true;
            return error_;
        }
        if (fd_ < 0 && !open_destination()) {
            error_ = ST_NOT_ATTACHED;
            error_seen_ = true;
            return error_;
        }
        return ST_READY;
    }

    int write(uint8_t ch) override {
        if (error_) return error_;
        if (fd_ < 0 && !open_destination()) return error_ = ST_NOT_ATTACHED;
        for (;;) {
            ssize_t n = ::write(fd_, &ch, 1);
            if (n == 1) return ST_READY;
            if (n < 0 && errno == EINTR) continue;
            error_ = (n < 0 && (errno == ENOSPC || errno == EDQUOT)) ? ST_PAPER_OUT : ST_OFF_LINE;
            error_seen_ = false;
            return error_;
        }
    }

    void end_job() {
        close_destination();
        error_ = 0;
        error_seen_ = false;
    }

private:
    bool open_destination() {
        const char* dest = std::getenv("VANTOR_PRINTER");
        std::string target = (dest && *dest) ? dest : "PRINTER.PRN";
        if (target[0] == '|') return open_pipe(target.substr(1));
        fd_ = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        return fd_ >= 0;
    }

    bool open_pipe(const std::string& command) {
        // A write to a command that has gone must fail with EPIPE, not kill us.
        signal(SIGPIPE, SIG_IGN);
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        pid_t pid = fork();
        if (pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
        if (pid == 0) {
            dup2(fds[0], STDIN_FILENO);
            int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            signal(SIGPIPE, SIG_DFL);
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(fds[0]);
        fd_ = fds[1];
        child_ = pid;
        return true;
    }

    void close_destination() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (child_ > 0) {
            int st = 0;
            while (waitpid(child_, &st, 0) < 0 && errno == EINTR) {
            }
            child_ = -1;
        }
    }

    int fd_ = -1;
    pid_t child_ = -1;
    int error_ = 0;
    bool error_seen_ = false;
};

RealPrinterPort port;

}  // namespace

PrinterPort* real_printer_port() { return &port; }

void printer_port_end_job() { port.end_job(); }
