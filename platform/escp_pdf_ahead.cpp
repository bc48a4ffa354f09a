// A job's PDF made while the job is still printing: the blocks the printer
// port writes are laid out and drawn as pages on one thread and compressed
// into the file on another, each keeping pace with the report.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/escp_pdf_internal.h"

// The report's thread only copies its bytes into a block kept from an
// earlier one and wakes the layout when it sleeps: nothing it allocates is
// freed by another thread, so the report's own allocations never wait.
struct EscpPdfAhead::State {
    EscpPaper paper;
    std::mutex lock;
    std::condition_variable to_lay_out, to_file, settled;
    std::deque<std::vector<uint8_t>> blocks;  // taken, not yet laid out
    std::vector<std::vector<uint8_t>> spare;  // laid out, kept for the next bytes
    bool layout_waits = false;                // the layout thread sleeps till a block comes
    std::deque<EscpPdfPage> drawn;            // drawn, not yet in the file
    size_t taken = 0;                         // bytes of the job given so far
    bool ended = false;                       // finish: no more blocks
    bool stop = false;                        // the job is dropped
    bool laid_out = false;                    // every block laid out and drawn
    bool done = false;                        // every page in the file
    bool failed = false;                      // no early copy of this job
    std::unique_ptr<EscpPdfFile> file;
    std::string pdf;  // the finished file, kept for a RETRY of its delivery
    std::string pdf_title;
    std::thread layout_thread, file_thread;

    // Stops the work: the early copy will not be used.
    void give_up() {
        std::lock_guard<std::mutex> hold(lock);
        failed = true;
        blocks.clear();
        drawn.clear();
        to_file.notify_one();
    }

    // The threads give way to the report's own when the machine is busy:
    // the report is what the user waits for, and once it has ended they
    // have its processor too.
    static void yield_to_report() { setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10); }

    void lay_out() {
        yield_to_report();
        // The fonts are found here, not in the report's own time (the first
        // search reads fontconfig's cache).
        const EscpFonts* fonts = escp_fonts(nullptr);
        if (!fonts || !fonts->direct()) {  // cairo draws the job when it ends
            std::lock_guard<std::mutex> hold(lock);
            failed = laid_out = true;
            to_file.notify_one();
            return;
        }
        file = std::make_unique<EscpPdfFile>(*fonts);
        EscpLayoutStream layout;
        EscpPlacer placer(paper);
        std::vector<EscpPage> pages;
        for (;;) {
            std::vector<uint8_t> block;
            bool last;
            {
                std::unique_lock<std::mutex> hold(lock);
                if (!block.empty() || block.capacity()) {
                    block.clear();
                    spare.push_back(std::move(block));
                }
                layout_waits = true;
                to_lay_out.wait(hold, [&] { return stop || failed || ended || !blocks.empty(); });
                layout_waits = false;
                if (stop || failed) break;
                last = blocks.empty();  // ended with every block laid out
                if (!last) {
                    block = std::move(blocks.front());
                    blocks.pop_front();
                }
            }
            layout.feed(block.data(), block.size(), last, &pages);
            for (EscpPage& page : pages) {
                if (!placer.add(page)) {  // the pages drawn so far stand wrong now
                    give_up();
                    break;
                }
                placer.place(page);
                EscpPdfPage d = file->draw(page);
                std::lock_guard<std::mutex> hold(lock);
                drawn.push_back(std::move(d));
                to_file.notify_one();
            }
            pages.clear();
            if (last) break;
        }
        std::lock_guard<std::mutex> hold(lock);
        laid_out = true;
        to_file.notify_one();
    }

    void write_pages() {
        yield_to_report();
        for (;;) {
            EscpPdfPage page;
            {
                std::unique_lock<std::mutex> hold(lock);
                to_file.wait(hold, [&] { return stop || laid_out || !drawn.empty(); });
                if (stop || drawn.empty()) break;
                page = std::move(drawn.front());
                drawn.pop_front();
            }
            file->add_page(page);
        }
        std::lock_guard<std::mutex> hold(lock);
        done = true;
        settled.notify_all();
    }
};

EscpPdfAhead::EscpPdfAhead(const EscpPaper& paper) : state_(std::make_unique<State>()) {
    State* s = state_.get();
    s->paper = paper;
    s->layout_thread = std::thread([s] { s->lay_out(); });
    s->file_thread = std::thread([s] { s->write_pages(); });
}

EscpPdfAhead::~EscpPdfAhead() {
    {
        std::lock_guard<std::mutex> hold(state_->lock);
        state_->stop = true;
    }
    state_->to_lay_out.notify_one();
    state_->to_file.notify_one();
    state_->layout_thread.join();
    state_->file_thread.join();
}

void EscpPdfAhead::take(const uint8_t* data, size_t size) {
    if (size == 0) return;
    State& s = *state_;
    bool wake;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.taken += size;
        if (s.ended || s.failed) return;
        if (s.spare.empty()) {
            s.blocks.emplace_back(data, data + size);
        } else {
            s.blocks.push_back(std::move(s.spare.back()));
            s.spare.pop_back();
            s.blocks.back().assign(data, data + size);
        }
        wake = s.layout_waits;
    }
    if (wake) s.to_lay_out.notify_one();
}

const std::string* EscpPdfAhead::finish(size_t size, const EscpPdfInfo& info) {
    State& s = *state_;
    {
        std::unique_lock<std::mutex> hold(s.lock);
        s.ended = true;
        s.to_lay_out.notify_one();
        s.settled.wait(hold, [&] { return s.done; });
    }
    if (s.failed || s.taken != size || std::strcmp(s.paper.name, info.paper.name) != 0)
        return nullptr;
    if (s.file) {
        if (s.file->pages() == 0) return nullptr;
        s.pdf = s.file->finish(info.title, info.creator);
        s.pdf_title = info.title;
        s.file.reset();
    }
    if (s.pdf.empty() || s.pdf_title != info.title) return nullptr;
    return &s.pdf;
}
