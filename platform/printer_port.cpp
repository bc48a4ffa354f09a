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
// Bytes a sink that starts early gets at a time: each step may wake its
// thread, and a wake-up costs the report's thread some of its time.
constexpr size_t AHEAD_STEP = 32 * 1024;

// The destinations that take a whole job when it ends: the bytes go to the
// spool, and the sink receives the finished job (spool_hand_over).
struct SpoolSink {
    const char* prefix;  // of VANTOR_PRINTER; the rest is the sink's target
    SpoolDeliver deliver;
    // Given each block once it is in the spool, when the sink starts early.
    void (*ahead)(SpoolJob& job, const uint8_t* data, size_t size);
};

const SpoolSink SINKS[] = {
    {"|", spool_run_command, nullptr},
    {"pdf:", spool_write_pdf, spool_pdf_ahead},
};

const SpoolSink* sink_of(const std::string& dest) {
    for (const SpoolSink& s : SINKS)
        if (dest.compare(0, std::strlen(s.prefix), s.prefix) == 0) return &s;
    return nullptr;
}

// The port gathers a job in a buffer and writes it in blocks: the status
// check before every character is answered from what the port knows (the
// destination open, the last block written), and a block that fails keeps
// its unwritten bytes, so RETRY goes on exactly where the destination stopped.
class RealPrinterPort : public PrinterPort {
   public:
    int status() override {
        if (error_ && error_seen_) {
            // Asked again after the error was reported: this is RETRY.
            error_ = 0;
            error_seen_ = false;
            reopen();
            if (fd_ >= 0 && !flush()) {
                error_seen_ = true;
                return error_;
            }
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

    // A byte that finds the buffer full and the block not taken is refused
    // itself, so that the byte sent again after RETRY is not doubled.
    int write(uint8_t ch) override {
        if (error_) return error_;
        if (fd_ < 0 && !open_destination()) return error_ = ST_NOT_ATTACHED;
        if (used_ == sizeof buf_ && !flush()) return error_;
        buf_[used_++] = ch;
        if (used_ - given_ >= AHEAD_STEP && sink_ && sink_->ahead) give_ahead();
        return ST_READY;
    }

    void job_title(const std::string& title) override {
        title_ = title;
        if (sink_) spool_.title = title;
    }

    // The end of the job writes what is left; a destination that fails now
    // asks RETRY or ABORT as one that fails during the report would.
    void end_job() {
        // The title goes with the job; one given for a job that never began
        // (ABORT before its first character) waits for the next.
        bool began = sink_ || fd_ >= 0;
        if (!error_ && used_ > 0) {
            while (fd_ < 0 || !flush()) {
                if (!printer_job_ask(error_)) break;
                error_ = 0;
                reopen();
            }
        }
        used_ = 0;
        given_ = 0;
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
        if (began) title_.clear();
    }

   private:
    bool open_destination() {
        const char* dest = std::getenv("VANTOR_PRINTER");
        std::string target = (dest && *dest) ? dest : "PRINTER.PRN";
        if (const SpoolSink* s = sink_of(target)) {
            if (spool_create(&spool_) != 0) return false;
            spool_.target = target.substr(std::strlen(s->prefix));
            spool_.title = title_;
            sink_ = s;
            fd_ = spool_.fd;
            return true;
        }
        fd_ = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        return fd_ >= 0;
    }

    // RETRY: a file is opened anew; a spooled job keeps its file and what it
    // holds. The bytes not yet written stay in the buffer either way.
    void reopen() {
        if (sink_) return;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (!open_destination()) error_ = ST_NOT_ATTACHED;
    }

    // Writes the buffer; false with error_ set when the destination did not
    // take all of it (what it took is gone from the buffer).
    bool flush() {
        if (sink_ && sink_->ahead) give_ahead();
        size_t done = 0;
        while (done < used_) {
            ssize_t n = printer_port_write_call(fd_, buf_ + done, used_ - done);
            if (n > 0) {
                done += size_t(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            error_ = (n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
                         ? ST_PAPER_OUT
                         : ST_OFF_LINE;
            error_seen_ = false;
            std::memmove(buf_, buf_ + done, used_ - done);
            used_ -= done;
            given_ = used_;
            return false;
        }
        used_ = 0;
        given_ = 0;
        return true;
    }

    // The sink that starts early gets the bytes as they come, in steps, not
    // only as blocks are written: every byte in the buffer goes into the
    // job unless the job is dropped, and then the sink's work goes with it.
    void give_ahead() {
        sink_->ahead(spool_, buf_ + given_, used_ - given_);
        given_ = used_;
    }

    int fd_ = -1;
    std::string title_;                // of the job under way or the next
    const SpoolSink* sink_ = nullptr;  // the job is spooled for this sink
    SpoolJob spool_;
    int error_ = 0;
    bool error_seen_ = false;
    uint8_t buf_[64 * 1024];
    size_t used_ = 0;
    size_t given_ = 0;  // of the buffer's bytes, given to the sink that starts early
};

RealPrinterPort port;
bool ending = false;  // a job is being handed over: the key waits of its box end nothing
bool held = false;    // the "Printer Error" box of a job in progress is up

}  // namespace

ssize_t (*printer_port_write_call)(int fd, const void* buf, size_t n) = ::write;

PrinterPort* real_printer_port() { return &port; }

void printer_port_hold_job(bool hold) { held = hold; }

bool printer_port_job_held() { return held; }

void printer_port_end_job() {
    if (ending || held) return;
    ending = true;
    port.end_job();
    ending = false;
}

bool printer_port_poll() { return spool_poll(); }
