// A transaction that runs alone (End of period and the other period
// operations) writes with settings of its own on the SQLite engines; once it
// is over, every other write is done as before it: here, what a delete
// leaves in the file.
#include <fstream>
#include <iterator>

#include "tests/recman/engines.h"

namespace {

// Variable-length records, key 0 bytes 1-8 unique: a record of some 6,000
// bytes holds its last ones on an overflow page of its own.
Block big_records() { return make_block(8, RF_VARIABLE, 1, {{1, 8, 0}}); }

std::string big(const std::string& key, const std::string& marker) {
    return key + std::string(6000, '.') + marker;
}

uint16_t no_len = 0;
int tran(int op) { return recman_call(op, nullptr, nullptr, &no_len, nullptr, 0); }

class AloneSettings : public EngineTest {
   protected:
    // The bytes of the file the data lives in, once every file is closed
    // (the company database's log is then copied into it).
    std::string stored() {
        recman_idle();
        std::ifstream in(on_company() ? "VANTOR.DB" : "BIG.DAT", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool left_behind(const std::string& marker) {
        return stored().find(marker) != std::string::npos;
    }
    void remove(Handle& h, const std::string& key) {
        ASSERT_EQ(h.get(B_GET_EQUAL, 0, key), 0) << key;
        ASSERT_EQ(h.write(B_DELETE, ""), 0) << key;
    }
};

TEST_P(AloneSettings, WritesAfterAPeriodOperationDeleteAsBeforeIt) {
    enter_data_dir();
    ASSERT_EQ(create_file("BIG.DAT", big_records()), 0);
    const std::string before = "MARKER-BEFORE-ALONE", during = "MARKER-DURING-ALONE",
                      after = "MARKER-AFTER-ALONE";
    {
        Handle h;
        ASSERT_EQ(h.open("BIG.DAT"), 0);
        ASSERT_EQ(h.write(B_INSERT, big("KEY00001", before)), 0);
        ASSERT_EQ(h.write(B_INSERT, big("KEY00002", during)), 0);
        ASSERT_EQ(h.write(B_INSERT, big("KEY00003", after)), 0);
        ASSERT_EQ(h.close(), 0);
    }
    ASSERT_TRUE(left_behind(before) && left_behind(during) && left_behind(after));

    Handle h;
    ASSERT_EQ(h.open("BIG.DAT"), 0);
    // An ordinary delete, then one in a transaction alone, then an ordinary
    // one again, each in a transaction of its own.
    ASSERT_EQ(tran(B_BEGIN_TRAN), 0);
    remove(h, "KEY00001");
    ASSERT_EQ(tran(B_END_TRAN), 0);
    recman_tran_alone(1);
    ASSERT_EQ(tran(B_BEGIN_TRAN), 0);
    remove(h, "KEY00002");
    ASSERT_EQ(tran(B_END_TRAN), 0);
    // Undone: it changes nothing, and its settings go with it too.
    ASSERT_EQ(tran(B_BEGIN_TRAN), 0);
    ASSERT_EQ(tran(B_ABORT_TRAN), 0);
    recman_tran_alone(0);
    ASSERT_EQ(tran(B_BEGIN_TRAN), 0);
    remove(h, "KEY00003");
    ASSERT_EQ(tran(B_END_TRAN), 0);
    ASSERT_EQ(h.close(), 0);

    // SQLite as built here zeroes what a delete frees (secure delete); a
    // build that does not leaves both behind. Either way, alike.
    EXPECT_EQ(left_behind(after), left_behind(before));
    ASSERT_EQ(h.open("BIG.DAT"), 0);
    EXPECT_EQ(h.get(B_GET_FIRST, 0), BS_END_OF_FILE);
    ASSERT_EQ(h.close(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, AloneSettings, testing::Values(ENGINE_SQLITE, ENGINE_COMPANY),
                         engine_label);

}  // namespace
