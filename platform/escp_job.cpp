// A print job as a new PDF file in a directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

int escp_pdf_job(const char* dir, const uint8_t* data, size_t size, std::string* path,
                 std::string* error) {
    std::string d = expand_home(dir);
    if (d.empty())
        d.assign(1, '.');  // not d = ".", which GCC 12 at -O2 takes for an overlapping copy
    if (!make_dirs(d)) {
        *error = d + ": " + std::strerror(errno);
        return 0;
    }
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // Claim a free name first, so that two jobs in one second (or two
    // programs) never write the same file.
    for (int seq = 1; seq < 1000; ++seq) {
        char name[64];
        snprintf(name, sizeof name, "/%s-%03d.pdf", stamp, seq);
        std::string candidate = d + name;
        int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            *error = candidate + ": " + std::strerror(errno);
            return 0;
        }
        close(fd);
        if (!escp_write_pdf(data, size, candidate.c_str(), error)) {
            unlink(candidate.c_str());
            return 0;
        }
        *path = candidate;
        return 1;
    }
    *error = d + ": no free file name";
    return 0;
}

pid_t spool_write_pdf(const SpoolJob& job) {
    std::vector<uint8_t> data(static_cast<size_t>(job.size));
    size_t got = 0;
    while (got < data.size()) {
        ssize_t n = pread(job.fd, data.data() + got, data.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        got += static_cast<size_t>(n);
    }
    std::string path, error;
    return escp_pdf_job(job.target.c_str(), data.data(), data.size(), &path, &error) ? 0 : -1;
}
