// The period lock of a data directory of a file a data file. There a
// reader's snapshot would hold every writer back, so a report cannot keep
// one to its end; instead a report holds the lock shared from its start to
// the end of its print job, and End of period, Year-end closing and
// Transaction clearance (the transactions that run alone) hold it
// exclusive: neither sees the other half done. It is a flock on
// .recman-period, which the kernel gives back when a killed process goes.
// The file is opened when the lock is taken and closed when it is given
// back: a process that has moved to another data directory meanwhile takes
// that directory's lock.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/recman/sqlite_engine.h"

namespace {

const char* PERIOD_FILE = "./.recman-period";

int period_fd = -1;
int held = 0;  // 0, LOCK_SH or LOCK_EX

int lock_failed() {
    if (!held) {
        close(period_fd);
        period_fd = -1;
    }
    return BS_IO_ERROR;
}

}  // namespace

int rm_period_lock(bool exclusive) {
    int how = exclusive ? LOCK_EX : LOCK_SH;
    if (held == how || (held == LOCK_EX && !exclusive)) return BS_SUCCESS;
    if (period_fd < 0) period_fd = open(PERIOD_FILE, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A directory no one may write has no period operation to wait for.
    if (period_fd < 0) period_fd = open(PERIOD_FILE, O_RDONLY | O_CLOEXEC);
    if (period_fd < 0) return BS_SUCCESS;
    if (flock(period_fd, how | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) return lock_failed();
        // The reads this process shares end first: their file locks would
        // keep the holder from committing (a report read before it began)
        // and every other user from saving while this one waits.
        rm_read_end();
        rm_waiting();
        while (flock(period_fd, how) != 0)
            if (errno != EINTR) return lock_failed();
    }
    held = how;
    return BS_SUCCESS;
}

void rm_period_unlock(bool exclusive_only) {
    if (!held || (exclusive_only && held != LOCK_EX)) return;
    flock(period_fd, LOCK_UN);
    close(period_fd);
    period_fd = -1;
    held = 0;
}
