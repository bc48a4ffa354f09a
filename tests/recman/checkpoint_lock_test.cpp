// The company database's log is checkpointed only under the writer lock.
// A checkpoint that runs while another process writes, and that other write
// starts the log again from its beginning, can copy an older image of a page
// into the database over a newer one: another user's committed save is then
// lost (seen with eight processes saving at once). Every write to VANTOR.DB
// itself is a checkpoint's, so each is checked to happen while the writer
// lock is held.
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tests/recman/helpers.h"

namespace {

bool watching = false;
int probe = -1;           // a descriptor of VANTOR.DB of our own, for flock only
int database_writes = 0;  // writes to VANTOR.DB while watching
int unlocked_writes = 0;  // ... of them with the writer lock free

bool is_database(int fd) {
    char link[64], path[PATH_MAX] = {};
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, sizeof path - 1);
    const char* tail = "/VANTOR.DB";
    return n > ssize_t(strlen(tail)) && strcmp(path + n - strlen(tail), tail) == 0;
}

void check(int fd) {
    if (!watching || fd == probe || !is_database(fd)) return;
    database_writes++;
    int saved = errno;
    if (flock(probe, LOCK_EX | LOCK_NB) == 0) {
        unlocked_writes++;
        flock(probe, LOCK_UN);
    }
    errno = saved;
}

}  // namespace

// SQLite writes the database through the dynamic linker, so this sees it.
extern "C" ssize_t pwrite64(int fd, const void* buf, size_t n, off_t at) {
    check(fd);
    return syscall(SYS_pwrite64, fd, buf, n, at);
}

namespace {

int tran(int op) {
    uint16_t len = 0;
    return recman_call(op, nullptr, nullptr, &len, nullptr, 0);
}

const int REC = 2000;  // two records a page: a few hundred pages a commit

std::string record(int k, char fill) {
    char head[16];
    snprintf(head, sizeof head, "K%07d", k);
    std::string r(REC, fill);
    memcpy(r.data(), head, 8);
    return r;
}

// Starts watching: the probe is opened once VANTOR.DB exists and closed only
// after the record manager has closed it (closing a descriptor of a file
// drops every lock SQLite holds on it in this process).
void watch() {
    probe = open("VANTOR.DB", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    database_writes = unlocked_writes = 0;
    watching = true;
}

void unwatch() {
    watching = false;
    close(probe);
    probe = -1;
}

}  // namespace

TEST(CompanyDatabase, TheLogIsCheckpointedOnlyUnderTheWriterLock) {
    enter_temp_dir();
    ASSERT_EQ(create_file("D.DAT", make_block(REC, 0, 1, {{1, 8, 0}}, 4096)), 0);
    Handle h;
    ASSERT_EQ(h.open("D.DAT"), 0);
    watch();
    // Commits inside Begin/End and on their own, until the log has been
    // checkpointed several times.
    int k = 0;
    for (int round = 0; round < 8; round++) {
        ASSERT_EQ(tran(B_BEGIN_TRAN), 0);
        for (int i = 0; i < 300; i++) ASSERT_EQ(h.write(B_INSERT, record(k++, 'a')), 0);
        ASSERT_EQ(tran(B_END_TRAN), 0);
        for (int i = 0; i < 20; i++) ASSERT_EQ(h.write(B_INSERT, record(k++, 'b')), 0);
    }
    EXPECT_GT(database_writes, 0) << "the log was checkpointed";
    EXPECT_EQ(unlocked_writes, 0) << "a checkpoint ran with the writer lock free";
    watching = false;
    ASSERT_EQ(h.close(), 0);
    unwatch();
}

// A reader that lets go of a long log checkpoints and cuts it back; it too
// takes the writer lock for that, or leaves the log to the next one.
TEST(CompanyDatabase, AReaderCutsTheLogBackOnlyUnderTheWriterLock) {
    enter_temp_dir();
    // The reader is a child started before anything is open here, so that it
    // shares no connection; it holds a snapshot (its read transaction lasts
    // until it goes idle), so that the commits below cannot be checkpointed
    // past it, then lets go of it with a log of more than 4 MB.
    int to_child[2], to_parent[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(to_parent), 0);
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        char byte = 0;
        if (read(to_child[0], &byte, 1) != 1) _exit(10);
        Handle c;
        if (c.open("D.DAT") != 0 || c.get(B_GET_FIRST, 0) != 0) _exit(11);
        watch();
        if (write(to_parent[1], "r", 1) != 1 || read(to_child[0], &byte, 1) != 1) _exit(12);
        recman_idle();
        watching = false;
        int result = database_writes == 0 ? 13 : unlocked_writes != 0 ? 14 : 0;
        c.close();
        unwatch();
        _exit(result);
    }
    ASSERT_GT(child, 0);
    ASSERT_EQ(create_file("D.DAT", make_block(REC, 0, 1, {{1, 8, 0}}, 4096)), 0);
    Handle h;
    ASSERT_EQ(h.open("D.DAT"), 0);
    ASSERT_EQ(h.write(B_INSERT, record(0, 'a')), 0);
    char byte = 0;
    ASSERT_EQ(write(to_child[1], "s", 1), 1);
    ASSERT_EQ(read(to_parent[0], &byte, 1), 1);
    int k = 1;
    for (int round = 0; round < 10; round++) {
        ASSERT_EQ(tran(B_BEGIN_TRAN), 0);
        for (int i = 0; i < 300; i++) ASSERT_EQ(h.write(B_INSERT, record(k++, 'b')), 0);
        ASSERT_EQ(tran(B_END_TRAN), 0);
    }
    ASSERT_EQ(write(to_child[1], "g", 1), 1);
    int st = 0;
    ASSERT_EQ(waitpid(child, &st, 0), child);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_NE(WEXITSTATUS(st), 13) << "the reader checkpointed the log";
    EXPECT_NE(WEXITSTATUS(st), 14) << "the reader checkpointed with the writer lock free";
    EXPECT_EQ(WEXITSTATUS(st), 0);
    for (int fd : {to_child[0], to_child[1], to_parent[0], to_parent[1]}) close(fd);
    ASSERT_EQ(h.close(), 0);
}
