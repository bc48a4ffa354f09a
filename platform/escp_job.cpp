// A print job as a new PDF file in a directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/escp.h"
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

int escp_pdf_job(const char* dir, const std::string& title, const uint8_t* data, size_t size,
                 std::string* path, std::string* error) {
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
        if (!escp_write_pdf(data, size, candidate.c_str(), info, error)) {
            unlink(candidate.c_str());
            return 0;
        }
        *path = candidate;
        return 1;
    }
    *error = d + ": no free file name for " + stem + ".pdf";
    return 0;
}

pid_t spool_write_pdf(SpoolJob& job) {
    std::vector<uint8_t> data(static_cast<size_t>(job.size));
    size_t got = 0;
    while (got < data.size()) {
        ssize_t n = pread(job.fd, data.data() + got, data.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            job.failure = "the print job cannot be read back";
            return -1;
        }
        got += static_cast<size_t>(n);
    }
    std::string path;
    if (!escp_pdf_job(job.target.c_str(), job.title, data.data(), data.size(), &path, &job.failure))
        return -1;
    job.delivered_to = path;
    return 0;
}
