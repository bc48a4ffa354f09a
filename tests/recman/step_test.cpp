// Step First and Step Next: a whole file in storage order (by position), on
// both engines, as the period closing walks its files.
#include "tests/recman/engines.h"

namespace {

// 12-byte records: key 0 bytes 1-4 unique, modifiable; key 1 bytes 5-8 duplicates.
Block two_keys() {
    return make_block(12, 0, 2, {{1, 4, RK_MODIFIABLE}, {5, 4, RK_DUPLICATES | RK_MODIFIABLE}});
}

std::string rec12(const std::string& k0, const std::string& k1, const std::string& rest = "....") {
    return k0.substr(0, 4) + k1.substr(0, 4) + rest.substr(0, 4);
}

int step(Handle& h, int op, int key_num, int room = 65535) {
    h.len = uint16_t(room);
    return recman_call(op, h.pb, h.rec.data(), &h.len, h.key, key_num);
}

class Step : public EngineTest {};

TEST_P(Step, VisitsEveryRecordOnceInStorageOrder) {
    enter_data_dir();
    ASSERT_EQ(create_file("S.DAT", two_keys()), 0);
    Handle h;
    ASSERT_EQ(h.open("S.DAT"), 0);
    EXPECT_EQ(step(h, B_STEP_FIRST, 0), BS_END_OF_FILE) << "an empty file";
    EXPECT_EQ(step(h, B_STEP_NEXT, 0), BS_INVALID_POSITIONING) << "no current record";
    // Inserted out of key order; one deleted, one updated to a new key value.
    const char* codes[] = {"DDDD", "BBBB", "EEEE", "AAAA", "CCCC"};
    for (const char* c : codes) ASSERT_EQ(h.write(B_INSERT, rec12(c, "grp1")), 0);
    ASSERT_EQ(h.get(B_GET_EQUAL, 0, "EEEE"), 0);
    ASSERT_EQ(h.write(B_DELETE, ""), 0);
    ASSERT_EQ(h.get(B_GET_EQUAL, 0, "BBBB"), 0);
    ASSERT_EQ(h.write(B_UPDATE, rec12("ZZZZ", "grp2")), 0);

    std::vector<std::string> seen;
    for (int st = step(h, B_STEP_FIRST, 0); st != BS_END_OF_FILE; st = step(h, B_STEP_NEXT, 0)) {
        ASSERT_EQ(st, 0);
        seen.push_back(h.data().substr(0, 4));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"DDDD", "ZZZZ", "AAAA", "CCCC"}));

    // A stepped record is current on the key path given: Update and Get Next
    // go on from it, and a following Step Next from its position.
    ASSERT_EQ(step(h, B_STEP_FIRST, 1), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h.key), 4), "grp1");
    ASSERT_EQ(h.write(B_UPDATE, rec12("DDDD", "grp1", "done")), 0);
    ASSERT_EQ(h.get(B_GET_NEXT, 1), 0);
    EXPECT_EQ(h.data().substr(0, 4), "AAAA") << "the next grp1 in insertion order";
    ASSERT_EQ(step(h, B_STEP_FIRST, 0), 0);
    EXPECT_EQ(h.data(), rec12("DDDD", "grp1", "done"));
    ASSERT_EQ(step(h, B_STEP_NEXT, 0), 0);
    EXPECT_EQ(h.data().substr(0, 4), "ZZZZ");

    // A short buffer gets the first bytes and still takes up the record.
    ASSERT_EQ(step(h, B_STEP_FIRST, 0, 6), BS_DATA_BUFFER_SHORT);
    EXPECT_EQ(h.data(), "DDDDgr");
    ASSERT_EQ(step(h, B_STEP_NEXT, 0), 0);
    EXPECT_EQ(h.data().substr(0, 4), "ZZZZ");
    EXPECT_EQ(step(h, B_STEP_NEXT, 7), BS_INVALID_KEY_NUMBER);
    ASSERT_EQ(h.close(), 0);
}

TEST_P(Step, UpdatesInsideATransactionAreSeenAndUndoneByAbort) {
    enter_data_dir();
    ASSERT_EQ(create_file("T.DAT", two_keys()), 0);
    Handle h;
    ASSERT_EQ(h.open("T.DAT"), 0);
    for (const char* c : {"CCCC", "AAAA", "BBBB"})
        ASSERT_EQ(h.write(B_INSERT, rec12(c, "gggg")), 0);
    uint16_t none = 0;
    ASSERT_EQ(recman_call(B_BEGIN_TRAN, nullptr, nullptr, &none, nullptr, 0), 0);
    int n = 0;
    for (int st = step(h, B_STEP_FIRST, 0); st == 0; st = step(h, B_STEP_NEXT, 0), n++)
        ASSERT_EQ(h.write(B_UPDATE, h.data().substr(0, 8) + "seen"), 0);
    EXPECT_EQ(n, 3);
    ASSERT_EQ(step(h, B_STEP_FIRST, 0), 0);
    EXPECT_EQ(h.data(), rec12("CCCC", "gggg", "seen"));
    ASSERT_EQ(recman_call(B_ABORT_TRAN, nullptr, nullptr, &none, nullptr, 0), 0);
    ASSERT_EQ(step(h, B_STEP_FIRST, 0), 0);
    EXPECT_EQ(h.data(), rec12("CCCC", "gggg"));
    ASSERT_EQ(h.close(), 0);
}

}  // namespace

ON_EVERY_ENGINE(Step);
