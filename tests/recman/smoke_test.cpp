/*
 * Inserts three records out of key order, then reads them back along both keys to check order and
 * end of file.
 */
#include "tests/recman/helpers.h"

TEST(Smoke, InsertAndRead) {
    enter_temp_dir();
    // rec 20 bytes: key0 1/4 unique, key1 5/4 dup
    ASSERT_EQ(create_file("A.DAT", make_block(20, 0, 2, {{1, 4, 2}, {5, 4, 3}})), 0);
    Handle h;
    ASSERT_EQ(h.open("A.DAT"), 0);
    std::string r1 = "AAAAxxxx012345678901";
    std::string r2 = "BBBBxxxx012345678901";
    std::string r3 = "CCCCaaaa012345678901";
    EXPECT_EQ(h.write(B_INSERT, r2), 0);
    EXPECT_EQ(h.write(B_INSERT, r1), 0);
    EXPECT_EQ(h.write(B_INSERT, r3), 0);
    // CCCC is already taken on unique key 0, so the walk below must still end after three records.
    EXPECT_EQ(h.write(B_INSERT, r3), BS_DUPLICATE_KEY);
    EXPECT_EQ(h.get(B_GET_FIRST, 0, "", 20), 0);
    EXPECT_EQ(h.data(), r1);
    EXPECT_EQ(h.get(B_GET_NEXT, 0, "", 20), 0);
    EXPECT_EQ(h.data(), r2);
    EXPECT_EQ(h.get(B_GET_NEXT, 0, "", 20), 0);
    EXPECT_EQ(h.data(), r3);
    EXPECT_EQ(h.get(B_GET_NEXT, 0, "", 20), BS_END_OF_FILE);
    EXPECT_EQ(h.get(B_GET_FIRST, 1, "", 20), 0);
    EXPECT_EQ(h.data(), r3);
    EXPECT_EQ(h.get(B_GET_NEXT, 1, "", 20), 0);
    // r2 and r1 share xxxx on key 1; duplicates keep insertion order, so BBBB comes before AAAA.
    EXPECT_EQ(h.data(), r2);
    EXPECT_EQ(h.get(B_GET_NEXT, 1, "", 20), 0);
    EXPECT_EQ(h.data(), r1);
    EXPECT_EQ(h.close(), 0);
}
