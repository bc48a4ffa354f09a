#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "records/catalogue.h"

namespace {

// The catalogue as the system describes it. Keys are separated by " | ",
// segments of one key by " + "; flags: D duplicates, M modifiable, S segmented.
struct ExpectedFile {
    const char* name;
    int record_length;
    int file_flags;
    int keys;
    const char* segments;
};

const ExpectedFile CATALOGUE[FS_COUNT] = {
    {"MEMO.DAT", 162, 1, 1, "1/1 DM"},
    {"COMPANY.DAT", 214, 0, 1, "1/1 DM"},
    {"SUMMARY.DAT", 167, 0, 1, "1/4 DM"},
    {"PRODUCT.MST", 380, 1, 4, "1/17 M | 18/41 DM | 59/11 DMS + 1/17 DM | 177/16 DMS + 1/17 DM"},
    {"GROUP.MST", 56, 0, 2, "1/11 M | 12/41 DM"},
    {"STKCARD.MST", 31, 1, 1, "1/17 M"},
    {"CUSTOMER.MST", 247, 0, 3, "1/13 M | 14/41 DM | 209/31 DM"},
    {"VENDOR.MST", 247, 0, 3, "1/13 M | 14/41 DM | 209/31 DM"},
    {"PURCHASE.TRN", 81, 1, 3, "1/7 M | 8/9 DM | 17/13 DM"},
    {"RECEIVE.TRN", 57, 1, 4, "1/7 M | 8/9 DM | 17/13 DM | 30/7 DM"},
    {"ORDER.TRN", 43, 1, 8,
     "1/9 DM | 10/13 DM | 23/7 DM | 43/1 DM | 10/13 DMS + 1/9 DM | 10/13 DMS + 23/7 DM | "
     "43/1 DMS + 1/9 DM | 43/1 DMS + 10/13 DMS + 1/9 DM"},
    {"INVOICE.TRN", 110, 1, 3, "1/7 M | 8/9 DM | 17/13 DM"},
};

std::string render(const KeySegment* seg, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += std::to_string(seg[i].position) + "/" + std::to_string(seg[i].length) + " ";
        if (seg[i].flags & KS_DUP) out += "D";
        if (seg[i].flags & KS_MOD) out += "M";
        if (seg[i].flags & KS_SEG) out += "S";
        if (i + 1 < count) out += (seg[i].flags & KS_SEG) ? " + " : " | ";
    }
    return out;
}

int u16(const uint8_t* at) { return at[0] | at[1] << 8; }

TEST(Catalogue, EveryFileAsDescribed) {
    for (int i = 0; i < FS_COUNT; ++i) {
        const ExpectedFile& want = CATALOGUE[i];
        const FileSpec* spec = file_specs[i].spec;
        SCOPED_TRACE(want.name);
        EXPECT_STREQ(file_specs[i].name, want.name);
        EXPECT_EQ(spec->record_length, want.record_length);
        EXPECT_EQ(spec->page_size, 2560);
        EXPECT_EQ(spec->file_flags, want.file_flags);
        EXPECT_EQ(spec->key_count, want.keys);
        int segments = spec_segment_count(spec);
        EXPECT_EQ(render(spec->segments, segments), want.segments);
        // the ending segment is there, and the keys are what the segments make
        EXPECT_EQ(spec->segments[segments].position, 0);
        int keys = 0;
        for (int s = 0; s < segments; ++s) keys += (spec->segments[s].flags & KS_SEG) ? 0 : 1;
        EXPECT_EQ(keys, want.keys);
        EXPECT_FALSE(spec->segments[segments - 1].flags & KS_SEG);
        for (int s = 0; s < segments; ++s)
            EXPECT_LE(spec->segments[s].position + spec->segments[s].length - 1,
                      spec->record_length);
    }
    EXPECT_EQ(file_specs[FS_CUSTOMER].spec, file_specs[FS_VENDOR].spec);
    EXPECT_STREQ(file_specs[FS_SUMMARY].name, "SUMMARY.DAT");
}

TEST(Catalogue, CreationBlockLayout) {
    uint8_t block[FS_BLOCK_BYTES];
    for (int i = 0; i < FS_COUNT; ++i) {
        const FileSpec* spec = file_specs[i].spec;
        SCOPED_TRACE(file_specs[i].name);
        std::memset(block, 0xAA, sizeof block);
        int len = build_create_block(spec, block);
        int segments = spec_segment_count(spec);
        EXPECT_EQ(len, 16 * (1 + segments));
        EXPECT_EQ(u16(block + 0), spec->record_length);
        EXPECT_EQ(u16(block + 2), 2560);
        EXPECT_EQ(u16(block + 4), spec->key_count);
        EXPECT_EQ(u16(block + 6), 0);
        EXPECT_EQ(u16(block + 8), 0);
        EXPECT_EQ(u16(block + 10), spec->file_flags);
        for (int s = 0; s < segments; ++s) {
            const uint8_t* at = block + 16 * (s + 1);
            EXPECT_EQ(u16(at + 0), spec->segments[s].position);
            EXPECT_EQ(u16(at + 2), spec->segments[s].length);
            EXPECT_EQ(u16(at + 4), spec->segments[s].flags);
            for (int b = 6; b < 16; ++b) EXPECT_EQ(at[b], 0) << s << ":" << b;
        }
        for (int b = len; b < FS_BLOCK_BYTES; ++b) EXPECT_EQ(block[b], 0) << b;
    }
    // ORDER.TRN fills the block exactly: 16 + 13 x 16 = 224 bytes.
    EXPECT_EQ(build_create_block(file_specs[FS_ORDER].spec, block), FS_BLOCK_BYTES);
}

}  // namespace
