// Create database and the first saves, again and again, while other
// processes write the same directory: nothing but a real I/O error may be
// status 2, and a lock or a file just created again is waited out.
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>

#include "platform/headless.h"
#include "records/catalogue.h"
#include "records/dbfile.h"
#include "tests/recman/helpers.h"

namespace {

const int WRITERS = 8;
const int ROUNDS = 25;

struct Db {
    uint8_t pb[POS_BLOCK_SIZE] = {};
    uint8_t rec[512] = {};
    uint16_t len = 0;
    char key[KEY_BUF_SIZE] = {};
    int open(const char* name) {
        std::memset(key, 0, sizeof key);
        std::strcpy(key, name);
        return btrieve_call(B_OPEN, pb, rec, &len, key, 0);
    }
    int close() { return btrieve_call(B_CLOSE, pb, rec, &len, key, 0); }
    int put(int op, const char* text, int length) {
        std::memset(rec, 0, sizeof rec);
        std::strncpy(reinterpret_cast<char*>(rec), text, sizeof rec - 1);
        len = uint16_t(length);
        return btrieve_call(op, pb, rec, &len, key, 0);
    }
    int get(int op) {
        len = sizeof rec;
        return btrieve_call(op, pb, rec, &len, key, 0);
    }
};

// A status no load may cause: the stress counts these.
bool unexpected(int st) {
    return st == BS_IO_ERROR || st == BS_NOT_RECMAN_FILE || st == BS_INACTIVE;
}

// Another copy of the program: saves into the company, memo and group files
// until killed; exits with the first unexpected status.
[[noreturn]] void writer(int id) {
    for (int round = 0;; round++) {
        // Three of the copies run Create database now and then.
        if (id < 3 && round % 2 == 1)
            for (const FileSpecEntry& e : file_specs)
                if (int st = create_file(&e); unexpected(st)) {
                    std::fprintf(stderr, "writer %d: create status %d\n", id, st);
                    _exit(st);
                }
        Db company, memo, group;
        int st = company.open("COMPANY.DAT");
        if (st == 0) st = memo.open("MEMO.DAT");
        if (st == 0) st = group.open("GROUP.MST");
        for (int i = 0; st == 0 && i < 20; i++) {
            char text[32];
            std::snprintf(text, sizeof text, "%c%d-%d", 'a' + id, round, i);
            st = group.put(B_INSERT, text, 56);
            if (st == BS_DUPLICATE_KEY) st = 0;
            if (st == 0)
                st = company.get(B_GET_FIRST) == 0 ? company.put(B_UPDATE, text, 214)
                                                   : company.put(B_INSERT, text, 214);
            if (st == BS_RECORD_CHANGED || st == BS_INVALID_POSITIONING) st = 0;
            if (st == 0) st = memo.put(B_INSERT, text, 81);
            if (st == 0 && i % 4 == 0) {
                uint16_t no = 0;
                st = recman_call(B_BEGIN_TRAN, nullptr, nullptr, &no, nullptr, 0);
                if (st == 0) st = group.put(B_INSERT, text + 1, 56);
                if (st == BS_DUPLICATE_KEY) st = 0;
                if (st == 0) st = memo.put(B_INSERT, text, 81);
                int end = recman_call(st == 0 ? B_END_TRAN : B_ABORT_TRAN, nullptr, nullptr, &no,
                                      nullptr, 0);
                if (st == 0) st = end;
            }
            recman_idle();
        }
        company.close();
        memo.close();
        group.close();
        usleep(2000);  // a person types between two saves
        // A file not there yet (the other copy is creating it) is fine.
        if (unexpected(st)) {
            std::fprintf(stderr, "writer %d: status %d round %d\n", id, st, round);
            _exit(st);
        }
    }
}

}  // namespace

TEST(Stress, CreateDatabaseAndFirstSavesUnderOtherWriters) {
    headless_start();
    std::string dir = enter_temp_dir();
    for (const FileSpecEntry& e : file_specs) ASSERT_EQ(create_file(&e), 0);
    pid_t writers[WRITERS];
    for (int i = 0; i < WRITERS; i++) {
        writers[i] = fork();
        if (writers[i] == 0) writer(i);
    }
    int failures = 0;
    for (int round = 0; round < ROUNDS; round++) {
        // Create database: all twelve, in catalogue order.
        for (const FileSpecEntry& e : file_specs) {
            int st = create_file(&e);
            EXPECT_EQ(st, 0) << "round " << round << ": create " << e.name;
            failures += st != 0;
        }
        // The company profile's first save, and a memorandum.
        Db company, memo;
        int st = company.open("COMPANY.DAT");
        EXPECT_EQ(st, 0) << "round " << round << ": open";
        if (st == 0) {
            st = memo.open("MEMO.DAT");
            EXPECT_EQ(st, 0) << "round " << round << ": open memo";
            st = company.get(B_GET_FIRST);
            if (st == 0)
                st = company.put(B_UPDATE, "Northwind", 214);
            else
                st = company.put(B_INSERT, "Northwind", 214);
            EXPECT_TRUE(st == 0 || st == BS_RECORD_CHANGED) << "round " << round << ": save " << st;
            failures += unexpected(st);
            st = memo.put(B_INSERT, "note", 81);
            EXPECT_EQ(st, 0) << "round " << round << ": memo";
            memo.close();
            company.close();
        }
        recman_idle();
    }
    for (pid_t w : writers) kill(w, SIGKILL);
    for (pid_t w : writers) {
        int status = 0;
        waitpid(w, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "a writer met status " << WEXITSTATUS(status);
    }
    EXPECT_EQ(failures, 0);
}
