// SUMMARY.DAT: one record per item group and closed period, appended by the
// End of Period Process and read by the yearly summary; emptied by the
// Year-end Process. 167 bytes, key 0 the period number (duplicates).
//
//   offset  bytes  field
//        0      4  period number "%03d" (001, 002, ...)
//        4     11  group code
//       15     19  Purchase value             "%.2f"
//       34     19  Back to Supplier value
//       53     19  Sales/Distribute value
//       72     19  Claim/Returns value
//       91     19  Adjustment value
//      110     19  Beginning value
//      129     19  Ending value
//      148     19  cost of goods sold
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/dbfile.h"

// The eight sums of a group, in the order of the record.
enum : int {
    SM_PURCHASE = 0,  // value totals of the movement kinds 0..4
    SM_RETURN = 1,
    SM_SALES = 2,
    SM_CLAIM = 3,
    SM_ADJUST = 4,
    SM_BEGIN = 5,   // beginning value of the period
    SM_ENDING = 6,  // value on hand at its end
    SM_COGS = 7,    // cost of goods sold
    SM_SUMS = 8,
};

struct SummaryRecord {
    char period[4];
    char group[11];
    char sums[SM_SUMS][19];
};

inline constexpr int SM_LEN = 167;
static_assert(sizeof(SummaryRecord) == SM_LEN);
static_assert(offsetof(SummaryRecord, group) == 4);
static_assert(offsetof(SummaryRecord, sums) == 15);

// SUMMARY.DAT's file control with its record buffer and length word; opened
// (file name in the key buffer, B_OPEN) and closed by whoever uses it.
extern DbFile summary_file;
extern SummaryRecord summary_rec;
extern uint16_t summary_len;
