// A small test module for the record screen, the query and the pick list:
// TEST.DAT with two keys (code unique, name with duplicates) and a memo
// field, MEMO.DAT, and SIDE.DAT, a second file the module's callbacks write
// to as a document's posting would. Each scenario runs in its own process
// and its own temporary directory.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "records/catalogue.h"
#include "records/dbfile.h"
#include "records/memo_file.h"
#include "records/pick_list.h"
#include "records/record_screen.h"
#include "shell/keyboard.h"
#include "shell/screen.h"
#include "tests/support/fixture.h"

namespace rs_test {

// TEST.DAT, 33-byte records.
struct TestRecord {
    char code[9];     // key 0, unique
    char name[11];    // key 1, duplicates allowed
    char amount[9];   // number text, 8 wide, 2 decimals
    uint8_t memo[4];  // memo link
};
static_assert(sizeof(TestRecord) == 33);
inline constexpr int TR_LEN = 33;

inline const FileSpec test_spec = {
    TR_LEN, FS_PAGE_SIZE, 2, 0, {{1, 9, KS_MOD}, {10, 11, KS_DUP | KS_MOD}, {0, 0, 0}}};
inline const FileSpecEntry test_entry = {&test_spec, "TEST.DAT"};

// SIDE.DAT, 10-byte records, one key with duplicates.
inline const FileSpec side_spec = {10, FS_PAGE_SIZE, 1, 0, {{1, 10, KS_DUP | KS_MOD}, {0, 0, 0}}};
inline const FileSpecEntry side_entry = {&side_spec, "SIDE.DAT"};

inline TestRecord rec;
inline uint16_t rec_len;
inline char key_buf[KEY_BUF_SIZE];
inline DbFile test_file = make_db_file(&rec, &rec_len, key_buf);

inline char side_rec[10];
inline uint16_t side_len;
inline char side_key[KEY_BUF_SIZE];
inline DbFile side_file = make_db_file(side_rec, &side_len, side_key);

// The form: code, name, amount, memo at column 20, rows 5 to 8.
inline FieldDesc f_code{FT_TEXT, 1, 20, 5, 8, 8, nullptr, rec.code};
inline FieldDesc f_name{FT_TEXT, 1, 20, 6, 10, 10, nullptr, rec.name};
inline FieldDesc f_amount{FT_NUMBER, 1, 20, 7, 8, 2, nullptr, rec.amount};
inline FieldDesc f_memo{FT_MEMO, 1, 20, 8, 4, 4, nullptr, rec.memo};
inline FieldDesc* fields[] = {&f_code, &f_name, &f_amount, &f_memo, nullptr};

inline const char* const key_items[] = {"Code", "Name", nullptr};
inline const uint8_t all_on[8] = {1, 1, 1, 1, 1, 1, 1, 1};
inline PopupList key_names = {52, 2, 14, 4, key_items, all_on};
inline FieldDesc* key0[] = {&f_code, nullptr};
inline FieldDesc* key1[] = {&f_name, nullptr};
inline FieldDesc** key_fields[] = {key0, key1};
inline KeyChoice keys = {&key_names, key_fields};

// Query fields: code, name, amount, and twice the amount computed per record.
inline FieldDesc q_code{FT_TEXT, 0, 0, 0, 8, 8, nullptr, rec.code};
inline FieldDesc q_name{FT_TEXT, 0, 0, 0, 10, 10, nullptr, rec.name};
inline FieldDesc q_amount{FT_NUMBER, 0, 0, 0, 8, 2, nullptr, rec.amount};
inline FieldDesc q_double{FT_NUMBER, 0, 0, 0, 10, 2, nullptr, nullptr};
inline FieldDesc* q_columns[] = {&q_code, &q_name, &q_amount, &q_double, nullptr};
inline const char* const q_items[] = {"Code", "Name", "Amount", "Double", nullptr};
inline PopupList q_names = {40, 2, 12, 6, q_items, all_on};
inline const char* const q_header[] = {"+----------+------------+----------+------------+",
                                       "|   Code   |    Name    |  Amount  |   Double   |",
                                       "+----------+------------+----------+------------+",
                                       nullptr};
inline const char* const q_footer[] = {"+----------+------------+----------+------------+",
                                       nullptr};
inline const int16_t q_widths[] = {11, 13, 11, 13};
inline GridDesc q_grid = {
    4,        5,        49, 15, q_header, "|          |            |          |            |",
    q_footer, q_widths, 4,  0,  0,        9 + 11 + 9 + 11,
    nullptr,  q_columns};
inline int doubles_worked_out = 0;
inline void double_amount(int column, char* out) {
    if (column != 3) return;
    ++doubles_worked_out;
    std::snprintf(out, 11, "%.2f", 2 * std::strtod(rec.amount, nullptr));
}
inline QueryDesc query = {&q_names, &q_grid, double_amount};

// Calls of the callbacks, in order; hooks decide their results.
inline std::vector<int> before_calls;
inline std::vector<int> after_calls;
inline int (*before_hook)(int) = nullptr;
inline void (*after_hook)(int) = nullptr;
inline bool (*save_hook)(int) = nullptr;
inline int draws = 0;

inline void draw(void*) {
    ++draws;
    draw_frame(10, 3, 50, 8, 0x17, FRAME_DOUBLE, FR_FILL);
    put_text(12, 5, 0x17, "Code:");
    put_text(12, 6, 0x17, "Name:");
    put_text(12, 7, 0x17, "Amount:");
    put_text(12, 8, 0x17, "Note:");
}
inline bool before(void*, int command) {
    before_calls.push_back(command);
    return before_hook ? before_hook(command) != 0 : true;
}
inline void after(void*, int command) {
    after_calls.push_back(command);
    if (after_hook) after_hook(command);
}
inline bool save(void*, int command) { return save_hook ? save_hook(command) : true; }

inline ViewFile view_file = {"TEST.DAT", TR_LEN, &test_file, &keys, &query};
inline ViewDesc view = {draw, before, after, nullptr, 0, fields, save};

// ---- Set-up and data ----------------------------------------------------------

// Creates a file empty with the record manager's Create.
inline int make_file(const FileSpecEntry* e) {
    uint8_t block[FS_BLOCK_BYTES];
    uint16_t len = static_cast<uint16_t>(build_create_block(e->layout, block));
    uint8_t pos[POS_BLOCK_SIZE] = {};
    char key[KEY_BUF_SIZE] = {};
    std::strcpy(key, e->name);
    return btrieve_call(B_CREATE, pos, block, &len, key, 0);
}

inline void start() {
    headless_start();
    screen_init();
    for (int y = 1; y < 24; ++y)
        for (int x = 0; x < 80; ++x) put_cell(x, y, 0x70, 0xB0);
    enter_temp_dir("rs");
    ASSERT_EQ(make_file(&test_entry), 0);
    ASSERT_EQ(make_file(&side_entry), 0);
    ASSERT_EQ(make_file(&file_specs[FS_MEMO]), 0);
}

inline void put(const char* code, const char* name, const char* amount, uint32_t memo = 0) {
    Probe p("TEST.DAT");
    TestRecord r{};
    std::strncpy(r.code, code, 8);
    std::strncpy(r.name, name, 10);
    std::strncpy(r.amount, amount, 8);
    std::memcpy(r.memo, &memo, 4);
    std::memcpy(p.buf, &r, sizeof r);
    p.len = TR_LEN;
    ASSERT_EQ(btrieve_call(B_INSERT, p.f.pos_block, p.buf, &p.len, p.key, 0), 0);
}

// The codes of TEST.DAT in the order of a key.
inline std::vector<std::string> codes(int key_num = 0) {
    Probe p("TEST.DAT", key_num);
    std::vector<std::string> out;
    for (int st = p.call(B_GET_FIRST); st == 0; st = p.call(B_GET_NEXT))
        out.push_back(reinterpret_cast<TestRecord*>(p.buf)->code);
    return out;
}

inline int count_records(const char* name) {
    Probe p(name);
    int n = 0;
    for (int st = p.call(B_GET_FIRST); st == 0; st = p.call(B_GET_NEXT)) ++n;
    return n;
}

// The screen shows the text somewhere.
inline bool on_screen(const std::string& text) {
    return headless_screen().find(text) != std::string::npos;
}

// The next key wait is an error box with this text; Enter closes it.
inline void expect_box(const std::string& text) {
    headless_then([text] {
        EXPECT_TRUE(on_screen(text)) << "missing: " << text << "\n" << headless_screen();
    });
    headless_keys({KEY_ENTER});
}

// The record on screen, as the code field shows it.
inline std::string shown_code() { return headless_row(5, 20, 8); }

inline int run() { return record_screen(&view_file, &view, nullptr); }

}  // namespace rs_test
