// Reads inside Begin/End of records the transaction has read or written
// already, through other position blocks and across failed writes: each
// read gives the record as it stands in the transaction, and an Abort gives
// back the records as they were.
#include "tests/recman/engines.h"

namespace {

// 12-byte records: key 0 bytes 1-4 unique, modifiable; key 1 bytes 5-8 duplicates, modifiable.
Block two_keys() {
    return make_block(12, 0, 2, {{1, 4, RK_MODIFIABLE}, {5, 4, RK_DUPLICATES | RK_MODIFIABLE}});
}

std::string rec12(const std::string& k0, const std::string& k1, const std::string& rest) {
    return k0.substr(0, 4) + k1.substr(0, 4) + rest.substr(0, 4);
}

int tran(int op) {
    uint16_t len = 0;
    return recman_call(op, nullptr, nullptr, &len, nullptr, 0);
}

class TransactionReads : public EngineTest {
   protected:
    Handle a, b;
    void SetUp() override {
        EngineTest::SetUp();
        enter_data_dir();
        ASSERT_EQ(create_file("T.DAT", two_keys()), 0);
        ASSERT_EQ(a.open("T.DAT"), 0);
        ASSERT_EQ(b.open("T.DAT"), 0);
        for (const char* k : {"AAAA", "BBBB", "CCCC"})
            ASSERT_EQ(a.write(B_INSERT, rec12(k, "grp1", "old.")), 0);
    }
    void TearDown() override {
        if (recman_in_transaction()) tran(B_ABORT_TRAN);
        a.close();
        b.close();
        EngineTest::TearDown();
    }
};

TEST_P(TransactionReads, AReadGivesTheRecordAsTheTransactionLeftIt) {
    ASSERT_EQ(tran(B_BEGIN_TRAN), 0);
    ASSERT_EQ(a.get(B_GET_EQUAL, 0, "BBBB"), 0);
    uint32_t pos = a.position();
    // Another block moves the record to a new key value and new bytes.
    ASSERT_EQ(b.get(B_GET_EQUAL, 0, "BBBB"), 0);
    ASSERT_EQ(b.write(B_UPDATE, rec12("DDDD", "grp2", "new.")), 0);
    EXPECT_EQ(a.get(B_GET_EQUAL, 0, "BBBB"), BS_KEY_NOT_FOUND) << "the old key value is gone";
    ASSERT_EQ(a.get(B_GET_EQUAL, 0, "DDDD"), 0);
    EXPECT_EQ(a.data(), rec12("DDDD", "grp2", "new."));
    EXPECT_EQ(a.position(), pos);
    ASSERT_EQ(a.get_direct(pos, 1), 0);
    EXPECT_EQ(a.data(), rec12("DDDD", "grp2", "new."));
    // On key 1 the record stands after the other duplicates of its new value.
    ASSERT_EQ(a.write(B_UPDATE, rec12("DDDD", "grp1", "upd."), 1), 0);
    ASSERT_EQ(a.get(B_GET_NEXT, 1), BS_END_OF_FILE) << "the last of grp1";
    ASSERT_EQ(a.get(B_GET_FIRST, 1), 0);
    EXPECT_EQ(a.data(), rec12("AAAA", "grp1", "old."));

    // A deleted record is not found through any block, nor at its position.
    ASSERT_EQ(b.get(B_GET_EQUAL, 0, "DDDD"), 0);
    EXPECT_EQ(b.data(), rec12("DDDD", "grp1", "upd."));
    ASSERT_EQ(b.write(B_DELETE, ""), 0);
    EXPECT_EQ(a.get(B_GET_EQUAL, 0, "DDDD"), BS_KEY_NOT_FOUND);
    EXPECT_EQ(a.get_direct(pos, 0), BS_INVALID_ADDRESS);

    // An insert refused for its key changes nothing; the one after it is found.
    EXPECT_EQ(a.write(B_INSERT, rec12("AAAA", "grp3", "dup.")), BS_DUPLICATE_KEY);
    ASSERT_EQ(a.get(B_GET_EQUAL, 0, "AAAA"), 0);
    EXPECT_EQ(a.data(), rec12("AAAA", "grp1", "old."));
    ASSERT_EQ(a.write(B_INSERT, rec12("EEEE", "grp3", "ins.")), 0);
    ASSERT_EQ(b.get(B_GET_EQUAL, 0, "EEEE"), 0);
    EXPECT_EQ(b.data(), rec12("EEEE", "grp3", "ins."));
    // An update refused for its key leaves the record as it was.
    EXPECT_EQ(b.write(B_UPDATE, rec12("AAAA", "grp3", "ins.")), BS_DUPLICATE_KEY);
    ASSERT_EQ(a.get(B_GET_EQUAL, 0, "EEEE"), 0);
    EXPECT_EQ(a.data(), rec12("EEEE", "grp3", "ins."));

    // Abort: every record as before Begin.
    ASSERT_EQ(tran(B_ABORT_TRAN), 0);
    ASSERT_EQ(a.get(B_GET_EQUAL, 0, "BBBB"), 0);
    EXPECT_EQ(a.data(), rec12("BBBB", "grp1", "old."));
    EXPECT_EQ(a.position(), pos);
    EXPECT_EQ(a.get(B_GET_EQUAL, 0, "DDDD"), BS_KEY_NOT_FOUND);
    EXPECT_EQ(a.get(B_GET_EQUAL, 0, "EEEE"), BS_KEY_NOT_FOUND);
}

TEST_P(TransactionReads, AWriteChecksTheRecordAsTheTransactionLeftIt) {
    ASSERT_EQ(tran(B_BEGIN_TRAN), 0);
    ASSERT_EQ(a.get(B_GET_EQUAL, 0, "CCCC"), 0);
    ASSERT_EQ(b.get(B_GET_EQUAL, 0, "CCCC"), 0);
    ASSERT_EQ(b.write(B_UPDATE, rec12("CCCC", "grp1", "bbb.")), 0);
    // a has seen b's write (the same process): its update goes through.
    ASSERT_EQ(a.write(B_UPDATE, rec12("CCCC", "grp1", "aaa.")), 0);
    ASSERT_EQ(b.get(B_GET_EQUAL, 0, "CCCC"), 0);
    EXPECT_EQ(b.data(), rec12("CCCC", "grp1", "aaa."));
    ASSERT_EQ(tran(B_END_TRAN), 0);
    ASSERT_EQ(a.get(B_GET_EQUAL, 0, "CCCC"), 0);
    EXPECT_EQ(a.data(), rec12("CCCC", "grp1", "aaa."));
}

}  // namespace

ON_EVERY_ENGINE(TransactionReads);
