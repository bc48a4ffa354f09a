// vanaux copy of a directory of separate files while another program commits
// a save: the copy waits for the commit and then has every data file, never
// a copy that lacks the files the commit held, reported as a success.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/wait.h>

#include "platform/recman/copy.h"
#include "tests/recman/helpers.h"

namespace {

const char* const FILES[] = {"A.DAT", "B.DAT", "C.DAT"};

int count_records(const char* name) {
    Handle h;
    if (h.open(name) != 0) return -1;
    int n = 0;
    for (int st = h.get(B_GET_FIRST, 0); st == 0; st = h.get(B_GET_NEXT, 0)) ++n;
    h.close();
    return n;
}

}  // namespace

TEST(CopyBesideASave, WaitsForTheCommitAndCopiesEveryFile) {
    std::string source = enter_temp_dir("copy-src");
    use_file_per_data_file_layout();
    for (const char* name : FILES) {
        ASSERT_EQ(create_file(name, make_block(20, 0, 1, {{1, 8, 0}})), 0) << name;
        Handle h;
        ASSERT_EQ(h.open(name), 0);
        ASSERT_EQ(h.write(B_INSERT, std::string("KEY00001") + std::string(12, 'x')), 0);
        h.close();
    }
    std::string target = make_temp_dir("copy-dst");

    // The other program commits a save over B.DAT and A.DAT, locking them
    // in that order as a commit does, under the directory's writer lock.
    // A copy that read A.DAT first would keep that commit waiting while it
    // waits for B.DAT itself.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        close(ready[0]);
        int lock = open(".recman", O_RDWR);
        sqlite3* b = nullptr;
        sqlite3* a = nullptr;
        if (lock < 0 || flock(lock, LOCK_EX) != 0 ||
            sqlite3_open_v2("B.DAT", &b, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_exec(b, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
            _exit(1);
        char go = 1;
        if (write(ready[1], &go, 1) != 1) _exit(1);
        usleep(500 * 1000);  // the copy has begun meanwhile
        if (sqlite3_open_v2("A.DAT", &a, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) _exit(1);
        sqlite3_busy_timeout(a, 30000);
        if (sqlite3_exec(a, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) _exit(2);
        sqlite3_exec(a, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_exec(b, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(a);
        sqlite3_close(b);
        flock(lock, LOCK_UN);
        _exit(0);
    }
    close(ready[1]);
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    close(ready[0]);

    std::string error;
    int files = 0;
    EXPECT_EQ(recman_copy_to_directory(target, COPY_COMPANY_DATABASE, &error, &files), 0) << error;
    EXPECT_EQ(files, 3) << error;
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    ASSERT_EQ(chdir(target.c_str()), 0);
    for (const char* name : FILES) EXPECT_EQ(count_records(name), 1) << name;
}
