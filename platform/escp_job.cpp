// A print job as a new PDF file in a directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/escp.h"
#include "platform/escp_pdf_internal.h"
#include "platform/print_spool.h"

namespace {

std::string expand_home(const char* dir) {
    if (dir[0] == '~' && (dir[1] == '/' || dir[1] == 0)) {
        const char* home = std::getenv("HOME");
        return std::string(home ? home : "") + (dir + 1);
    }
    return dir;
}

bool make_dirs(const std::string& dir) {
    for (size_t at = 1; at <= dir.size(); ++at) {
        if (at < dir.size() && dir[at] != '/') continue;
        std::string part = dir.substr(0, at);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string escp_file_stem(const std::string& title) {
    std::string stem;
    for (char c : title) {
        bool keep = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
        if (keep)
            stem += c;
        else if (!stem.empty() && stem.back() != '-')
            stem += '-';
    }
    while (!stem.empty() && (stem.back() == '-' || stem.back() == '.')) stem.pop_back();
    // No hidden file, no "." or "..".
    while (!stem.empty() && stem[0] == '.') stem.erase(0, 1);
    if (stem.size() > 100) stem.resize(100);
    return stem.empty() ? "print-job" : stem;
}

namespace {

// What makes the file at path from a job.
using Render = std::function<int(const EscpPdfInfo& info, const char* path, std::string* error)>;

int pdf_job(const char* dir, const std::string& title, const Render& render, std::string* path,
            std::string* error) {
    EscpPdfInfo info{{}, title, "Vantor " VANTOR_VERSION};
    if (!escp_paper(&info.paper, error) || !escp_font_check(error)) return 0;
    std::string d = expand_home(dir);
    if (d.empty())
        d.assign(1, '.');  // not d = ".", which GCC 12 at -O2 takes for an overlapping copy
    if (!make_dirs(d)) {
        *error = d + ": " + std::strerror(errno);
        return 0;
    }
    if (d[0] != '/') {  // the message after the job says where the file is
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) d = std::string(cwd) + (d == "." ? "" : "/" + d);
    }
    std::string stem = escp_file_stem(title);
    // Claim a free name first, so that two jobs of one title (or two
    // programs) never write the same file.
    for (int seq = 1; seq < 1000; ++seq) {
        std::string candidate =
            d + "/" + stem + (seq > 1 ? "-" + std::to_string(seq) : std::string()) + ".pdf";
        int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            *error = candidate + ": " + std::strerror(errno);
            return 0;
        }
        close(fd);
        if (!render(info, candidate.c_str(), error)) {
            unlink(candidate.c_str());
            return 0;
        }
        *path = candidate;
        return 1;
    }
    *error = d + ": no free file name for " + stem + ".pdf";
    return 0;
}

// The PDF made while the job printed.
struct PdfAhead : SpoolAhead {
    std::unique_ptr<EscpPdfAhead> pdf;  // null: the paper named is wrong; the end says so
    void take(const uint8_t* data, size_t size) override {
        if (pdf) pdf->take(data, size);
    }
};

// The whole job read back from the spool; false when it cannot be.
bool read_job(SpoolJob& job, std::vector<uint8_t>* data) {
    data->resize(static_cast<size_t>(job.size));
    size_t got = 0;
    while (got < data->size()) {
        ssize_t n = pread(job.fd, data->data() + got, data->size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int escp_pdf_job(const char* dir, const std::string& title, const uint8_t* data, size_t size,
                 std::string* path, std::string* error) {
    return pdf_job(
        dir, title,
        [&](const EscpPdfInfo& info, const char* to, std::string* e) {
            return escp_write_pdf(data, size, to, info, e);
        },
        path, error);
}

void spool_pdf_ahead(SpoolJob& job, const uint8_t* data, size_t size) {
    // Begun with the job's first block; a paper that cannot be named waits
    // for the end of the job to say so.
    if (!job.ahead) {
        auto ahead = std::make_shared<PdfAhead>();
        EscpPaper paper;
        if (escp_paper(&paper, nullptr)) ahead->pdf = std::make_unique<EscpPdfAhead>(paper);
        job.ahead = ahead;
    }
    job.ahead->take(data, size);
}

pid_t spool_write_pdf(SpoolJob& job) {
    auto* ahead = dynamic_cast<PdfAhead*>(job.ahead.get());
    std::vector<uint8_t> data;
    bool read = false;
    Render render = [&](const EscpPdfInfo& info, const char* to, std::string* error) {
        const std::string* early =
            ahead && ahead->pdf ? ahead->pdf->finish(size_t(job.size), info) : nullptr;
        if (early) return escp_write_file(to, *early, error);
        if (!read && !read_job(job, &data)) {
            *error = "the print job cannot be read back";
            return 0;
        }
        read = true;
        return escp_write_pdf(data.data(), data.size(), to, info, error);
    };
    std::string path;
    if (!pdf_job(job.target.c_str(), job.title, render, &path, &job.failure)) return -1;
    job.delivered_to = path;
    return 0;
}
