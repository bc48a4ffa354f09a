// The first printer port on Linux: VANTOR_PRINTER names a file or device
// (output appended), "|command" (each print job spooled, then handed whole
// to the command) or "pdf:DIR" (each job a PDF file in DIR); by default PRINTER.PRN in the data
// directory. A job ends when the program next waits for a key.
#include "platform/printer_port.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/print_spool.h"

namespace {

constexpr int ST_READY = 0x90;         // not busy, selected
constexpr int ST_NOT_ATTACHED = 0x30;  // destination cannot be opened
constexpr int ST_PAPER_OUT = 0x38;     // disk full
constexpr int ST_OFF_LINE = 0x18;      // I/O error

// The destinations that take a whole job when it ends: the bytes go to the
// spool, and the sink receives the finished job (spool_hand_over).
struct SpoolSink {
    const char* prefix;  // of VANTOR_PRINTER; the rest is the sink's target
    SpoolDeliver deliver;
};

const SpoolSink SINKS[] = {
    {"|", spool_run_command},
    {"pdf:", spool_write_pdf},
};

const SpoolSink* sink_of(const std::string& dest) {
    for (const SpoolSink& s : SINKS)
        if (dest.compare(0, std::strlen(s.prefix), s.prefix) == 0) return &s;
    return nullptr;
}

class RealPrinterPort : public PrinterPort {
   public:
    int status() override {
        if (error_ && error_seen_) {
            // Asked again after the error was reported: this is RETRY.
            retry();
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
        if (sink_) {
            // A job given up at an error (ABORT) is not handed over.
            if (error_)
                spool_discard(&spool_);
            else
                spool_hand_over(&spool_, sink_->deliver);
            sink_ = nullptr;
            fd_ = -1;
        }
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        error_ = 0;
        error_seen_ = false;
    }

   private:
    bool open_destination() {
        const char* dest = std::getenv("VANTOR_PRINTER");
        std::string target = (dest && *dest) ? dest : "PRINTER.PRN";
        if (const SpoolSink* s = sink_of(target)) {
            if (spool_create(&spool_) != 0) return false;
            spool_.target = target.substr(std::strlen(s->prefix));
            sink_ = s;
            fd_ = spool_.fd;
            return true;
        }
        fd_ = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        return fd_ >= 0;
    }

    // A file is opened anew; a spooled job keeps what it holds, and the
    // character that failed is sent again.
    void retry() {
        if (sink_) return;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
    const SpoolSink* sink_ = nullptr;  // the job is spooled for this sink
    SpoolJob spool_;
    int error_ = 0;
    bool error_seen_ = false;
};

RealPrinterPort port;
bool ending = false;  // a job is being handed over: the key waits of its box end nothing

}  // namespace

PrinterPort* real_printer_port() { return &port; }

void printer_port_end_job() {
    if (ending) return;
    ending = true;
    port.end_job();
    ending = false;
}

bool printer_port_poll() { return spool_poll(); }
