// Get First/Last/Next/Previous turning round on one key path inside one read
// snapshot, on both engines: the rows a Get Next read ahead must never answer
// a Get Previous (nor the other way round).
#include <string>
#include <vector>

#include "tests/recman/engines.h"

namespace {

// 12-byte records: key 0 bytes 1-4 unique; key 1 bytes 5-8 duplicates, all
// the same value, so that path runs in insertion order.
Block two_keys() { return make_block(12, 0, 2, {{1, 4, 0}, {5, 4, RK_DUPLICATES}}); }

struct Walk {
    const char* name;
    std::vector<int> ops;
    const char* last;  // the record the final Get leaves current
};

class Navigation : public EngineTest {};

TEST_P(Navigation, TurningRoundInOneSnapshotGivesTheNeighbour) {
    enter_data_dir();
    ASSERT_EQ(create_file("N.DAT", two_keys()), 0);
    Handle h;
    ASSERT_EQ(h.open("N.DAT"), 0);
    for (const char* c : {"0001", "0002", "0003", "0004", "0005"})
        ASSERT_EQ(h.write(B_INSERT, std::string(c) + "grp1" + "...."), 0);
    recman_idle();

    const Walk walks[] = {
        {"First Next Next Previous", {B_GET_FIRST, B_GET_NEXT, B_GET_NEXT, B_GET_PREVIOUS}, "0002"},
        {"Last Previous Previous Next",
         {B_GET_LAST, B_GET_PREVIOUS, B_GET_PREVIOUS, B_GET_NEXT},
         "0004"},
        {"First Next Next Previous Next",
         {B_GET_FIRST, B_GET_NEXT, B_GET_NEXT, B_GET_PREVIOUS, B_GET_NEXT},
         "0003"},
        {"First Next Previous Previous",
         {B_GET_FIRST, B_GET_NEXT, B_GET_PREVIOUS, B_GET_PREVIOUS},
         ""},
    };
    for (int key = 0; key < 2; ++key) {
        for (const Walk& w : walks) {
            int st = 0;
            for (size_t i = 0; i < w.ops.size() && st == 0; ++i) st = h.get(w.ops[i], key);
            if (*w.last) {
                ASSERT_EQ(st, 0) << w.name << " on key " << key;
                EXPECT_EQ(h.data().substr(0, 4), w.last) << w.name << " on key " << key;
            } else {
                EXPECT_EQ(st, BS_END_OF_FILE) << w.name << " on key " << key;
            }
        }
    }
    recman_idle();
    EXPECT_EQ(h.close(), 0);
}

}  // namespace

ON_EVERY_ENGINE(Navigation);
