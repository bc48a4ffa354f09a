// What every test folder shares: a temporary data directory that goes when
// the test's process ends, a DbFile of its own for looking at a data file
// from outside the screens, and the screen as a snapshot.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "records/dbfile.h"

namespace test_support {

struct TempDirs {
    pid_t owner = getpid();
    std::vector<std::string> paths;
    // Only the process that made them removes them: a forked child that
    // ends through exit() leaves its parent's directories alone.
    ~TempDirs() {
        if (getpid() != owner) return;
        std::error_code ignored;
        for (const std::string& p : paths) std::filesystem::remove_all(p, ignored);
    }
};

inline TempDirs& temp_dirs() {
    static TempDirs dirs;
    return dirs;
}

}  // namespace test_support

// A new empty directory $TMPDIR/vantor-<tag>-XXXXXX (TMPDIR defaults to /tmp),
// removed with everything in it when the test's process ends. "" on failure.
inline std::string make_temp_dir(const char* tag = "test") {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/vantor-" + tag + "-XXXXXX";
    std::vector<char> buf(path.begin(), path.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        ADD_FAILURE() << "no temporary directory under " << path;
        return "";
    }
    test_support::temp_dirs().paths.emplace_back(buf.data());
    return buf.data();
}

// Makes the current (empty) directory one of a database file a data file, as
// a directory made by an earlier version is (it holds the record manager's
// .recman): a new directory otherwise gets one company database.
inline void use_file_per_data_file_layout() {
    FILE* f = std::fopen(".recman", "w");
    ASSERT_TRUE(f != nullptr);
    std::fclose(f);
}

// Whether the current directory's data holds data file `name`, in either layout.
inline bool data_file_exists(const char* name) {
    uint8_t pb[POS_BLOCK_SIZE] = {};
    uint8_t buf[16];
    uint16_t len = 0;
    char key[KEY_BUF_SIZE] = {};
    std::strncpy(key, name, sizeof key - 1);
    if (recman_call(B_OPEN, pb, buf, &len, key, 0) != 0) return false;
    recman_call(B_CLOSE, pb, buf, &len, key, 0);
    return true;
}

// make_temp_dir, made the current directory: data files live in the current
// one.
inline std::string enter_temp_dir(const char* tag = "test") {
    std::string dir = make_temp_dir(tag);
    EXPECT_EQ(chdir(dir.c_str()), 0) << dir;
    return dir;
}

// A DbFile of its own over a data file of the current directory (opened on
// construction, closed on destruction), for putting records in and reading
// them back from outside the screens.
struct Probe {
    uint8_t buf[8192] = {};
    uint16_t len = 0;
    char key[KEY_BUF_SIZE] = {};
    DbFile f = make_db_file(buf, &len, key);
    explicit Probe(const char* name, int key_num = 0) {
        std::strcpy(key, name);
        EXPECT_EQ(btrieve_call(B_OPEN, f.pos_block, buf, &len, key, 0), 0) << name;
        f.key_num = static_cast<int16_t>(key_num);
    }
    ~Probe() { btrieve_call(B_CLOSE, f.pos_block, buf, &len, key, 0); }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    // Any operation on the file; a read gets the whole buffer, a write the
    // length in len.
    int call(int op) {
        if (op != B_INSERT && op != B_UPDATE) len = sizeof buf;
        return btrieve_call(op, f.pos_block, buf, &len, key, f.key_num);
    }
    int insert(const void* rec, int length) {
        std::memcpy(buf, rec, length);
        len = static_cast<uint16_t>(length);
        return btrieve_call(B_INSERT, f.pos_block, buf, &len, key, 0);
    }
    // Get Equal on key 0; 0 when found.
    int find(const char* code, int key_len) {
        std::memset(key, 0, sizeof key);
        std::strncpy(key, code, key_len);
        return call(B_GET_EQUAL);
    }
    int count() {
        int n = 0;
        for (int st = call(B_GET_FIRST); st == 0; st = call(B_GET_NEXT)) ++n;
        return n;
    }
};

// Every cell of the screen, character and attribute, as the person sees it.
inline std::string snapshot() {
    std::string s;
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) {
            s += char(headless_char(col, row));
            s += char(headless_attr(col, row));
        }
    return s;
}
