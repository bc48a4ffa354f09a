// Every commit on the company database is on disk before the call that
// made it returns: its log is synced (SQLite itself syncs nothing inside the
// commit; the record manager does it once the writer lock is free).
#include <limits.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "tests/recman/helpers.h"

namespace {

int log_syncs = 0;  // syncs of VANTOR.DB-wal so far

bool is_log(int fd) {
    char link[64], path[PATH_MAX] = {};
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, sizeof path - 1);
    const char* tail = "/VANTOR.DB-wal";
    return n > ssize_t(strlen(tail)) && strcmp(path + n - strlen(tail), tail) == 0;
}

int counted(long call, int fd) {
    if (is_log(fd)) log_syncs++;
    return int(syscall(call, fd));
}

}  // namespace

// SQLite reaches these through the dynamic linker, so they see its syncs.
extern "C" int fsync(int fd) { return counted(SYS_fsync, fd); }
extern "C" int fdatasync(int fd) { return counted(SYS_fdatasync, fd); }

namespace {

int tran(int op) {
    uint16_t len = 0;
    return recman_call(op, nullptr, nullptr, &len, nullptr, 0);
}

}  // namespace

TEST(CompanyDatabase, EveryCommitIsSyncedBeforeItReturns) {
    enter_temp_dir();
    ASSERT_EQ(create_file("D.DAT", make_block(16, 0, 1, {{1, 4, RK_MODIFIABLE}})), 0);
    Handle h;
    ASSERT_EQ(h.open("D.DAT"), 0);
    struct Case {
        const char* what;
        bool in_tran;
        int op;
        const char* rec;
    } cases[] = {
        {"an insert on its own", false, B_INSERT, "K001 first     ."},
        {"an update on its own", false, B_UPDATE, "K001 second    ."},
        {"an insert inside Begin/End", true, B_INSERT, "K002 first     ."},
        {"an update inside Begin/End", true, B_UPDATE, "K002 second    ."},
        {"a delete on its own", false, B_DELETE, "K001 deleted   ."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.op != B_INSERT) {
            ASSERT_EQ(h.get(B_GET_EQUAL, 0, std::string(c.rec, 4)), 0);
        }
        if (c.in_tran) {
            ASSERT_EQ(tran(B_BEGIN_TRAN), 0);
        }
        int before = log_syncs;
        ASSERT_EQ(h.write(c.op, std::string(c.rec, 16)), 0);
        if (c.in_tran) {
            EXPECT_EQ(log_syncs, before) << "nothing is committed before End";
            ASSERT_EQ(tran(B_END_TRAN), 0);
        }
        EXPECT_GE(log_syncs, before + 1) << "the commit's log was synced";
    }
    // An aborted transaction commits nothing and syncs nothing.
    ASSERT_EQ(tran(B_BEGIN_TRAN), 0);
    ASSERT_EQ(h.write(B_INSERT, "K999............"), 0);
    int before = log_syncs;
    ASSERT_EQ(tran(B_ABORT_TRAN), 0);
    EXPECT_EQ(log_syncs, before);
    ASSERT_EQ(h.close(), 0);
}
