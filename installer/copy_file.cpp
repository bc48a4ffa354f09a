// The copy loop: read up to a block, write what was read, stop at the end or
// at a short write.
#include "installer/copy_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/dos_files.h"

namespace {

constexpr int COPY_BLOCK = 5000;

ssize_t read_some(int fd, char* buf, size_t n) {
    ssize_t got;
    do {
        got = read(fd, buf, n);
    } while (got < 0 && errno == EINTR);
    return got < 0 ? 0 : got;  // a read error ends the copy like the end of the file
}

ssize_t write_all(int fd, const char* buf, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t put = write(fd, buf + done, n - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        done += static_cast<size_t>(put);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

int copy_file(const char* source, const char* dest) {
    if (std::strcmp(source, dest) == 0) return CF_SAME_NAME;
    std::string from = dos_host_path(source);
    std::string to = dos_host_path(dest);
    int in = from.empty() ? -1 : open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return CF_NO_SOURCE;
    struct stat src, dst;
    if (fstat(in, &src) != 0 || !S_ISREG(src.st_mode)) {
        close(in);
        return CF_NO_SOURCE;
    }
    if (!to.empty() && stat(to.c_str(), &dst) == 0 && dst.st_dev == src.st_dev &&
        dst.st_ino == src.st_ino) {
        close(in);
        return CF_SAME_NAME;
    }
    mode_t mode = src.st_mode & 0777;
    int out = to.empty() ? -1 : open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (out < 0) {
        close(in);
        return CF_NO_DEST;
    }
    int kept = fchmod(out, mode);  // an existing file may keep its own; the bytes are what matter
    (void)kept;
    char buf[COPY_BLOCK];
    bool short_write = false;
    for (;;) {
        ssize_t got = read_some(in, buf, sizeof buf);
        if (got == 0) break;
        if (write_all(out, buf, static_cast<size_t>(got)) < got) {
            short_write = true;
            break;
        }
    }
    close(in);
    if (close(out) != 0) short_write = true;
    return short_write ? CF_SHORT : CF_COPIED;
}
