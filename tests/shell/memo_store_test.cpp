// The MEMO.DAT record: every length from one to fifty lines stored and read
// back, writing the position into the link, and deleting with the owner.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "memo_fixture.h"

namespace {

using namespace memo_test;

class MemoStore : public MemoDirTest {
   protected:
    Reader reader;

    void SetUp() override {
        MemoDirTest::SetUp();
        if (HasFatalFailure()) return;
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
