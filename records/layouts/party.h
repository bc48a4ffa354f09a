// CUSTOMER.MST and VENDOR.MST: two files of one layout.
//
// CustomerRecord and VendorRecord, 247 bytes:
//
//   offset  bytes  field
//        0     13  code, 12 characters upper case, blank-padded (key 0)
//       13     41  name (key 1, duplicates allowed)
//       54  36 x 3 address, three lines of up to 35 characters
//      162     31  telephone, "(999) 999-9999-99, 999-9999-99" with its literals
//      193     15  fax, "(999) 999-9999"
//      208     31  contact person (key 2, duplicates allowed)
//      239      4  credit days, decimal text up to 3 digits
//      243      4  memo link (MEMO.DAT record position, 0 for none)
#pragma once

#include <cstddef>
#include <cstdint>

struct CustomerRecord {
    char code[13];
    char name[41];
    char address[3][36];
    char telephone[31];
    char fax[15];
    char contact[31];
    char credit[4];
    uint8_t memo[4];
};
using VendorRecord = CustomerRecord;

inline constexpr int CU_LEN = 247;
static_assert(sizeof(CustomerRecord) == CU_LEN);
static_assert(offsetof(CustomerRecord, address) == 54);
static_assert(offsetof(CustomerRecord, telephone) == 162);
static_assert(offsetof(CustomerRecord, fax) == 193);
static_assert(offsetof(CustomerRecord, contact) == 208);
static_assert(offsetof(CustomerRecord, credit) == 239);
static_assert(offsetof(CustomerRecord, memo) == 243);
