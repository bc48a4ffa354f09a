// The period lock of a data directory of a file a data file. There a
// reader's snapshot would hold every writer back, so a report cannot keep
// one to its end; instead a report holds the lock shared from its start to
// the end of its print job, and End of period, Year-end closing and
// Transaction clearance (the transactions that run alone) hold it
// exclusive: neither sees the other half done. It is a flock on
// .recman-period, which the kernel gives back when a killed process goes.
//
// The kernel lets a new shared holder in while an exclusive one waits, so
// reports started one after another could keep a closing waiting for ever.
// In front of the lock stands a queue, a flock on .recman-queue: a closing
// holds it while it waits for the reports in progress, and a report passes
// through it on its way in, so that a report asked for after the closing
// waits for it and shows the new period.
//
// The files are opened when the lock is taken and closed when it is given
// back: a process that has moved to another data directory meanwhile takes
// that directory's lock.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/recman/sqlite_engine.h"

namespace {

const char* PERIOD_FILE = "./.recman-period";
const char* QUEUE_FILE = "./.recman-queue";

int period_fd = -1;
int queue_fd = -1;
int held = 0;  // 0, LOCK_SH or LOCK_EX

void drop(int* fd) {
    if (*fd < 0) return;
    flock(*fd, LOCK_UN);
    close(*fd);
    *fd = -1;
}

// Takes `how` on the file at path, opened on *fd. When it must wait, the
// reads this process shares end first: their file locks would keep the
// holder from committing (a report read before it began) and every other
// user from saving meanwhile. BS_SUCCESS also when the file cannot be had:
// a directory no one may write has no period operation to wait for.
int take(const char* path, int* fd, int how) {
    if (*fd < 0) *fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (*fd < 0) *fd = open(path, O_RDONLY | O_CLOEXEC);
    if (*fd < 0) return BS_SUCCESS;
    if (flock(*fd, how | LOCK_NB) == 0) return BS_SUCCESS;
    if (errno != EWOULDBLOCK) return BS_IO_ERROR;
    rm_read_end();
    rm_waiting();
    while (flock(*fd, how) != 0)
        if (errno != EINTR) return BS_IO_ERROR;
    return BS_SUCCESS;
}

}  // namespace

int rm_period_lock(bool exclusive) {
    int how = exclusive ? LOCK_EX : LOCK_SH;
    if (held == how || (held == LOCK_EX && !exclusive)) return BS_SUCCESS;
    int status = take(QUEUE_FILE, &queue_fd, how);
    if (!exclusive) drop(&queue_fd);
    if (status == BS_SUCCESS) status = take(PERIOD_FILE, &period_fd, how);
    drop(&queue_fd);
    if (status != BS_SUCCESS) {
        if (!held) drop(&period_fd);
        return status;
    }
    if (period_fd >= 0) held = how;
    return BS_SUCCESS;
}

void rm_period_unlock(bool exclusive_only) {
    if (!held || (exclusive_only && held != LOCK_EX)) return;
    drop(&period_fd);
    held = 0;
}
