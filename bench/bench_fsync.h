// Counts every fsync and fdatasync of the process on its way to the kernel:
// SQLite reaches them through the dynamic linker, so these definitions win.
// Include in the one source file of a benchmark program.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

namespace bench {
inline long fsync_count = 0;
}  // namespace bench

extern "C" int fsync(int fd) {
    ++bench::fsync_count;
    return int(syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd) {
    ++bench::fsync_count;
    return int(syscall(SYS_fdatasync, fd));
}
