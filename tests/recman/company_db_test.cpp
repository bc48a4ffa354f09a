// The company database's write-ahead log: a report holding its snapshot
// keeps what it reads, and the log, grown while it did, is cut back once it
// lets go, and stays bounded while others go on saving.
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
    // Saves on their own: SQLite's own checkpoints keep it there.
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
