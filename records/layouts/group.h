// GROUP.MST: the item groups.
//
// GroupRecord, 56 bytes:
//
//   offset  bytes  field
//        0     11  group code, 10 characters upper case, blank-padded (key 0)
//       11     41  group name (key 1, duplicates allowed)
//       52      4  memo link (MEMO.DAT record position, 0 for none)
#pragma once

#include <cstddef>
#include <cstdint>

struct GroupRecord {
    char code[11];
    char name[41];
    uint8_t memo[4];
};

inline constexpr int GR_LEN = 56;
static_assert(sizeof(GroupRecord) == GR_LEN);
static_assert(offsetof(GroupRecord, name) == 11);
static_assert(offsetof(GroupRecord, memo) == 52);
