// The catalogue of the data files: the record manager's file
// layout of each (record length, page size, file flags, keys and their
// segments) and the "Create database" command that creates them all empty.
//
// Flags are the record manager's own. File flag FS_VARIABLE: variable-length
// records, the record length being the fixed part. Key flags: KS_DUP
// duplicates allowed, KS_MOD modifiable, KS_SEG "the next segment belongs to
// the same key". Every key is an ascending, case-sensitive string key;
// segment positions count from 1.
#pragma once

#include <cstdint>

enum : uint16_t {
    FS_VARIABLE = 1,  // file flag: variable-length records
    KS_DUP = 1,       // key flag: duplicates allowed
    KS_MOD = 2,       // key flag: modifiable
    KS_SEG = 16,      // key flag: segmented, the next segment continues the key
    FS_PAGE_SIZE = 2560,
    FS_MAX_SEGMENTS = 13,  // ORDER.TRN, the file with most segments
    FS_BLOCK_BYTES = 224,  // creation block: 16-byte header + 16 bytes a segment
};

struct KeySegment {
    uint16_t position;  // 1-based byte position in the record; 0 ends the list
    uint16_t length;
    uint16_t flags;  // KS_*
};

// One file's layout as the program keeps it: four header words, then
// the segments of all keys in key order, ended by a segment with position 0.
struct FileSpec {
    uint16_t record_length;
    uint16_t page_size;
    uint16_t key_count;
    uint16_t file_flags;
    KeySegment segments[FS_MAX_SEGMENTS + 1];
};

struct FileSpecEntry {
    const FileSpec* layout;
    const char* name;  // the bare file name in the current directory
    // 1: a directory made before the file came in lacks it; the first Open
    // creates it empty (records/dbfile.h).
    int made_on_first_open = 0;
};

// Indices into file_specs, in creation order.
enum : int {
    FS_MEMO,      // MEMO.DAT
    FS_COMPANY,   // COMPANY.DAT
    FS_SUMMARY,   // SUMMARY.DAT
    FS_PRODUCT,   // PRODUCT.MST
    FS_GROUP,     // GROUP.MST
    FS_STKCARD,   // STKCARD.MST
    FS_CUSTOMER,  // CUSTOMER.MST
    FS_VENDOR,    // VENDOR.MST, the same layout as CUSTOMER.MST
    FS_PURCHASE,  // PURCHASE.TRN
    FS_RECEIVE,   // RECEIVE.TRN
    FS_ORDER,     // ORDER.TRN
    FS_INVOICE,   // INVOICE.TRN
    FS_VENDRET,   // VENDRET.TRN, goods back to suppliers
    FS_CUSTRET,   // CUSTRET.TRN, the same layout: goods back from customers
    FS_STKCOUNT,  // STKCOUNT.TRN, stock counts
    FS_SHIPPED,   // SHIPPED.TRN: what each D/O shipped to which booking line
    FS_COUNT,
};

extern const FileSpecEntry file_specs[FS_COUNT];

// The number of segments of a layout (up to the ending segment).
int file_segment_count(const FileSpec* layout);

// Builds the record manager's creation block of a layout into block
// (FS_BLOCK_BYTES bytes, cleared first): at 0 the record length, 2 the page
// size, 4 the number of keys, 10 the file flags, then per segment 16 bytes
// with the position at 0, the length at 2 and the key flags at 4, all 16-bit
// little-endian. Returns the bytes that count, 16 x (1 + segments).
int build_create_block(const FileSpec* layout, uint8_t* block);

// The entry of a catalogued file name (as the program names it), or nullptr.
const FileSpecEntry* catalogue_entry(const char* name);

// Whether a creation block as the record manager keeps it (len bytes, Stat)
// gives the layout's record length, file flags and keys, segment by segment.
bool layout_matches(const FileSpec* layout, const uint8_t* block, int len);

// Creates the entry's file empty in the current directory (Create, op 14),
// replacing a file of that name. Returns the record manager's status; a
// failure is shown as "Unable to create file '%s' (Error no. %d)".
int create_file(const FileSpecEntry* entry);

// Menu command "Create database": after confirm_process("Create Database
// Files"), creates every file in table order under the processing box,
// stopping at the first failure (the files before it stay created, the rest
// are not touched). Returns 0.
int create_database_files();

// A catalogued file that a company made before it was catalogued: created
// empty when the current directory does not hold it yet (nothing shown when
// it does). Returns 0 when the file is there, else the failing status (shown
// as create_file shows it).
int ensure_data_file(int index);
