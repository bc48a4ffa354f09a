// The MEMO.DAT record: every length from one to fifty lines stored and read
// back, writing the position into the link, and deleting with the owner.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "records/dbfile.h"
#include "shell/memo.h"
#include "shell/screen.h"

namespace {

void put16(uint8_t* p, int v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// MEMO.DAT as the catalogue creates it: record length 162, page size 2560,
// variable-length records, one key 1/1 with duplicates and modifiable.
int create_memo_dat() {
    uint8_t block[224] = {};
    put16(block + 0, 162);
    put16(block + 2, 2560);
    put16(block + 4, 1);
    put16(block + 10, 1);
    put16(block + 16, 1);
    put16(block + 18, 1);
    put16(block + 20, 1 | 2);
    uint16_t len = 32;
    char key[KEY_BUF_SIZE] = "MEMO.DAT";
    DbFile maker = make_db_file(block, &len, key);
    return db_call(B_CREATE, &maker);
}

uint32_t link_value(const uint8_t* link) {
    uint32_t v;
    memcpy(&v, link, 4);
    return v;
}

void set_link(uint8_t* link, uint32_t v) { memcpy(link, &v, 4); }

// A second position block on MEMO.DAT, to see what is stored without going
// through the module under test.
struct Reader {
    uint8_t buf[8192] = {};
    uint16_t len = 0;
    char key[KEY_BUF_SIZE] = "MEMO.DAT";
    DbFile file = make_db_file(buf, &len, key);

    int open() { return db_call(B_OPEN, &file); }

    // Inserts a record of the given lines (81 bytes each) and returns its position.
    uint32_t store(const std::vector<std::string>& lines) {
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

    std::vector<std::string> lines(uint32_t pos) {
        const int n = length(pos);
        std::vector<std::string> out;
        for (int k = 0; k + 81 <= n; k += 81) out.emplace_back(reinterpret_cast<char*>(buf + k));
        return out;
    }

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

class MemoStore : public ::testing::Test {
   protected:
    Reader reader;

    char dir[32] = "/tmp/vantor-memo-XXXXXX";

    void TearDown() override {
        if (chdir("/") == 0) std::filesystem::remove_all(dir);
    }

    void SetUp() override {
        headless_start();
        screen_init();
        ASSERT_NE(mkdtemp(dir), nullptr);
        ASSERT_EQ(chdir(dir), 0);
        ASSERT_EQ(create_memo_dat(), 0);
        ASSERT_EQ(db_call(B_OPEN, &memo_file), 0);
        ASSERT_EQ(reader.open(), 0);
    }
};

std::string line_text(int n, int k) {
    std::string s = "line " + std::to_string(k) + " of " + std::to_string(n) + " ";
    while (s.size() < 80) s += char('a' + (s.size() + k) % 26);
    return s;
}

}  // namespace

TEST_F(MemoStore, EveryMultipleOf81IsWrittenAndReadBack) {
    // The catalogue's record length of 162 is the fixed part only: a one-line
    // memorandum of 81 bytes and a full one of 4050 are both records.
    for (int n = 1; n <= MEMO_MAX_LINES; ++n) {
        memset(&memo_text, 0, sizeof memo_text);
        for (int k = 0; k < n; ++k) strcpy(memo_text.lines[k], line_text(n, k).c_str());
        uint8_t owner[9] = {};
        uint8_t* link = owner + 3;  // a link need not be aligned
        ASSERT_EQ(memo_write(link, n, 0), 0) << n;
        ASSERT_NE(link_value(link), 0u);
        EXPECT_EQ(reader.length(link_value(link)), 81 * n);

        memset(&memo_text, 0x55, sizeof memo_text);
        ASSERT_EQ(memo_read(link), n);
        for (int k = 0; k < n; ++k) EXPECT_EQ(memo_text.lines[k], line_text(n, k)) << n << ":" << k;
        EXPECT_EQ(memo_text.lines[n < 50 ? n : 49][0], n < 50 ? 0 : 'l');
    }
    EXPECT_EQ(reader.count(), MEMO_MAX_LINES);
}

TEST_F(MemoStore, UpdateRewritesTheSameRecord) {
    uint8_t link[4] = {};
    strcpy(memo_text.lines[0], "first");
    ASSERT_EQ(memo_write(link, 1, 0), 0);
    const uint32_t pos = link_value(link);
    ASSERT_EQ(memo_read(link), 1);
    strcpy(memo_text.lines[1], "second");
    ASSERT_EQ(memo_write(link, 2, 1), 0);
    EXPECT_EQ(link_value(link), pos);
    EXPECT_EQ(reader.lines(pos), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(reader.count(), 1);
}

TEST_F(MemoStore, ReadOfAMissingRecordGivesOneEmptyLineAndAnError) {
    uint8_t link[4] = {};
    set_link(link, 999);
    memset(&memo_text, 'x', sizeof memo_text);
    headless_then([] {
        EXPECT_NE(headless_screen().find("BTRIEVE error on status 43."), std::string::npos);
    });
    headless_keys({KEY_ENTER});
    EXPECT_EQ(memo_read(link), 0);
    EXPECT_EQ(memo_text.lines[0][0], 0);
    EXPECT_EQ(headless_pending(), 0);
}

TEST_F(MemoStore, LinesWithoutTerminatorOnFileAreCutAt80) {
    // Bytes after the text carry no meaning, and a damaged line has no NUL.
    std::string full(80, 'q');
    const uint32_t pos = reader.store({full + "Z", "next"});  // 81 bytes, no NUL
    uint8_t link[4];
    set_link(link, pos);
    ASSERT_EQ(memo_read(link), 2);
    EXPECT_EQ(std::string(memo_text.lines[0]), full);
    EXPECT_STREQ(memo_text.lines[1], "next");
}

TEST_F(MemoStore, DeleteOfANullOrZeroLinkTouchesNothing) {
    reader.store({"keep me"});
    uint8_t zero[4] = {};
    const int bells = headless_bells();
    EXPECT_EQ(memo_delete(zero), 0);
    EXPECT_EQ(memo_delete(nullptr), 0);
    EXPECT_EQ(reader.count(), 1);
    EXPECT_EQ(headless_bells(), bells);  // no error box either
}

TEST_F(MemoStore, DeleteRemovesTheLinkedRecordAndLeavesTheLink) {
    const uint32_t keep = reader.store({"other owner"});
    const uint32_t gone = reader.store({"this owner", "two lines"});
    uint8_t owner[7] = {};
    uint8_t* link = owner + 1;
    set_link(link, gone);
    EXPECT_EQ(memo_delete(link), 0);
    EXPECT_EQ(link_value(link), gone);
    EXPECT_EQ(reader.length(gone), -1);
    EXPECT_EQ(reader.lines(keep), (std::vector<std::string>{"other owner"}));
}

TEST_F(MemoStore, DeleteOfAMissingRecordReportsItsStatus) {
    reader.store({"untouched"});
    uint8_t link[4];
    set_link(link, 4242);
    headless_then([] {
        EXPECT_NE(headless_screen().find("BTRIEVE error on status 43."), std::string::npos);
    });
    headless_keys({KEY_ENTER});
    EXPECT_EQ(memo_delete(link), BS_INVALID_ADDRESS);
    EXPECT_EQ(reader.count(), 1);
}

TEST_F(MemoStore, FileReopensThroughMemoFileAfterItsCalls) {
    // The Gets hand key values back in the key buffer; the file name must be
    // there again for the next screen that opens MEMO.DAT.
    uint8_t link[4] = {};
    strcpy(memo_text.lines[0], "x");
    ASSERT_EQ(memo_write(link, 1, 0), 0);
    ASSERT_EQ(memo_read(link), 1);
    ASSERT_EQ(db_call(B_CLOSE, &memo_file), 0);
    ASSERT_EQ(db_call(B_OPEN, &memo_file), 0);
    EXPECT_EQ(memo_read(link), 1);
    EXPECT_EQ(memo_delete(link), 0);
    EXPECT_EQ(db_call(B_CLOSE, &memo_file), 0);
    EXPECT_EQ(db_call(B_OPEN, &memo_file), 0);
}
