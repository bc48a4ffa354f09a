// Shared by the memorandum tests: MEMO.DAT as the catalogue creates it, a
// second position block on it to see what is stored without going through
// the module under test, memo links, the editor's text rows, and a fresh data
// directory with MEMO.DAT created and open.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "records/dbfile.h"
#include "records/memo_file.h"
#include "shell/keyboard.h"
#include "shell/screen.h"
#include "tests/support/fixture.h"

namespace memo_test {

using Lines = std::vector<std::string>;

inline void put16(uint8_t* p, int v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// A file with one key at position 1: page size 2560, the given record length,
// file flags (1 variable-length), key length and key flags.
inline int create_file(const char* name, int record_length, int file_flags, int key_length,
                       int key_flags) {
    uint8_t block[224] = {};
    put16(block + 0, record_length);
    put16(block + 2, 2560);
    put16(block + 4, 1);
    put16(block + 10, file_flags);
    put16(block + 16, 1);
    put16(block + 18, key_length);
    put16(block + 20, key_flags);
    uint16_t len = 32;
    char key[KEY_BUF_SIZE] = {};
    strcpy(key, name);
    DbFile maker = make_db_file(block, &len, key);
    return db_call(B_CREATE, &maker);
}

// MEMO.DAT as the catalogue creates it: record length 162, variable-length
// records, one key 1/1 with duplicates and modifiable.
inline int create_memo_dat() { return create_file("MEMO.DAT", 162, 1, 1, 1 | 2); }

inline uint32_t link_value(const uint8_t* link) {
    uint32_t v;
    memcpy(&v, link, 4);
    return v;
}

inline void set_link(uint8_t* link, uint32_t v) { memcpy(link, &v, 4); }

// A second position block on MEMO.DAT.
struct Reader {
    uint8_t buf[8192] = {};
    uint16_t len = 0;
    char key[KEY_BUF_SIZE] = "MEMO.DAT";
    DbFile file = make_db_file(buf, &len, key);

    int open() { return db_call(B_OPEN, &file); }

    // Inserts a record of the given lines (81 bytes each) and returns its position.
    uint32_t store(const Lines& lines) {
        memset(buf, 0, sizeof buf);
        for (size_t k = 0; k < lines.size(); ++k)
            memcpy(buf + 81 * k, lines[k].data(), lines[k].size());
        len = uint16_t(81 * lines.size());
        if (db_call(B_INSERT, &file) != 0) return 0;
        uint32_t pos = 0;
        len = 4;
        file.data_buf = &pos;
        const int st = db_call(B_GET_POSITION, &file);
        file.data_buf = buf;
        return st == 0 ? pos : 0;
    }

    // The stored record's length, or -1 when there is none at pos.
    int length(uint32_t pos) {
        memcpy(buf, &pos, 4);
        len = sizeof buf;
        return db_call(B_GET_DIRECT, &file) == 0 ? len : -1;
    }

    // The stored record's lines; none when there is no record at pos.
    Lines lines(uint32_t pos) {
        const int n = length(pos);
        Lines out;
        for (int k = 0; k + 81 <= n; k += 81) out.emplace_back(reinterpret_cast<char*>(buf + k));
        return out;
    }

    // Records in MEMO.DAT.
    int count() {
        int n = 0;
        len = sizeof buf;
        for (int st = db_call(B_GET_FIRST, &file); st == 0; st = db_call(B_GET_NEXT, &file)) {
            ++n;
            len = sizeof buf;
        }
        return n;
    }
};

// Row r of the editor's text area as shown, trailing blanks cut.
inline std::string view_row(int r) {
    std::string s = headless_row(memo_win_row + 3 + r, memo_win_col + 1, 38);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Each test in a new data directory (removed afterwards) holding an empty
// MEMO.DAT, open through memo_file; headless screen, lock keys off.
class MemoDirTest : public ::testing::Test {
   protected:
    void SetUp() override {
        headless_start();
        screen_init();
        kbd_flags = 0;
        enter_temp_dir("memo");
        ASSERT_EQ(create_memo_dat(), 0);
        ASSERT_EQ(db_call(B_OPEN, &memo_file), 0);
    }
};

}  // namespace memo_test
