/*
 * Compares the catalogue in file_specs with a second description written out by hand in CATALOGUE,
 * and then checks the files made from it. Both tables are indexed by the same FS_ numbers, so
 * their order must agree. The first tests look at the layouts and the creation block in memory.
 * Later ones create real files in a temporary directory, with dialog keys queued before
 * create_database_files runs, and compare the output of recutil stat with text built from
 * CATALOGUE. The last test changes layouts one property at a time and expects the open to refuse
 * them.
 */
#include "records/catalogue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "records/dbfile.h"
#include "shell/keyboard.h"
#include "shell/screen.h"
#include "tests/support/fixture.h"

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

// Positions count from 1, so 1/17 covers bytes 1 to 17 of the record. A new FS_ file needs a row
// at its own index here, or the tests that walk both tables compare different files.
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
    {"VENDRET.TRN", 102, 1, 4, "1/7 M | 8/9 DM | 17/13 DM | 30/7 DM"},
    {"CUSTRET.TRN", 102, 1, 4, "1/7 M | 8/9 DM | 17/13 DM | 30/7 DM"},
    {"STKCOUNT.TRN", 84, 1, 3, "1/7 M | 8/9 DM | 17/11 DM"},
    {"SHIPPED.TRN", 20, 1, 1, "1/7 M"},
};

// Writes segments in the notation of CATALOGUE so that a whole key list compares as one string.
// The separator depends on the segment just written: KS_SEG means that the key goes on, giving " +
// ", and otherwise the next segment starts a new key after " | ".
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

// Reads a 16-bit value with the low byte first, whatever the byte order of the host: the bytes 00
// 0A give 0x0A00, which is 2560.
int u16(const uint8_t* at) { return at[0] | at[1] << 8; }

TEST(Catalogue, EveryFileAsDescribed) {
    for (int i = 0; i < FS_COUNT; ++i) {
        const ExpectedFile& want = CATALOGUE[i];
        const FileSpec* layout = file_specs[i].layout;
        SCOPED_TRACE(want.name);
        EXPECT_STREQ(file_specs[i].name, want.name);
        EXPECT_EQ(layout->record_length, want.record_length);
        EXPECT_EQ(layout->page_size, 2560);
        EXPECT_EQ(layout->file_flags, want.file_flags);
        EXPECT_EQ(layout->key_count, want.keys);
        int segments = file_segment_count(layout);
        EXPECT_EQ(render(layout->segments, segments), want.segments);
        // the ending segment is there, and the keys are what the segments make
        EXPECT_EQ(layout->segments[segments].position, 0);
        // A key ends at the segment without KS_SEG, so counting those gives the number of keys.
        // PRODUCT.MST has six segments, two of them with KS_SEG, which makes four keys.
        int keys = 0;
        for (int s = 0; s < segments; ++s) keys += (layout->segments[s].flags & KS_SEG) ? 0 : 1;
        EXPECT_EQ(keys, want.keys);
        // The last segment must not announce another one, or the last key would run on into the
        // ending segment.
        EXPECT_FALSE(layout->segments[segments - 1].flags & KS_SEG);
        for (int s = 0; s < segments; ++s)
            EXPECT_LE(layout->segments[s].position + layout->segments[s].length - 1,
                      layout->record_length);
    }
    EXPECT_EQ(file_specs[FS_CUSTOMER].layout, file_specs[FS_VENDOR].layout);
    EXPECT_EQ(file_specs[FS_VENDRET].layout, file_specs[FS_CUSTRET].layout);
    EXPECT_STREQ(file_specs[FS_SUMMARY].name, "SUMMARY.DAT");
}

TEST(Catalogue, CreationBlockLayout) {
    uint8_t block[FS_BLOCK_BYTES];
    for (int i = 0; i < FS_COUNT; ++i) {
        const FileSpec* layout = file_specs[i].layout;
        SCOPED_TRACE(file_specs[i].name);
        // Filled with a non-zero pattern so that the zero checks below catch bytes the builder did
        // not write.
        std::memset(block, 0xAA, sizeof block);
        int len = build_create_block(layout, block);
        int segments = file_segment_count(layout);
        // One 16-byte header, then 16 bytes for each segment; the ending segment is not counted.
        // MEMO.DAT with its single segment takes 32 bytes.
        EXPECT_EQ(len, 16 * (1 + segments));
        EXPECT_EQ(u16(block + 0), layout->record_length);
        EXPECT_EQ(u16(block + 2), 2560);
        EXPECT_EQ(u16(block + 4), layout->key_count);
        EXPECT_EQ(u16(block + 6), 0);
        EXPECT_EQ(u16(block + 8), 0);
        EXPECT_EQ(u16(block + 10), layout->file_flags);
        for (int s = 0; s < segments; ++s) {
            const uint8_t* at = block + 16 * (s + 1);
            EXPECT_EQ(u16(at + 0), layout->segments[s].position);
            EXPECT_EQ(u16(at + 2), layout->segments[s].length);
            EXPECT_EQ(u16(at + 4), layout->segments[s].flags);
            for (int b = 6; b < 16; ++b) EXPECT_EQ(at[b], 0) << s << ":" << b;
        }
        for (int b = len; b < FS_BLOCK_BYTES; ++b) EXPECT_EQ(block[b], 0) << b;
    }
    // ORDER.TRN fills the block exactly: 16 + 13 x 16 = 224 bytes.
    EXPECT_EQ(build_create_block(file_specs[FS_ORDER].layout, block), FS_BLOCK_BYTES);
}

// ---- Creating the files -------------------------------------------------------

void start() {
    enter_temp_dir("catalogue");
    headless_start();
    screen_init();
    fill_rect(0, 0, 80, 25, 0x70);
}

bool exists(const char* name) { return data_file_exists(name); }

std::string recutil_stat(const char* name) {
    // The tool runs as a separate process in the current directory, so it sees what really was
    // stored. Its error output is merged in and ends up in the failed comparison.
    std::string cmd = std::string(VANTOR_BIN_DIR) + "/recutil stat " + name + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "popen failed";
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
}

// What recutil stat shows for a catalogued file with no records, made from the
// description's table above.
std::string expected_stat(const ExpectedFile& f) {
    std::ostringstream out;
    out << "file: " << f.name << "\n"
        << "record length: " << f.record_length << "\n"
        << "page size: 2560\n"
        << "file flags: " << f.file_flags << (f.file_flags ? " variable" : " fixed") << "\n"
        << "keys: " << f.keys << "\n";
    std::vector<std::string> keys;
    std::string all = f.segments;
    for (size_t at = 0;;) {
        size_t bar = all.find(" | ", at);
        keys.push_back(all.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) break;
        at = bar + 3;
    }
    for (size_t k = 0; k < keys.size(); ++k) {
        std::istringstream in(keys[k]);
        std::ostringstream segs;
        std::string part, flags;
        int n = 0, total = 0;
        bool dup = false;
        while (in >> part >> flags) {
            // stoi stops at the slash: 59/11 gives position 59, and the text after the slash gives
            // length 11.
            int pos = std::stoi(part), len = std::stoi(part.substr(part.find('/') + 1));
            // Rebuilds the flag number that recutil prints: DM is 1 + 2 = 3, DMS is 1 + 2 + 16 =
            // 19.
            int bits = (flags.find('D') != std::string::npos ? 1 : 0) |
                       (flags.find('M') != std::string::npos ? 2 : 0) |
                       (flags.find('S') != std::string::npos ? 16 : 0);
            // One segment with D makes the whole key one with duplicates, while the length adds up
            // over all segments: 59/11 + 1/17 is a key of 28 bytes.
            dup = dup || (bits & 1);
            total += len;
            segs << "  segment " << ++n << ": position " << pos << ", length " << len << ", flags "
                 << bits << "\n";
            in >> part;  // the "+" between segments, if any
        }
        out << "key " << k << ": length " << total << ", " << (dup ? "duplicates" : "unique")
            << " modifiable, segments " << n << "\n"
            << segs.str();
    }
    out << "records: 0\n";
    return out.str();
}

// Stores one record directly through the record manager. The length may exceed the record length
// where the file is variable: ORDER.TRN gets 60 bytes for a fixed part of 43.
void insert_raw(const char* name, int length, char fill) {
    uint8_t pos[POS_BLOCK_SIZE] = {};
    char key[KEY_BUF_SIZE] = {};
    std::strcpy(key, name);
    std::vector<char> rec(length, fill);
    rec.back() = 0;
    uint16_t len = uint16_t(length);
    ASSERT_EQ(btrieve_call(B_OPEN, pos, rec.data(), &len, key, 0), 0) << name;
    len = uint16_t(length);
    ASSERT_EQ(btrieve_call(B_INSERT, pos, rec.data(), &len, key, 0), 0) << name;
    btrieve_call(B_CLOSE, pos, rec.data(), &len, key, 0);
}

// Both confirmation boxes, answered CONTINUE.
void confirm_twice() {
    // Checks and keys are queued in order and are used up when create_database_files runs, so each
    // check sees the box that the following C answers.
    headless_then([] {
        EXPECT_NE(headless_screen().find("Create Database Files"), std::string::npos);
        EXPECT_NE(headless_screen().find("Do you want to continue?"), std::string::npos);
    });
    headless_keys({'C'});
    headless_then([] {
        EXPECT_NE(headless_screen().find("Please select CONTINUE to confirm operation"),
                  std::string::npos);
    });
    headless_keys({'C'});
}

TEST(CreateDatabase, MakesEveryFileEmptyAsCatalogued) {
    start();
    // Taken before the dialogs open; the equal screen afterwards shows that both boxes put back
    // what they covered.
    std::string before = headless_screen();
    confirm_twice();
    EXPECT_EQ(create_database_files(), 0);
    EXPECT_EQ(headless_screen(), before);
    for (const ExpectedFile& f : CATALOGUE) EXPECT_EQ(recutil_stat(f.name), expected_stat(f));

    // On existing data every file is emptied again.
    insert_raw("COMPANY.DAT", 214, 'c');
    insert_raw("GROUP.MST", 56, 'g');
    insert_raw("ORDER.TRN", 60, 'o');
    insert_raw("MEMO.DAT", 162, 'm');
    // Proves that the insert arrived, as otherwise the empty result after the second run would
    // show nothing.
    EXPECT_NE(recutil_stat("ORDER.TRN").find("records: 1"), std::string::npos);
    confirm_twice();
    create_database_files();
    EXPECT_EQ(headless_pending(), 0);
    for (const ExpectedFile& f : CATALOGUE) EXPECT_EQ(recutil_stat(f.name), expected_stat(f));
}

// A company made before the returns and counts were catalogued gets each
// of their files when a screen first needs it; a file there is left alone.
TEST(CreateDatabase, AFileMissingFromAnOlderCompanyIsMadeOnFirstUse) {
    enter_temp_dir("catalogue");
    headless_start();
    for (int f : {FS_VENDRET, FS_CUSTRET, FS_STKCOUNT}) {
        SCOPED_TRACE(CATALOGUE[f].name);
        EXPECT_FALSE(exists(CATALOGUE[f].name));
        EXPECT_EQ(ensure_data_file(f), 0);
        EXPECT_EQ(recutil_stat(CATALOGUE[f].name), expected_stat(CATALOGUE[f]));
    }
    insert_raw("STKCOUNT.TRN", 84, 'i');
    EXPECT_EQ(ensure_data_file(FS_STKCOUNT), 0);
    EXPECT_NE(recutil_stat("STKCOUNT.TRN").find("records: 1"), std::string::npos);
    EXPECT_EQ(headless_pending(), 0);
}

// A new company (an empty directory) becomes one company database; a
// directory of an earlier version, a file a data file, gets its files again.
TEST(CreateDatabase, ANewCompanyIsOneDatabaseAnEarlierDirectoryKeepsItsFiles) {
    for (bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "earlier directory" : "new company");
        start();
        if (earlier) use_file_per_data_file_layout();
        confirm_twice();
        EXPECT_EQ(create_database_files(), 0);
        struct stat sb;
        // The two layouts exclude each other: a new company has VANTOR.DB and no file under the
        // catalogued names, an earlier directory the reverse. recutil stat must report the same
        // for both.
        EXPECT_EQ(stat("VANTOR.DB", &sb) == 0, !earlier);
        for (const ExpectedFile& f : CATALOGUE) {
            EXPECT_EQ(stat(f.name, &sb) == 0, earlier) << f.name;
            EXPECT_EQ(recutil_stat(f.name), expected_stat(f));
        }
    }
}

TEST(CreateDatabase, EveryOtherAnswerCreatesNothing) {
    start();
    std::string before = headless_screen();
    headless_keys({'A'});  // ABORT in the first box
    create_database_files();
    headless_keys({KEY_ESC});  // Esc in the first box
    create_database_files();
    headless_keys({'C', 'A'});  // ABORT in the second
    create_database_files();
    headless_keys({'C', 'X'});  // EXIT in the second
    create_database_files();
    headless_keys({'C', KEY_ESC});  // Esc in the second
    create_database_files();
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(headless_screen(), before);
    for (const FileSpecEntry& e : file_specs) EXPECT_FALSE(exists(e.name)) << e.name;
}

// A directory of a database file a data file, where a name can be taken by
// something that is no file.
TEST(CreateDatabase, StopsAtTheFirstFailure) {
    start();
    use_file_per_data_file_layout();
    // GROUP.MST comes after PRODUCT.MST in the catalogue. With a record in it, the test can tell
    // whether the run went on past the failure and emptied it.
    ASSERT_EQ(create_file(&file_specs[FS_GROUP]), 0);
    insert_raw("GROUP.MST", 56, 'g');
    ASSERT_EQ(mkdir("PRODUCT.MST", 0755), 0);  // nothing can be created under this name
    std::string before = headless_screen();
    confirm_twice();
    headless_then([] {
        std::string screen = headless_screen();
        EXPECT_NE(screen.find("Unable to create file 'PRODUCT.MST' (Error no. "), std::string::npos)
            << screen;
    });
    headless_keys({KEY_ENTER});
    // The result is 0 here as well: the failure is told to the user in the error box and not
    // through the return value.
    EXPECT_EQ(create_database_files(), 0);
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(headless_screen(), before);
    // The outcome depends on the index: files before FS_PRODUCT were made, FS_PRODUCT itself is a
    // directory and is passed over, and later ones must not exist, apart from the GROUP.MST made
    // above.
    for (int i = 0; i < FS_COUNT; ++i) {
        SCOPED_TRACE(CATALOGUE[i].name);
        if (i < FS_PRODUCT) {
            EXPECT_EQ(recutil_stat(CATALOGUE[i].name), expected_stat(CATALOGUE[i]));
        } else if (i == FS_GROUP) {  // after the failure: not touched
            EXPECT_NE(recutil_stat("GROUP.MST").find("records: 1"), std::string::npos);
        } else if (i != FS_PRODUCT) {
            EXPECT_FALSE(exists(CATALOGUE[i].name));
        }
    }
}

}  // namespace

namespace {

std::string bytes_of(const char* name) {
    std::string s;
    if (FILE* f = std::fopen(name, "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

// Creates a file from a layout of the test's choice, without going through create_file. A file
// already there under the name is replaced, which the variants below depend on.
int create_as(const char* name, const FileSpec& layout) {
    uint8_t block[FS_BLOCK_BYTES];
    uint16_t len = uint16_t(build_create_block(&layout, block));
    uint8_t pos[POS_BLOCK_SIZE] = {};
    char key[KEY_BUF_SIZE] = {};
    std::strcpy(key, name);
    return btrieve_call(B_CREATE, pos, block, &len, key, 0);
}

int open_close(const char* name) {
    uint8_t pos[POS_BLOCK_SIZE] = {};
    char key[KEY_BUF_SIZE] = {};
    std::strcpy(key, name);
    uint8_t buf[512];
    uint16_t len = sizeof buf;
    int st = btrieve_call(B_OPEN, pos, buf, &len, key, 0);
    if (st == 0) btrieve_call(B_CLOSE, pos, buf, &len, key, 0);
    return st;
}

}  // namespace

// Every catalogued file opens as created; the same name over a file of any
// other layout is refused (30) and the file is left as it was.
TEST(Catalogue, OpenRefusesAFileOfAnotherLayoutUnderACataloguedName) {
    // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
    char dir[] = "/tmp/vantor_catalogue_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    ASSERT_EQ(chdir(dir), 0);
    struct Variant {
        const char* what;
        void (*change)(FileSpec&);
    };
    // Each entry changes one property, so a failure points to the property that was not compared.
    // The segment length goes down by one, or from 1 to 2 where it is already 1, as in MEMO.DAT,
    // so that it does not become 0.
    const Variant variants[] = {
        {"record length", [](FileSpec& s) { s.record_length++; }},
        {"file flags", [](FileSpec& s) { s.file_flags ^= FS_VARIABLE; }},
        {"key flags", [](FileSpec& s) { s.segments[0].flags ^= KS_DUP; }},
        {"segment length",
         [](FileSpec& s) { s.segments[0].length += s.segments[0].length > 1 ? -1 : 1; }},
        {"a key more or fewer",
         [](FileSpec& s) {
             // A file with room gets one more single-segment key. The full one, ORDER.TRN with 13
             // segments, walks back from index 12 to 10 over the KS_SEG flags of its last key,
             // clears those three entries and drops from 8 keys to 7.
             int n = file_segment_count(&s);
             if (n < FS_MAX_SEGMENTS) {
                 s.segments[n] = {1, 1, KS_DUP | KS_MOD};
                 s.key_count++;
                 return;
             }
             // The fullest file loses its last key instead.
             int first = n - 1;
             while (first > 0 && (s.segments[first - 1].flags & KS_SEG)) --first;
             for (int i = first; i < n; ++i) s.segments[i] = {0, 0, 0};
             s.key_count--;
         }},
    };
    for (const FileSpecEntry& e : file_specs) {
        ASSERT_EQ(create_file(&e), 0);
        EXPECT_EQ(open_close(e.name), 0) << e.name;
        for (const Variant& v : variants) {
            FileSpec other = *e.layout;
            v.change(other);
            // Creating must succeed even under a catalogued name: the layout is compared when the
            // file is opened.
            ASSERT_EQ(create_as(e.name, other), 0) << e.name << ": " << v.what;
            std::string before = bytes_of(e.name);
            EXPECT_EQ(open_close(e.name), BS_NOT_RECMAN_FILE) << e.name << ": " << v.what;
            EXPECT_EQ(bytes_of(e.name), before) << e.name << ": " << v.what;
        }
    }
    // Not catalogued: any layout opens.
    FileSpec other = *file_specs[FS_GROUP].layout;
    ASSERT_EQ(create_as("OTHER.DAT", other), 0);
    EXPECT_EQ(open_close("OTHER.DAT"), 0);
}
