// The company database's write-ahead log: a report holding its snapshot
// keeps what it reads, and the log, grown while it did, is cut back once it
// lets go, and stays bounded while others go on saving.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "tests/recman/helpers.h"

namespace {

const char* WAL = "VANTOR.DB-wal";
const off_t CUT = 4 << 20;  // the log's size after a checkpoint cut it back

off_t wal_size() {
    struct stat sb;
    return stat(WAL, &sb) == 0 ? sb.st_size : 0;
}

// 4000-byte records: every save writes a page or two.
std::string big(const std::string& key, char fill) {
    return (key + std::string(8, '\0')).substr(0, 8) + std::string(3992, fill);
}

void say(int fd, char ch) { ASSERT_EQ(write(fd, &ch, 1), 1); }
char hear(int fd) {
    char ch = 0;
    return read(fd, &ch, 1) == 1 ? ch : 0;
}

}  // namespace

TEST(CompanyDatabase, TheLogIsCutBackWhenALongReportLetsGo) {
    enter_temp_dir();
    ASSERT_EQ(create_file("LOG.DAT", make_block(4000, 0, 1, {{1, 8, RK_MODIFIABLE}})), 0);
    {
        Handle h;
        ASSERT_EQ(h.open("LOG.DAT"), 0);
        ASSERT_EQ(h.write(B_INSERT, big("TOTAL", 'a')), 0);
        ASSERT_EQ(h.close(), 0);
    }
    ASSERT_TRUE(access("VANTOR.DB", F_OK) == 0);
    int down[2], up[2];
    ASSERT_EQ(pipe(down), 0);
    ASSERT_EQ(pipe(up), 0);
    pid_t reader = fork();
    if (reader == 0) {
        // The report: its first read, a long wait, its last read in the same state.
        Handle h;
        if (h.open("LOG.DAT")) _exit(51);
        recman_hold_snapshot(1);
        if (h.get(B_GET_FIRST, 0) || h.data() != big("TOTAL", 'a')) _exit(52);
        char ch = 'r';
        if (write(up[1], &ch, 1) != 1) _exit(53);
        recman_idle();  // a key wait inside the report
        if (read(down[0], &ch, 1) != 1) _exit(54);
        if (h.get(B_GET_FIRST, 0) || h.data() != big("TOTAL", 'a')) _exit(55);
        recman_hold_snapshot(0);
        recman_idle();  // the report is over: the last reader lets go
        ch = 'd';
        if (write(up[1], &ch, 1) != 1) _exit(56);
        _exit(h.close());
    }
    ASSERT_EQ(hear(up[0]), 'r');
    Handle h;
    ASSERT_EQ(h.open("LOG.DAT"), 0);
    ASSERT_EQ(h.get(B_GET_FIRST, 0), 0);
    for (int i = 0; i < 1500; i++) {
        ASSERT_EQ(h.write(B_UPDATE, big("TOTAL", char('b' + i % 20))), 0) << i;
        recman_idle();
    }
    EXPECT_GT(wal_size(), CUT) << "the report's snapshot held the log back";
    say(down[1], 'e');
    EXPECT_EQ(hear(up[0]), 'd');
    int st = 0;
    ASSERT_EQ(waitpid(reader, &st, 0), reader);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "the report read one state: " << st;
    ASSERT_EQ(h.write(B_UPDATE, big("TOTAL", 'z')), 0);
    recman_idle();
    EXPECT_LE(wal_size(), CUT) << "cut back once the last reader let go";
    // Saves on their own: the writers' checkpoints keep it there.
    off_t most = 0;
    for (int i = 0; i < 1500; i++) {
        ASSERT_EQ(h.write(B_UPDATE, big("TOTAL", char('b' + i % 20))), 0) << i;
        recman_idle();
        most = std::max(most, wal_size());
    }
    EXPECT_LE(most, CUT + (1 << 20));
    ASSERT_EQ(h.close(), 0);
    std::string out = std::string(VANTOR_BIN_DIR) + "/recutil check >/dev/null";
    EXPECT_EQ(system(out.c_str()), 0);
}

namespace {

std::string counter(int n) {
    char rec[17];
    snprintf(rec, sizeof rec, "COUNTER%c%08d", '\0', n);
    return std::string(rec, 16);
}

int count_in(const char* name) {
    Handle h;
    if (h.open(name) || h.get(B_GET_FIRST, 0)) return -1;
    int n = atoi(h.data().c_str() + 8);
    h.close();
    return n;
}

int run(const std::string& cmd) { return system((cmd + " >/dev/null 2>&1").c_str()); }

}  // namespace

// vanaux backup while another process saves, each save counting one up in
// two files in one transaction: every backup, restored, is one state (the
// two counts equal) and passes the integrity check; restore refuses a
// directory that holds data and a file that is no backup.
TEST(CompanyDatabase, ABackupWhileOthersSaveIsOneState) {
    std::string dir = enter_temp_dir();
    Block block = make_block(16, 0, 1, {{1, 8, RK_MODIFIABLE}});
    for (const char* name : {"A.DAT", "B.DAT"}) {
        ASSERT_EQ(create_file(name, block), 0);
        Handle h;
        ASSERT_EQ(h.open(name), 0);
        ASSERT_EQ(h.write(B_INSERT, counter(0)), 0);
        ASSERT_EQ(h.close(), 0);
    }
    int stop[2];
    ASSERT_EQ(pipe(stop), 0);
    pid_t saver = fork();
    if (saver == 0) {
        close(stop[1]);
        fcntl(stop[0], F_SETFL, O_NONBLOCK);
        Handle a, b;
        if (a.open("A.DAT") || b.open("B.DAT")) _exit(51);
        uint16_t none = 0;
        char ch;
        for (int n = 1; read(stop[0], &ch, 1) != 1; n++) {
            if (recman_call(B_BEGIN_TRAN, nullptr, nullptr, &none, nullptr, 0)) _exit(52);
            for (Handle* h : {&a, &b})
                if (h->get(B_GET_FIRST, 0) || h->write(B_UPDATE, counter(n))) _exit(53);
            if (recman_call(B_END_TRAN, nullptr, nullptr, &none, nullptr, 0)) _exit(54);
            recman_idle();
        }
        _exit(0);
    }
    close(stop[0]);
    std::string bin = VANTOR_BIN_DIR;
    int seen = 0;
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE("backup " + std::to_string(i));
        usleep(100000);
        std::string file = dir + "/copy" + std::to_string(i) + ".bak";
        ASSERT_EQ(run("cd " + dir + " && " + bin + "/vanaux backup " + file), 0);
        std::string back = make_temp_dir("restored");
        ASSERT_EQ(chdir(back.c_str()), 0);
        ASSERT_EQ(run(bin + "/vanaux restore " + file), 0);
        EXPECT_EQ(run(bin + "/recutil check"), 0);
        int a = count_in("A.DAT"), b = count_in("B.DAT");
        EXPECT_EQ(a, b) << "one state of both files";
        EXPECT_GE(a, seen);
        seen = a;
        EXPECT_NE(run(bin + "/vanaux restore " + file), 0) << "a directory with data is refused";
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    EXPECT_GT(seen, 0) << "the saves went on meanwhile";
    ASSERT_EQ(write(stop[1], "x", 1), 1);
    int st = 0;
    ASSERT_EQ(waitpid(saver, &st, 0), saver);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
    std::string other = make_temp_dir("restored");
    EXPECT_NE(run("cd " + other + " && " + bin + "/vanaux restore " + dir + "/A.DAT"), 0);
    EXPECT_NE(run("cd " + other + " && " + bin + "/vanaux restore /etc/hostname"), 0);
    EXPECT_NE(access((other + "/VANTOR.DB").c_str(), F_OK), 0);
}
