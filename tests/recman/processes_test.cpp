// Several processes on one data directory. Every child is forked before the
// parent touches the record manager, so that each has its own connection.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>

#include <cstdio>
#include <functional>

#include "tests/recman/engines.h"

namespace {

uint16_t no_len = 0;
int tran(int op) { return recman_call(op, nullptr, nullptr, &no_len, nullptr, 0); }

// 16-byte records: key 0 bytes 1-8 unique, key 1 bytes 9-10 duplicates.
Block spec16() {
    return make_block(16, 0, 2, {{1, 8, RK_MODIFIABLE}, {9, 2, RK_DUPLICATES | RK_MODIFIABLE}});
}

std::string rec16(const std::string& key, const std::string& group, const std::string& rest) {
    return (key + std::string(8, '\0')).substr(0, 8) + (group + "  ").substr(0, 2) +
           (rest + std::string(6, ' ')).substr(0, 6);
}

int counter_of(const std::string& rec) { return atoi(rec.substr(10).c_str()); }

struct Child {
    pid_t pid = -1;
    int to_child = -1;    // the parent writes here
    int from_child = -1;  // the parent reads here
};

// Forks a child that runs body(in, out) and exits with its result.
Child spawn(const std::function<int(int, int)>& body) {
    int down[2], up[2];
    Child c;
    if (pipe(down) != 0 || pipe(up) != 0) return c;
    c.pid = fork();
    if (c.pid == 0) {
        close(down[1]);
        close(up[0]);
        _exit(body(down[0], up[1]));
    }
    close(down[0]);
    close(up[1]);
    c.to_child = down[1];
    c.from_child = up[0];
    return c;
}

int finish(Child& c) {
    int st = 0;
    waitpid(c.pid, &st, 0);
    close(c.to_child);
    close(c.from_child);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

void say(int fd, char ch) { ASSERT_EQ(write(fd, &ch, 1), 1); }

char hear(int fd) {
    char ch = 0;
    return read(fd, &ch, 1) == 1 ? ch : 0;
}

// What the child has said within ms milliseconds, without waiting longer.
std::string heard_within(int fd, int ms) {
    std::string got;
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, ms) == 1 && (p.revents & POLLIN)) {
        char ch;
        if (read(fd, &ch, 1) != 1) break;
        got += ch;
        ms = 0;
    }
    return got;
}

int wait_fd = -1;
void tell_waiting() {
    char w = 'W';
    if (write(wait_fd, &w, 1) != 1) _exit(99);
}

// One worker: inserts its records, rewrites each, and counts in a shared
// record inside transactions. Returns 0, or the step that failed.
int worker(char id) {
    Handle h;
    if (h.open("SHARED.DAT")) return 1;
    const std::string counter("COUNTER\0", 8);
    for (int i = 0; i < 150; i++) {
        char key[9];
        snprintf(key, sizeof key, "%c%07d", id, i);
        if (h.write(B_INSERT, rec16(key, i % 2 ? "od" : "ev", "new"))) return 2;
        if (h.write(B_UPDATE, rec16(key, i % 2 ? "od" : "ev", "done"))) return 3;
        if (i % 3 == 0) {
            if (tran(B_BEGIN_TRAN)) return 4;
            if (h.get(B_GET_EQUAL, 0, counter)) return 5;
            std::string rec = h.data();
            char n[12];
            snprintf(n, sizeof n, "%d", counter_of(rec) + 1);
            if (h.write(B_UPDATE, rec16(counter, "cc", n))) return 6;
            if (tran(B_END_TRAN)) return 7;
        }
        // A few reads between the writes, sharing a read transaction.
        if (h.get(B_GET_FIRST, 1)) return 8;
        for (int k = 0; k < 3; k++)
            if (int s = h.get(B_GET_NEXT, 1); s != 0 && s != BS_END_OF_FILE) return 9;
        if (i % 5 == 0) recman_idle();
    }
    return h.close() ? 10 : 0;
}

}  // namespace

class Processes : public EngineTest {};

TEST_P(Processes, TwoWritersLoseNothing) {
    enter_data_dir();
    Child a = spawn([](int in, int) { return hear(in) == 'g' ? worker('A') : 50; });
    Child b = spawn([](int in, int) { return hear(in) == 'g' ? worker('B') : 50; });
    ASSERT_EQ(create_file("SHARED.DAT", spec16()), 0);
    {
        Handle h;
        ASSERT_EQ(h.open("SHARED.DAT"), 0);
        ASSERT_EQ(h.write(B_INSERT, rec16(std::string("COUNTER\0", 8), "cc", "0")), 0);
        ASSERT_EQ(h.close(), 0);
    }
    say(a.to_child, 'g');
    say(b.to_child, 'g');
    EXPECT_EQ(finish(a), 0);
    EXPECT_EQ(finish(b), 0);

    Handle h;
    ASSERT_EQ(h.open("SHARED.DAT"), 0);
    for (char id : {'A', 'B'}) {
        for (int i = 0; i < 150; i++) {
            char key[9];
            snprintf(key, sizeof key, "%c%07d", id, i);
            ASSERT_EQ(h.get(B_GET_EQUAL, 0, key), 0) << key;
            EXPECT_EQ(h.data(), rec16(key, i % 2 ? "od" : "ev", "done"));
        }
    }
    ASSERT_EQ(h.get(B_GET_EQUAL, 0, std::string("COUNTER\0", 8)), 0);
    EXPECT_EQ(counter_of(h.data()), 100) << "every counted transaction kept";
    ASSERT_EQ(h.close(), 0);
    std::string cmd = std::string(VANTOR_BIN_DIR) + "/recutil check SHARED.DAT >/dev/null";
    EXPECT_EQ(system(cmd.c_str()), 0);
}

// On SQLite the lock is the file's; on PostgreSQL it is the row's, so there
// the child inserts the key the parent's transaction has just inserted, and
// once that commits finds it taken.
TEST_P(Processes, ALockedCallWaitsUntilTheLockIsGiven) {
    enter_data_dir();
    static bool row_locks = on_pg();
    Child c = spawn([](int in, int out) {
        if (hear(in) != 'g') return 50;
        wait_fd = out;
        recman_wait_hook(tell_waiting);
        Handle h;
        if (h.open("LOCK.DAT")) return 51;
        int status = h.write(B_INSERT, rec16(row_locks ? "PARENT" : "CHILD", "cc", "x"));
        char done = status == (row_locks ? BS_DUPLICATE_KEY : 0) ? 'D' : 'F';
        if (write(out, &done, 1) != 1) return 52;
        return h.close();
    });
    ASSERT_EQ(create_file("LOCK.DAT", spec16()), 0);
    Handle h;
    ASSERT_EQ(h.open("LOCK.DAT"), 0);
    ASSERT_EQ(tran(B_BEGIN_TRAN), 0);
    ASSERT_EQ(h.write(B_INSERT, rec16("PARENT", "pp", "x")), 0);
    say(c.to_child, 'g');
    EXPECT_EQ(hear(c.from_child), 'W') << "the child meets the lock";
    EXPECT_EQ(heard_within(c.from_child, 300), "") << "and waits while the transaction holds it";
    ASSERT_EQ(tran(B_END_TRAN), 0);
    EXPECT_EQ(hear(c.from_child), 'D') << "and is let through when it ends";
    EXPECT_EQ(finish(c), 0);
    EXPECT_EQ(h.get(B_GET_EQUAL, 0, "CHILD"), on_pg() ? BS_KEY_NOT_FOUND : 0);
    EXPECT_EQ(h.get(B_GET_EQUAL, 0, "PARENT"), 0);
    EXPECT_EQ(h.data(), rec16("PARENT", "pp", "x"));
    ASSERT_EQ(h.close(), 0);
}

// A transaction of the child's, alone (as End of period runs) or not, while
// the parent holds one open: on a server two transactions run side by side,
// one alone waits for the other and is let through when it ends; in a data
// directory every transaction waits for the writer before it.
TEST_P(Processes, ATransactionAloneWaitsForTheOthersAndSavesRunSideBySide) {
    for (bool alone : {false, true}) {
        SCOPED_TRACE(alone ? "alone" : "side by side");
        enter_data_dir();
        static bool child_alone;
        child_alone = alone;
        Child c = spawn([](int in, int out) {
            if (hear(in) != 'g') return 50;
            wait_fd = out;
            recman_wait_hook(tell_waiting);
            Handle h;
            if (h.open("ALONE.DAT")) return 51;
            recman_tran_alone(child_alone);
            if (tran(B_BEGIN_TRAN)) return 52;
            recman_tran_alone(0);
            if (h.write(B_INSERT, rec16("CHILD", "cc", "x")) || tran(B_END_TRAN)) return 53;
            char done = 'D';
            if (write(out, &done, 1) != 1) return 54;
            return h.close();
        });
        ASSERT_EQ(create_file("ALONE.DAT", spec16()), 0);
        Handle h;
        ASSERT_EQ(h.open("ALONE.DAT"), 0);
        ASSERT_EQ(tran(B_BEGIN_TRAN), 0);
        ASSERT_EQ(h.write(B_INSERT, rec16("PARENT", "pp", "x")), 0);
        say(c.to_child, 'g');
        if (on_pg() && !alone) {
            EXPECT_EQ(hear(c.from_child), 'D') << "saved while the parent's transaction is open";
        } else {
            EXPECT_EQ(hear(c.from_child), 'W') << "the child waits";
            EXPECT_EQ(heard_within(c.from_child, 300), "") << "while the transaction is open";
        }
        ASSERT_EQ(tran(B_END_TRAN), 0);
        if (!on_pg() || alone) {
            EXPECT_EQ(hear(c.from_child), 'D') << "and goes on when it ends";
        }
        EXPECT_EQ(finish(c), 0);
        EXPECT_EQ(h.get(B_GET_EQUAL, 0, "CHILD"), 0);
        ASSERT_EQ(h.close(), 0);
        recman_idle();
    }
}

// In a database file a data file, readers hold writers back until the idle;
// the company database and PostgreSQL let the write through at once, and the
// reads go on in their snapshot until the idle.
TEST_P(Processes, IdleLetsOtherWritesThroughAndShowsThem) {
    enter_data_dir();
    Child c = spawn([](int in, int out) {
        if (hear(in) != 'g') return 50;
        Handle h;
        if (h.open("READ.DAT")) return 51;
        int status = h.write(B_INSERT, rec16("CHILD", "cc", "x"));
        char done = status == 0 ? 'D' : 'F';
        if (write(out, &done, 1) != 1) return 52;
        return h.close();
    });
    ASSERT_EQ(create_file("READ.DAT", spec16()), 0);
    Handle h;
    ASSERT_EQ(h.open("READ.DAT"), 0);
    ASSERT_EQ(h.write(B_INSERT, rec16("PARENT", "pp", "x")), 0);
    ASSERT_EQ(h.get(B_GET_FIRST, 0), 0);  // a read transaction is open now
    ASSERT_EQ(h.write(B_INSERT, rec16("PARENT2", "pp", "x")), 0)
        << "never in the way of our own writes";
    ASSERT_EQ(h.get(B_GET_FIRST, 0), 0);
    say(c.to_child, 'g');
    if (on_pg() || on_company()) {
        EXPECT_EQ(hear(c.from_child), 'D') << "the child's commit goes through";
        EXPECT_EQ(h.get(B_GET_EQUAL, 0, "CHILD"), BS_KEY_NOT_FOUND) << "unseen in our snapshot";
        recman_idle();
    } else {
        EXPECT_EQ(heard_within(c.from_child, 300), "") << "the child's commit waits for our reads";
        recman_idle();  // as before every wait for a key
        EXPECT_EQ(hear(c.from_child), 'D');
    }
    EXPECT_EQ(h.get(B_GET_EQUAL, 0, "CHILD"), 0) << "its commit is seen after the idle";
    EXPECT_EQ(finish(c), 0);
    ASSERT_EQ(h.close(), 0);
}

// A report's snapshot held across a key wait inside it (the Printer Error
// box): the company database and PostgreSQL read on in the state the report
// began in while another process commits; a directory of a file a data file
// ends the read at the key wait as always. Released, the next read is new.
TEST_P(Processes, AHeldSnapshotOutlastsAKeyWait) {
    enter_data_dir();
    Child c = spawn([](int in, int out) {
        if (hear(in) != 'g') return 50;
        Handle h;
        if (h.open("HELD.DAT") || h.get(B_GET_EQUAL, 0, "TOTAL")) return 51;
        int status = h.write(B_UPDATE, rec16("TOTAL", "tt", "after"));
        char done = status == 0 ? 'D' : 'F';
        if (write(out, &done, 1) != 1) return 52;
        return h.close();
    });
    ASSERT_EQ(create_file("HELD.DAT", spec16()), 0);
    Handle h;
    ASSERT_EQ(h.open("HELD.DAT"), 0);
    ASSERT_EQ(h.write(B_INSERT, rec16("TOTAL", "tt", "before")), 0);
    recman_idle();
    recman_hold_snapshot(1);  // the report begins
    ASSERT_EQ(h.get(B_GET_FIRST, 0), 0);
    EXPECT_EQ(h.data(), rec16("TOTAL", "tt", "before"));
    recman_idle();  // the Printer Error box waits for a key
    say(c.to_child, 'g');
    bool snapshot = on_pg() || on_company();
    EXPECT_EQ(hear(c.from_child), 'D') << "the other process's save goes through";
    recman_idle();  // the box waits again
    ASSERT_EQ(h.get(B_GET_FIRST, 0), 0);
    EXPECT_EQ(h.data(), rec16("TOTAL", "tt", snapshot ? "before" : "after"));
    recman_hold_snapshot(0);  // the print job has ended
    recman_idle();
    ASSERT_EQ(h.get(B_GET_FIRST, 0), 0);
    EXPECT_EQ(h.data(), rec16("TOTAL", "tt", "after"));
    EXPECT_EQ(finish(c), 0);
    ASSERT_EQ(h.close(), 0);
}

// A report and a transaction that runs alone (End of period, Year-end
// closing, Transaction clearance): in a directory of a file a data file
// each waits for the other, through the period lock; where the report reads
// one snapshot (the company database, PostgreSQL) the closing goes through.
TEST_P(Processes, AReportAndAClosingExcludeEachOtherWhereSnapshotsCannot) {
    enter_data_dir();
    ASSERT_EQ(create_file("PERIOD.DAT", spec16()), 0);
    static bool waits = !on_pg() && !on_company();
    Child closing = spawn([](int in, int out) {
        if (hear(in) != 'g') return 50;
        wait_fd = out;
        recman_wait_hook(tell_waiting);
        Handle h;
        if (h.open("PERIOD.DAT")) return 51;
        recman_tran_alone(1);
        if (tran(B_BEGIN_TRAN)) return 52;
        char ch = 'B';
        if (write(out, &ch, 1) != 1) return 53;
        if (h.write(B_INSERT, rec16("CLOSED", "cc", "x")) || tran(B_END_TRAN)) return 54;
        recman_tran_alone(0);
        return h.close();
    });
    Handle h;
    ASSERT_EQ(h.open("PERIOD.DAT"), 0);
    recman_hold_snapshot(1);  // the report begins
    say(closing.to_child, 'g');
    if (waits) {
        EXPECT_EQ(hear(closing.from_child), 'W') << "the closing waits for the report";
        EXPECT_EQ(heard_within(closing.from_child, 300), "");
        recman_hold_snapshot(0);  // its print job has ended
        EXPECT_EQ(hear(closing.from_child), 'B');
    } else {
        EXPECT_EQ(hear(closing.from_child), 'B') << "the closing goes on beside the report";
        recman_hold_snapshot(0);
    }
    EXPECT_EQ(finish(closing), 0);
    recman_idle();
    EXPECT_EQ(h.get(B_GET_EQUAL, 0, "CLOSED"), 0);
    ASSERT_EQ(h.close(), 0);
}

// A report during a closing, on 10,000 records: half-way through a report
// that sums them all, inside its Printer Error box, another process's
// closing (a transaction that runs alone) doubles every value; the report's
// total is the one it began with, never a mix -- through one snapshot where
// there are snapshots (the closing commits meanwhile), through the period
// lock where there are none (the closing waits for the report).
TEST_P(Processes, AReportDuringAClosingPrintsOneStateOfTheFile) {
    enter_data_dir();
    const int N = 10000;
    ASSERT_EQ(create_file("TOTALS.DAT", spec16()), 0);
    {
        Handle h;
        ASSERT_EQ(h.open("TOTALS.DAT"), 0);
        ASSERT_EQ(tran(B_BEGIN_TRAN), 0);
        for (int i = 0; i < N; i++) {
            char key[9];
            snprintf(key, sizeof key, "K%07d", i);
            ASSERT_EQ(h.write(B_INSERT, rec16(key, "gg", "1")), 0);
        }
        ASSERT_EQ(tran(B_END_TRAN), 0);
        ASSERT_EQ(h.close(), 0);
    }
    recman_idle();
    Child closing = spawn([](int in, int out) {
        if (hear(in) != 'g') return 50;
        Handle h;
        if (h.open("TOTALS.DAT")) return 51;
        recman_tran_alone(1);
        if (tran(B_BEGIN_TRAN)) return 52;
        for (int st = h.get(B_GET_FIRST, 0); st == 0; st = h.get(B_GET_NEXT, 0)) {
            std::string r = h.data();
            if (h.write(B_UPDATE, r.substr(0, 10) + rec16("", "", "2").substr(10))) return 53;
        }
        if (tran(B_END_TRAN)) return 54;
        recman_tran_alone(0);
        char done = 'D';
        if (write(out, &done, 1) != 1) return 55;
        return h.close();
    });
    Handle h;
    ASSERT_EQ(h.open("TOTALS.DAT"), 0);
    recman_hold_snapshot(1);  // the report begins
    long total = 0;
    int n = 0;
    bool snapshot = on_pg() || on_company();
    for (int st = h.get(B_GET_FIRST, 0); st == 0; st = h.get(B_GET_NEXT, 0)) {
        total += counter_of(h.data());
        if (++n == N / 2) {
            // Half-way, a Printer Error box: the closing starts meanwhile.
            recman_idle();
            say(closing.to_child, 'g');
            if (snapshot) {
                EXPECT_EQ(hear(closing.from_child), 'D') << "the closing commits beside it";
            } else {
                EXPECT_EQ(heard_within(closing.from_child, 500), "") << "the closing waits";
            }
            recman_idle();
        }
    }
    recman_hold_snapshot(0);  // the print job has ended
    recman_idle();
    EXPECT_EQ(n, N);
    EXPECT_EQ(total, N) << "the report shows the state it began in, never a mix";
    if (!snapshot) {
        EXPECT_EQ(hear(closing.from_child), 'D') << "then the closing goes through";
    }
    EXPECT_EQ(finish(closing), 0);
    long after = 0;
    for (int st = h.get(B_GET_FIRST, 0); st == 0; st = h.get(B_GET_NEXT, 0))
        after += counter_of(h.data());
    EXPECT_EQ(after, 2 * N);
    ASSERT_EQ(h.close(), 0);
}

namespace {

// A child that, told 'u' or 'd', updates or deletes record KEY1 and says 'D'.
Child changer() {
    return spawn([](int in, int out) {
        char what = hear(in);
        Handle h;
        if (h.open("SAME.DAT")) return 51;
        if (h.get(B_GET_EQUAL, 0, "KEY1")) return 52;
        int status = what == 'u' ? h.write(B_UPDATE, rec16("KEY1", "cc", "theirs"))
                                 : recman_call(B_DELETE, h.pb, h.rec.data(), &h.len, h.key, 0);
        char done = status == 0 ? 'D' : 'F';
        if (write(out, &done, 1) != 1) return 53;
        return h.close();
    });
}

}  // namespace

// One case of the test below, in a process of its own (a fresh connection,
// its own forked child): 0, or the step that went wrong (1x: status x).
static int changed_elsewhere(char theirs, int mine) {
    Child c = changer();
    if (create_file("SAME.DAT", spec16()) != 0) return 1;
    Handle h;
    if (h.open("SAME.DAT") || h.write(B_INSERT, rec16("KEY1", "cc", "first"))) return 2;
    if (h.get(B_GET_EQUAL, 0, "KEY1")) return 3;
    recman_idle();
    say(c.to_child, theirs);
    if (hear(c.from_child) != 'D' || finish(c) != 0) return 4;
    int status = mine == B_UPDATE ? h.write(B_UPDATE, rec16("KEY1", "cc", "mine"))
                                  : recman_call(B_DELETE, h.pb, h.rec.data(), &h.len, h.key, 0);
    if (status != BS_RECORD_CHANGED) return 10 + status % 100;
    if (theirs == 'u') {
        if (h.get(B_GET_EQUAL, 0, "KEY1")) return 5;
        if (h.data() != rec16("KEY1", "cc", "theirs")) return 6;       // theirs kept
        if (h.write(B_UPDATE, rec16("KEY1", "cc", "mine"))) return 7;  // read again: accepted
    }
    return h.close();
}

// Another process changes the record between this position block's read and
// its write: the write is refused, and goes through once the record is read again.
TEST_P(Processes, AWriteOfARecordChangedElsewhereIsRefused) {
    struct Case {
        char theirs;  // 'u' update, 'd' delete
        int mine;     // B_UPDATE or B_DELETE
    };
    for (Case k :
         {Case{'u', B_UPDATE}, Case{'u', B_DELETE}, Case{'d', B_UPDATE}, Case{'d', B_DELETE}}) {
        SCOPED_TRACE(std::string(1, k.theirs) + " then " + std::to_string(k.mine));
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::string dir = enter_data_dir();
            int code = changed_elsewhere(k.theirs, k.mine);
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
            _exit(code);
        }
        int st = 0;
        waitpid(pid, &st, 0);
        EXPECT_TRUE(WIFEXITED(st)) << "signal " << WTERMSIG(st);
        EXPECT_EQ(WEXITSTATUS(st), 0) << "80 expected; exit 1x is status x";
    }
}

// Within one process nothing changes: another position block's write, and a
// write of this block that an Abort took back, do not make the record "changed".
TEST_P(Processes, OneProcessNeverMeetsItsOwnChanges) {
    enter_data_dir();
    ASSERT_EQ(create_file("SAME.DAT", spec16()), 0);
    Handle a, b;
    ASSERT_EQ(a.open("SAME.DAT"), 0);
    ASSERT_EQ(b.open("SAME.DAT"), 0);
    ASSERT_EQ(a.write(B_INSERT, rec16("KEY1", "cc", "first")), 0);
    ASSERT_EQ(b.get(B_GET_EQUAL, 0, "KEY1"), 0);
    ASSERT_EQ(a.write(B_UPDATE, rec16("KEY1", "cc", "by a")), 0);
    EXPECT_EQ(b.write(B_UPDATE, rec16("KEY1", "cc", "by b")), 0);
    EXPECT_EQ(a.write(B_UPDATE, rec16("KEY1", "cc", "by a 2")), 0);

    ASSERT_EQ(tran(B_BEGIN_TRAN), 0);
    ASSERT_EQ(a.write(B_UPDATE, rec16("KEY1", "cc", "undone")), 0);
    ASSERT_EQ(tran(B_ABORT_TRAN), 0);
    EXPECT_EQ(a.write(B_UPDATE, rec16("KEY1", "cc", "by a 3")), 0);
    EXPECT_EQ(b.write(B_UPDATE, rec16("KEY1", "cc", "by b 2")), 0);

    ASSERT_EQ(a.get(B_GET_EQUAL, 0, "KEY1"), 0);
    ASSERT_EQ(recman_call(B_DELETE, b.pb, b.rec.data(), &b.len, b.key, 0), 0);
    EXPECT_EQ(a.write(B_UPDATE, rec16("KEY1", "cc", "gone")), BS_INVALID_POSITIONING)
        << "deleted here: no current record, as before";
    ASSERT_EQ(a.close(), 0);
    ASSERT_EQ(b.close(), 0);
}

namespace {

// Transactions that read two files and then write both, in the opposite
// order from the other writer's, with writes on their own in between. On a
// server the two can meet in a deadlock: the server ends one of them with 84,
// and it is run again whole, as the program's transaction helper does.
int crossing_writer(const char* first, const char* second, char id) {
    Handle a, b;
    if (a.open(first) || b.open(second)) return 1;
    const std::string counter("COUNTER\0", 8);
    for (int i = 0; i < 60; i++) {
        for (int tries = 0;; tries++) {
            if (tran(B_BEGIN_TRAN)) return 2;
            int st = a.get(B_GET_EQUAL, 0, counter);
            if (st == 0) st = b.get(B_GET_EQUAL, 0, counter);
            if (st == 0)
                st = b.write(B_UPDATE,
                             rec16(counter, "cc", std::to_string(counter_of(b.data()) + 1)));
            if (st == 0)
                st = a.write(B_UPDATE,
                             rec16(counter, "cc", std::to_string(counter_of(a.data()) + 1)));
            if (st == 0) st = tran(B_END_TRAN);
            if (st == 0) break;
            tran(B_ABORT_TRAN);
            if (st != BS_RECORD_IN_USE || tries == 100) return 3;
        }
        char key[9];
        snprintf(key, sizeof key, "%c%07d", id, i);
        if (a.write(B_INSERT, rec16(key, "ll", "lone"))) return 7;
        recman_idle();
    }
    return a.close() || b.close() ? 8 : 0;
}

}  // namespace

TEST_P(Processes, TwoWritersCrossingTwoFilesLoseNoCount) {
    enter_data_dir();
    Child a = spawn(
        [](int in, int) { return hear(in) == 'g' ? crossing_writer("X.DAT", "Y.DAT", 'A') : 50; });
    Child b = spawn(
        [](int in, int) { return hear(in) == 'g' ? crossing_writer("Y.DAT", "X.DAT", 'B') : 50; });
    for (const char* name : {"X.DAT", "Y.DAT"}) {
        ASSERT_EQ(create_file(name, spec16()), 0);
        Handle h;
        ASSERT_EQ(h.open(name), 0);
        ASSERT_EQ(h.write(B_INSERT, rec16(std::string("COUNTER\0", 8), "cc", "0")), 0);
        ASSERT_EQ(h.close(), 0);
    }
    say(a.to_child, 'g');
    say(b.to_child, 'g');
    EXPECT_EQ(finish(a), 0);
    EXPECT_EQ(finish(b), 0);
    for (const char* name : {"X.DAT", "Y.DAT"}) {
        Handle h;
        ASSERT_EQ(h.open(name), 0);
        ASSERT_EQ(h.get(B_GET_EQUAL, 0, std::string("COUNTER\0", 8)), 0);
        EXPECT_EQ(counter_of(h.data()), 120) << name;
        ASSERT_EQ(h.close(), 0);
    }
}

ON_EVERY_ENGINE(Processes);
