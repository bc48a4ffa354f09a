// Files, lengths, statuses and positions of the record manager.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

#include "tests/recman/helpers.h"
#include "tests/recman/read_only.h"

namespace {

// These cases are about a data directory of a database file a data file.
void enter_files_dir() {
    enter_temp_dir();
    // The layout is chosen once the new directory is current, the same order enter_data_dir keeps.
    // The cases below measure, cut and overwrite data files by name, which works only while each
    // data file is a file of its own.
    use_file_per_data_file_layout();
}

// A file of 20-byte records: key 0 bytes 1-4 unique, modifiable; key 1
// bytes 5-8 duplicates, modifiable; key 2 bytes 9-10, unique, not modifiable.
Block three_keys() {
    // Segment positions count from 1, so {5, 4} covers offsets 4 to 7 of the string that rec20
    // builds. Bytes 11 to 20 belong to no key, which lets a test change them without touching any
    // index.
    return make_block(20, 0, 3,
                      {{1, 4, RK_MODIFIABLE}, {5, 4, RK_DUPLICATES | RK_MODIFIABLE}, {9, 2, 0}});
}

// Builds a record for three_keys: 4 + 4 + 2 + 10 = 20 bytes. Each part is cut to its field but not
// padded, so a short argument would shift the later keys and leave the record too short; hence
// values such as "odd " with its blank.
std::string rec20(const std::string& k0, const std::string& k1, const std::string& k2,
                  const std::string& rest = "0123456789") {
    return k0.substr(0, 4) + k1.substr(0, 4) + k2.substr(0, 2) + rest.substr(0, 10);
}

// High byte first, so that byte order is number order: 399 gives 01 8F. Values from 0 to 65535 are
// all distinct, as the unique key 2 needs. The braces make a string of exactly two characters, so
// the zero bytes for small i are kept.
std::string two_bytes(int i) { return std::string{char(i >> 8), char(i & 0xFF)}; }

// Binary mode writes the bytes as given. A failed ASSERT here returns from this helper only, not
// from the test that called it.
void write_text(const char* name, const std::string& text) {
    FILE* f = fopen(name, "wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

// A missing file gives -1, which keeps it apart from an empty one, which gives 0.
off_t size_of(const char* name) {
    struct stat sb;
    return stat(name, &sb) == 0 ? sb.st_size : -1;
}

uint16_t no_len = 0;
// Begin, End and Abort name no file: the position block is null, and one transaction covers all
// the handles in the process, as TransactionsOverTwoFiles checks.
int tran(int op) { return recman_call(op, nullptr, nullptr, &no_len, nullptr, 0); }

}  // namespace

// One real file supplies the bytes for the cut copies; the other names hold content that was never
// a data file, or no file at all. A refused open must report a listed status and leave its handle
// closed.
TEST(Files, DamagedOrForeignFilesAreRefusedOnOpen) {
    enter_files_dir();
    // A real data file, cut to half its size.
    ASSERT_EQ(create_file("FULL.DAT", three_keys()), 0);
    {
        Handle h;
        ASSERT_EQ(h.open("FULL.DAT"), 0);
        // Keys 0 and 2 are unique and take a new value each round, while key 1 is "dupe"
        // throughout. The last record is "0399", which the end of the test looks for.
        for (int i = 0; i < 400; i++) {
            char k[5];
            snprintf(k, sizeof k, "%04d", i);
            ASSERT_EQ(h.write(B_INSERT, rec20(k, "dupe", two_bytes(i))), 0);
        }
        // The file is closed before stdio reads it. Under POSIX, closing any descriptor of a file
        // drops the process's record locks on it, so the fclose below would take them away from a
        // handle still open.
        ASSERT_EQ(h.close(), 0);
    }
    std::string all(size_t(size_of("FULL.DAT")), '\0');
    FILE* f = fopen("FULL.DAT", "rb");
    ASSERT_EQ(fread(all.data(), 1, all.size(), f), all.size());
    fclose(f);
    // Half the file keeps a valid beginning, but its later pages are gone.
    write_text("HALF.DAT", all.substr(0, all.size() / 2));
    // A SQLite database starts with a header of 100 bytes, so this copy has the header and nothing
    // after it.
    write_text("HEADER.DAT", all.substr(0, 100));
    // SQLite itself takes a file of no bytes for a new, empty database, so SQLite's own open is
    // not enough to refuse this one.
    write_text("EMPTY.DAT", "");
    write_text("TEXT.DAT", std::string(300, 'x') + "\nnot a database\n");
    write_text("NOISE.DAT", std::string(8192, '\xA5'));
    mkdir("DIR.DAT", 0755);

    struct Case {
        const char* name;
        // Either status passes. Where just one is right, it is written twice.
        int statuses[2];
    } cases[] = {
        {"EMPTY.DAT", {BS_NOT_RECMAN_FILE, BS_NOT_RECMAN_FILE}},
        {"TEXT.DAT", {BS_NOT_RECMAN_FILE, BS_IO_ERROR}},
        {"NOISE.DAT", {BS_NOT_RECMAN_FILE, BS_IO_ERROR}},
        {"HEADER.DAT", {BS_NOT_RECMAN_FILE, BS_IO_ERROR}},
        {"HALF.DAT", {BS_NOT_RECMAN_FILE, BS_IO_ERROR}},
        {"DIR.DAT", {BS_FILE_NOT_FOUND, BS_FILE_NOT_FOUND}},
        {"MISSING.DAT", {BS_FILE_NOT_FOUND, BS_FILE_NOT_FOUND}},
    };
    for (const Case& c : cases) {
        Handle h;
        int status = h.open(c.name);
        EXPECT_TRUE(status == c.statuses[0] || status == c.statuses[1]) << c.name << ": " << status;
        // The failed open must not leave a half-open handle: a Get through it reports that no file
        // is open.
        EXPECT_EQ(h.get(B_GET_FIRST, 0), BS_FILE_NOT_OPEN) << c.name;
    }
    // A foreign SQLite database is not ours either.
    std::string out;
    // This needs the sqlite3 command on the path. The result is a sound SQLite database, so it has
    // to be refused for what it holds and not for damage.
    ASSERT_EQ(system("sqlite3 OTHER.DB 'CREATE TABLE t(x); INSERT INTO t VALUES(1);'"), 0);
    Handle other;
    EXPECT_EQ(other.open("OTHER.DB"), BS_NOT_RECMAN_FILE);
    // The good file is still fine afterwards.
    Handle good;
    ASSERT_EQ(good.open("FULL.DAT"), 0);
    EXPECT_EQ(good.get(B_GET_LAST, 0), 0);
    EXPECT_EQ(good.data().substr(0, 4), "0399");
    EXPECT_EQ(good.close(), 0);
}

// A file is filled, then created again with another layout. Its size, its key count and its empty
// key path together show that nothing of the old file remains.
TEST(Files, CreateReplacesAFileWithAnEmptyOne) {
    enter_files_dir();
    ASSERT_EQ(create_file("R.DAT", three_keys()), 0);
    Handle h;
    ASSERT_EQ(h.open("R.DAT"), 0);
    for (int i = 0; i < 300; i++) {
        char k[5];
        snprintf(k, sizeof k, "%04d", i);
        ASSERT_EQ(h.write(B_INSERT, rec20(k, "same", two_bytes(i))), 0);
    }
    // The refused Create must leave the open file as it is; the Close after it still succeeds.
    EXPECT_EQ(create_file("R.DAT", three_keys()), BS_FILE_IN_USE) << "open files are not replaced";
    ASSERT_EQ(h.close(), 0);
    // Taken after the Close, as the size to compare with once the file has been replaced.
    off_t full = size_of("R.DAT");

    // Another layout: a variable-length file with one key.
    ASSERT_EQ(create_file("R.DAT", make_block(10, RF_VARIABLE, 1, {{3, 2, RK_DUPLICATES}})), 0);
    EXPECT_LT(size_of("R.DAT"), full);
    ASSERT_EQ(h.open("R.DAT"), 0);
    EXPECT_EQ(h.get(B_GET_FIRST, 0), BS_END_OF_FILE);
    // Key 1 existed in the old layout. The new one has key 0 alone, so number 1 is now out of
    // range.
    EXPECT_EQ(h.get(B_GET_FIRST, 1), BS_INVALID_KEY_NUMBER);
    // Four bytes are fewer than the fixed length of 10, yet a variable-length file takes them,
    // because the key at bytes 3 and 4 ("cd") is there. A fixed-length file refuses a short
    // record, as FixedLengthsAndShortBuffers shows.
    EXPECT_EQ(h.write(B_INSERT, "abcd"), 0);
    ASSERT_EQ(h.close(), 0);

    // Over a file that is not a database at all.
    write_text("JUNK.DAT", "hello");
    ASSERT_EQ(create_file("JUNK.DAT", three_keys()), 0);
    ASSERT_EQ(h.open("JUNK.DAT"), 0);
    EXPECT_EQ(h.get(B_GET_FIRST, 0), BS_END_OF_FILE);
    ASSERT_EQ(h.close(), 0);
}

TEST(Files, CreationBlocksAreChecked) {
    enter_files_dir();
    // Each bad block breaks one rule. A segment at 18 of length 4 would end at byte 21 of a
    // 20-byte record. The long key adds up to 200 + 56 = 256 bytes although both segments lie
    // inside the 300-byte record, so its length alone is at fault.
    struct Case {
        const char* what;
        Block block;
        int status;
    } cases[] = {
        {"record length 0", make_block(0, 0, 1, {{1, 4, 0}}), BS_RECORD_LENGTH_ERROR},
        {"page size 100", make_block(20, 0, 1, {{1, 4, 0}}, 100), BS_PAGE_SIZE_ERROR},
        {"no keys", make_block(20, 0, 0, {}), BS_KEY_COUNT_ERROR},
        {"segment past the record", make_block(20, 0, 1, {{18, 4, 0}}), BS_KEY_POSITION_ERROR},
        {"segment at 0", make_block(20, 0, 1, {{0, 4, 0}}), BS_KEY_POSITION_ERROR},
        {"key of 256 bytes", make_block(300, 0, 1, {{1, 200, RK_SEGMENTED}, {201, 56, 0}}),
         BS_KEY_LENGTH_ERROR},
        {"descending key", make_block(20, 0, 1, {{1, 4, 64}}), BS_INVALID_OP},
        {"fewer segments than keys", make_block(20, 0, 2, {{1, 4, 0}}), BS_RECORD_LENGTH_ERROR},
        {"last segment segmented", make_block(20, 0, 1, {{1, 4, RK_SEGMENTED}}),
         BS_RECORD_LENGTH_ERROR},
        {"good", make_block(20, 0, 1, {{1, 4, 0}}), BS_SUCCESS},
    };
    // Every case uses the same name and the good block comes last, so it also shows that the
    // refused ones left nothing behind that stops a later Create.
    for (Case& c : cases) EXPECT_EQ(create_file("C.DAT", c.block), c.status) << c.what;
    uint8_t pb[POS_BLOCK_SIZE] = {};
    char name[KEY_BUF_SIZE] = "";
    Block b = three_keys();
    // Called directly, to pass an empty name in the key buffer along with a block that is valid.
    EXPECT_EQ(recman_call(B_CREATE, pb, b.bytes, &b.len, name, 0), BS_FILE_NOT_FOUND) << "no name";
}

TEST(Files, MemorandumLengthsFromOneLineToFifty) {
    enter_files_dir();
    // MEMO.DAT: fixed part 162, variable, key 0 at 1/1 with duplicates.
    ASSERT_EQ(create_file("MEMO.DAT",
                          make_block(162, RF_VARIABLE, 1, {{1, 1, RK_DUPLICATES | RK_MODIFIABLE}})),
              0);
    Handle h;
    ASSERT_EQ(h.open("MEMO.DAT"), 0);
    std::vector<uint32_t> pos;
    // Lengths run from 81 to 4050 bytes, so the first text is shorter than the fixed part of 162
    // and the second is equal to it. The fill letter is also the key: n = 1 and n = 27 both give
    // 'B', so the key must allow duplicates and the texts are read back by position.
    for (int n = 1; n <= 50; n++) {
        std::string text(81 * n, char('A' + n % 26));
        ASSERT_EQ(h.write(B_INSERT, text), 0) << n << " lines";
        pos.push_back(h.position());
    }
    for (int n = 1; n <= 50; n++) {
        // The buffer is 4050 bytes, the longest text, for each read; the length that comes back
        // must be that of the record and not of the buffer.
        ASSERT_EQ(h.get_direct(pos[n - 1], 0, 4050), 0);
        EXPECT_EQ(h.len, 81 * n);
        EXPECT_EQ(h.data(), std::string(81 * n, char('A' + n % 26)));
    }
    // Growing and shrinking a memorandum keeps its position.
    ASSERT_EQ(h.get_direct(pos[0], 0, 4050), 0);
    // The shortest text grows to the longest, and below the longest shrinks to the shortest. Both
    // are then found again through the positions noted at their insert.
    ASSERT_EQ(h.write(B_UPDATE, std::string(4050, 'z')), 0);
    ASSERT_EQ(h.get_direct(pos[49], 0, 4050), 0);
    ASSERT_EQ(h.write(B_UPDATE, std::string(81, 'y')), 0);
    ASSERT_EQ(h.get_direct(pos[0], 0, 4050), 0);
    EXPECT_EQ(h.data(), std::string(4050, 'z'));
    ASSERT_EQ(h.get_direct(pos[49], 0, 4050), 0);
    EXPECT_EQ(h.data(), std::string(81, 'y'));
    // Longer than 32767 bytes still fits.
    EXPECT_EQ(h.write(B_INSERT, std::string(40000, 'q')), 0);
    EXPECT_EQ(h.get_direct(h.position(), 0), 0);
    EXPECT_EQ(h.len, 40000);
    // Nothing shorter than the key.
    h.len = 0;
    // A length of 0 leaves out even byte 1, which is the key, so the insert is refused whatever
    // the buffer holds.
    EXPECT_EQ(recman_call(B_INSERT, h.pb, h.rec.data(), &h.len, h.key, 0), BS_DATA_BUFFER_SHORT);
    ASSERT_EQ(h.close(), 0);
}

TEST(Files, FixedLengthsAndShortBuffers) {
    enter_files_dir();
    ASSERT_EQ(create_file("F.DAT", three_keys()), 0);
    Handle h;
    ASSERT_EQ(h.open("F.DAT"), 0);
    // One byte short of the fixed length. Nothing is stored, so the next insert can use the same
    // unique keys "AAAA" and "01".
    EXPECT_EQ(h.write(B_INSERT, rec20("AAAA", "dddd", "01").substr(0, 19)), BS_DATA_BUFFER_SHORT);
    EXPECT_EQ(h.write(B_INSERT, rec20("AAAA", "dddd", "01") + "extra"), 0);  // stores 20 bytes
    EXPECT_EQ(h.write(B_INSERT, rec20("BBBB", "dddd", "02")), 0);
    EXPECT_EQ(h.write(B_INSERT, rec20("CCCC", "dddd", "03")), 0);

    EXPECT_EQ(h.get(B_GET_FIRST, 0, "", 100), 0);
    EXPECT_EQ(h.data(), rec20("AAAA", "dddd", "01"));
    // A short buffer gets the first bytes, 22, and the position all the same.
    memset(h.rec.data(), '#', 20);
    EXPECT_EQ(h.get(B_GET_NEXT, 0, "", 6), BS_DATA_BUFFER_SHORT);
    EXPECT_EQ(h.len, 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h.rec.data()), 8), "BBBBdd##");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h.key), 4), "BBBB");
    // Next returns CCCC and not BBBB again, which proves that the short read before it did move
    // the position.
    EXPECT_EQ(h.get(B_GET_NEXT, 0, "", 20), 0);
    EXPECT_EQ(h.data(), rec20("CCCC", "dddd", "03"));
    // A buffer of length 0 still finds the record: the status is the short-buffer one, not key not
    // found.
    EXPECT_EQ(h.get(B_GET_EQUAL, 0, "AAAA", 0), BS_DATA_BUFFER_SHORT);
    EXPECT_EQ(h.len, 0);
    // The returned length is set when nothing is found too.
    EXPECT_EQ(h.get(B_GET_EQUAL, 0, "ZZZZ", 20), BS_KEY_NOT_FOUND);
    EXPECT_EQ(h.len, 0);
    ASSERT_EQ(h.close(), 0);
}

TEST(Files, StatusesOfMisuse) {
    enter_files_dir();
    ASSERT_EQ(create_file("S.DAT", three_keys()), 0);
    Handle h;
    EXPECT_EQ(h.get(B_GET_FIRST, 0), BS_FILE_NOT_OPEN);
    EXPECT_EQ(h.close(), BS_FILE_NOT_OPEN);
    ASSERT_EQ(h.open("S.DAT"), 0);
    // Open sets no current record, so Next, Update and Delete are all refused and the position
    // reads as 0 until a Get or an Insert succeeds.
    EXPECT_EQ(h.get(B_GET_NEXT, 0), BS_INVALID_POSITIONING) << "Next without a position";
    EXPECT_EQ(h.write(B_UPDATE, rec20("AAAA", "dddd", "01")), BS_INVALID_POSITIONING);
    EXPECT_EQ(h.write(B_DELETE, ""), BS_INVALID_POSITIONING);
    EXPECT_EQ(h.position(), 0u);
    EXPECT_EQ(h.get(B_GET_FIRST, 3), BS_INVALID_KEY_NUMBER);
    // A key number must be from 0 to 2 here. It is checked even though the file is still empty,
    // where key 0 gives end of file.
    EXPECT_EQ(h.get(B_GET_FIRST, -1), BS_INVALID_KEY_NUMBER);
    EXPECT_EQ(h.get(B_GET_FIRST, 0), BS_END_OF_FILE);
    EXPECT_EQ(h.get(16, 0), BS_INVALID_OP);
    Block b = three_keys();
    ASSERT_EQ(h.get(B_STAT, 0, "", b.len), 0) << "Stat: the creation block as given";
    EXPECT_EQ(h.data(), std::string(reinterpret_cast<char*>(b.bytes), b.len));
    // Too short a buffer for Stat is filled as far as it goes, and the length says 20.
    EXPECT_EQ(h.get(B_STAT, 0, "", 20), BS_DATA_BUFFER_SHORT);
    EXPECT_EQ(h.len, 20);
    EXPECT_EQ(h.get(B_GET_DIRECT + B_KEY_ONLY, 0), BS_INVALID_OP);
    ASSERT_EQ(h.write(B_INSERT, rec20("AAAA", "dddd", "01")), 0);
    ASSERT_EQ(h.write(B_INSERT, rec20("BBBB", "dddd", "02")), 0);
    // The failed insert leaves the current record at BBBB, the last one stored, and the updates
    // below work on that record.
    EXPECT_EQ(h.write(B_INSERT, rec20("CCCC", "dddd", "02")), BS_DUPLICATE_KEY)
        << "key 2 is unique";
    // The current record is BBBB, so this would change its key 0 to "AAAA", which the first record
    // already has. Key 2 keeps its own "02" and is no conflict.
    EXPECT_EQ(h.write(B_UPDATE, rec20("AAAA", "dddd", "02")), BS_DUPLICATE_KEY);
    // "02" to "07" would be free, but key 2 lacks the modifiable flag.
    EXPECT_EQ(h.write(B_UPDATE, rec20("BBBB", "dddd", "07")), BS_KEY_NOT_MODIFIABLE);
    // Keys 0 and 2 stay the same; only the modifiable key 1 and the bytes outside the keys change,
    // so the update goes through.
    EXPECT_EQ(h.write(B_UPDATE, rec20("BBBB", "eeee", "02", "changed...")), 0);
    ASSERT_EQ(h.get(B_GET_EQUAL, 2, "02"), 0);
    EXPECT_EQ(h.data(), rec20("BBBB", "eeee", "02", "changed..."));
    // Opened again without a Close: the block starts afresh.
    ASSERT_EQ(h.open("S.DAT"), 0);
    EXPECT_EQ(h.get(B_GET_NEXT, 0), BS_INVALID_POSITIONING);
    ASSERT_EQ(h.close(), 0);
}

TEST(Files, PositionsAndGetDirect) {
    enter_files_dir();
    ASSERT_EQ(create_file("P.DAT", three_keys()), 0);
    Handle h;
    ASSERT_EQ(h.open("P.DAT"), 0);
    // Insertion order C, A, D, B differs from key order, so a step along the wrong path shows. On
    // key 1, CCCC and DDDD are "even", AAAA and BBBB are "odd ".
    const char* k0[] = {"CCCC", "AAAA", "DDDD", "BBBB"};
    const char* k2[] = {"01", "02", "03", "04"};
    std::vector<uint32_t> pos;
    for (int i = 0; i < 4; i++) {
        ASSERT_EQ(h.write(B_INSERT, rec20(k0[i], i % 2 ? "odd " : "even", k2[i])), 0);
        pos.push_back(h.position());
        EXPECT_NE(pos.back(), 0u);
    }
    // Get Position: 4 bytes into the data buffer.
    ASSERT_EQ(h.get(B_GET_EQUAL, 0, "AAAA"), 0);
    uint8_t p4[8] = {};
    uint16_t len = 8;
    ASSERT_EQ(recman_call(B_GET_POSITION, h.pb, p4, &len, h.key, 0), 0);
    EXPECT_EQ(len, 4);
    // The position is stored low byte first. The top byte is widened before its shift, because a
    // value of 128 or more shifted by 24 would not fit a signed int.
    EXPECT_EQ(p4[0] | p4[1] << 8 | p4[2] << 16 | uint32_t(p4[3]) << 24, pos[1]);
    len = 3;
    // Three bytes cannot hold a position, so the call is refused.
    EXPECT_EQ(recman_call(B_GET_POSITION, h.pb, p4, &len, h.key, 0), BS_DATA_BUFFER_SHORT);

    // Get Direct takes up the position on the key path given.
    ASSERT_EQ(h.get_direct(pos[0], 1), 0);  // CCCC, "even"
    EXPECT_EQ(h.data(), rec20("CCCC", "even", "01"));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h.key), 4), "even");
    ASSERT_EQ(h.get(B_GET_NEXT, 1), 0);
    EXPECT_EQ(h.data().substr(0, 4), "DDDD") << "the next \"even\" in insertion order";
    // The "even" records are used up, and the path goes on to the first "odd " one, which is AAAA.
    ASSERT_EQ(h.get(B_GET_NEXT, 1), 0);
    EXPECT_EQ(h.data().substr(0, 4), "AAAA");
    // The same record taken up on key 0 continues in the order A, B, C, D, so Next gives DDDD by
    // its key value.
    ASSERT_EQ(h.get_direct(pos[0], 0), 0);
    ASSERT_EQ(h.get(B_GET_NEXT, 0), 0);
    EXPECT_EQ(h.data().substr(0, 4), "DDDD");

    // Positions stay through updates and are never handed out again.
    ASSERT_EQ(h.get_direct(pos[2], 0), 0);
    // Key 0 may change from "DDDD" to "ZZZZ", while key 2 has to stay "03". The record moves on
    // the key path and keeps its position.
    ASSERT_EQ(h.write(B_UPDATE, rec20("ZZZZ", "odd ", "03")), 0);
    EXPECT_EQ(h.position(), pos[2]);
    ASSERT_EQ(h.write(B_DELETE, ""), 0);
    EXPECT_EQ(h.get_direct(pos[2], 0), BS_INVALID_ADDRESS);
    EXPECT_EQ(h.get_direct(0, 0), BS_INVALID_ADDRESS);
    // A number beyond any position given out so far is refused just like 0 and that of the deleted
    // record.
    EXPECT_EQ(h.get_direct(pos[3] + 100, 0), BS_INVALID_ADDRESS);
    // Get Direct takes the 4-byte position from the data buffer, so a length of 3 cannot carry it.
    EXPECT_EQ(h.get_direct(pos[1], 0, 3), BS_DATA_BUFFER_SHORT) << "no room for the position";
    ASSERT_EQ(h.write(B_INSERT, rec20("EEEE", "even", "05")), 0);
    EXPECT_GT(h.position(), pos[3]);
    ASSERT_EQ(h.close(), 0);
    // Reopening makes sure that the highest position used is remembered across a Close.
    ASSERT_EQ(h.open("P.DAT"), 0);
    // Key 0 now holds AAAA, BBBB, CCCC and EEEE, so the last by key is also the newest. Its
    // position is at least pos[3] + 1, so the record inserted after its deletion must lie above
    // that.
    ASSERT_EQ(h.get(B_GET_LAST, 0), 0);
    ASSERT_EQ(h.write(B_DELETE, ""), 0);  // the newest record
    ASSERT_EQ(h.write(B_INSERT, rec20("FFFF", "even", "06")), 0);
    EXPECT_GT(h.position(), pos[3] + 1) << "the deleted last position is not reused";
    ASSERT_EQ(h.close(), 0);
}

TEST(Files, KeyOnlyGetsAndDuplicateOrder) {
    enter_files_dir();
    ASSERT_EQ(create_file("K.DAT", three_keys()), 0);
    Handle h;
    ASSERT_EQ(h.open("K.DAT"), 0);
    ASSERT_EQ(h.write(B_INSERT, rec20("AAAA", "same", "01")), 0);
    ASSERT_EQ(h.write(B_INSERT, rec20("BBBB", "same", "02")), 0);
    ASSERT_EQ(h.write(B_INSERT, rec20("CCCC", "same", "03")), 0);
    ASSERT_EQ(h.write(B_INSERT, rec20("DDDD", "less", "04")), 0);

    memset(h.rec.data(), '#', 20);
    ASSERT_EQ(h.get(B_GET_EQUAL + B_KEY_ONLY, 0, "BBBB", 20), 0);
    EXPECT_EQ(h.len, 0);
    EXPECT_EQ(h.rec[0], '#') << "the data buffer is not touched";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h.key), 4), "BBBB");
    EXPECT_EQ(h.get(B_GET_EQUAL + B_KEY_ONLY, 0, "BBBC"), BS_KEY_NOT_FOUND);
    ASSERT_EQ(h.get(B_GET_GE + B_KEY_ONLY, 0, "BBBC"), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h.key), 4), "CCCC");
    ASSERT_EQ(h.get(B_GET_NEXT, 0), 0) << "a key-only Get takes up the position";
    EXPECT_EQ(h.data().substr(0, 4), "DDDD");
    // Key 1 runs DDDD ("less"), then AAAA, BBBB, CCCC ("same"). Last is CCCC, the key-only
    // Previous moves to BBBB, and the full Previous returns AAAA.
    ASSERT_EQ(h.get(B_GET_LAST + B_KEY_ONLY, 1), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h.key), 4), "same");
    ASSERT_EQ(h.get(B_GET_PREVIOUS + B_KEY_ONLY, 1), 0);
    ASSERT_EQ(h.get(B_GET_PREVIOUS, 1), 0);
    EXPECT_EQ(h.data().substr(0, 4), "AAAA");

    // A record whose duplicate key changes goes after the duplicates there.
    ASSERT_EQ(h.get(B_GET_EQUAL, 0, "DDDD"), 0);
    // From "less" to "same": the record now stands after CCCC, though its unique keys are
    // unchanged. EEEE, inserted next, follows it.
    ASSERT_EQ(h.write(B_UPDATE, rec20("DDDD", "same", "04"), 1), 0);
    ASSERT_EQ(h.write(B_INSERT, rec20("EEEE", "same", "05")), 0);
    std::string order;
    // Get Equal starts at the first duplicate. "same" is the highest value on this path, so the
    // loop can run to end of file without comparing keys.
    for (int s = h.get(B_GET_EQUAL, 1, "same"); s == 0; s = h.get(B_GET_NEXT, 1))
        order += h.data()[0];
    EXPECT_EQ(order, "ABCDE");
    ASSERT_EQ(h.get(B_GET_EQUAL, 0, "AAAA"), 0);
    ASSERT_EQ(h.write(B_UPDATE, rec20("AAAA", "same", "01", "new data.."), 1), 0);
    order.clear();
    // "samf" sorts just after "same", so Get Less or Equal lands on the last duplicate and
    // Previous walks them backwards.
    for (int s = h.get(B_GET_LE, 1, "samf"); s == 0; s = h.get(B_GET_PREVIOUS, 1))
        order += h.data()[0];
    EXPECT_EQ(order, "EDCBA") << "unchanged key value, unchanged place";
    ASSERT_EQ(h.close(), 0);
}

TEST(Files, TransactionsOverTwoFiles) {
    enter_files_dir();
    ASSERT_EQ(create_file("T1.DAT", three_keys()), 0);
    ASSERT_EQ(create_file("T2.DAT", three_keys()), 0);
    Handle a, b;
    ASSERT_EQ(a.open("T1.DAT"), 0);
    ASSERT_EQ(b.open("T2.DAT"), 0);
    // End and Abort are both refused when no transaction is open.
    EXPECT_EQ(tran(B_END_TRAN), BS_TRANSACTION_ERROR);
    EXPECT_EQ(tran(B_ABORT_TRAN), BS_TRANSACTION_ERROR);
    ASSERT_EQ(tran(B_BEGIN_TRAN), 0);
    EXPECT_EQ(tran(B_BEGIN_TRAN), BS_TRANSACTION_ERROR) << "no nesting";
    ASSERT_EQ(a.write(B_INSERT, rec20("AAAA", "dddd", "01")), 0);
    ASSERT_EQ(b.write(B_INSERT, rec20("BBBB", "dddd", "01")), 0);
    // The insert repeats "01" on the unique key 2. The transaction stays open after the error and
    // can still be aborted, or committed as in the second round.
    EXPECT_EQ(b.write(B_INSERT, rec20("CCCC", "dddd", "01")), BS_DUPLICATE_KEY);
    ASSERT_EQ(tran(B_ABORT_TRAN), 0);
    // Abort undoes the inserts in both files, and the handles stay usable.
    EXPECT_EQ(a.get(B_GET_FIRST, 0), BS_END_OF_FILE);
    EXPECT_EQ(b.get(B_GET_FIRST, 0), BS_END_OF_FILE);

    ASSERT_EQ(tran(B_BEGIN_TRAN), 0);
    ASSERT_EQ(a.write(B_INSERT, rec20("AAAA", "dddd", "01")), 0);
    ASSERT_EQ(b.write(B_INSERT, rec20("BBBB", "dddd", "01")), 0);
    EXPECT_EQ(b.write(B_INSERT, rec20("CCCC", "dddd", "01")), BS_DUPLICATE_KEY)
        << "one failed call";
    ASSERT_EQ(b.get(B_GET_FIRST, 0), 0) << "reads inside see the transaction's writes";
    // A file opened inside the transaction takes part in it.
    ASSERT_EQ(create_file("T3.DAT", three_keys()), 0);
    Handle c;
    ASSERT_EQ(c.open("T3.DAT"), 0);
    ASSERT_EQ(c.write(B_INSERT, rec20("CCCC", "dddd", "01")), 0);
    // Closing the file before End neither commits nor loses its insert; T3.DAT is checked with the
    // others below.
    ASSERT_EQ(c.close(), 0);
    EXPECT_EQ(tran(B_END_TRAN), 0);
    EXPECT_EQ(tran(B_END_TRAN), BS_TRANSACTION_ERROR);
    ASSERT_EQ(a.close(), 0);
    ASSERT_EQ(b.close(), 0);
    std::string out;
    for (const char* name : {"T1.DAT", "T2.DAT", "T3.DAT"}) {
        Handle h;
        ASSERT_EQ(h.open(name), 0);
        EXPECT_EQ(h.get(B_GET_FIRST, 0), 0) << name;
        // Exactly one record in each file: in T2.DAT this also shows that the refused CCCC was not
        // stored with the commit.
        EXPECT_EQ(h.get(B_GET_NEXT, 0), BS_END_OF_FILE) << name;
        ASSERT_EQ(h.close(), 0);
    }
}

TEST(Files, NoWritableDirectoryMeansInactive) {
    std::string dir = enter_temp_dir();
    // rmdir removes only an empty directory, so this has to come before any call that could create
    // a file in it.
    ASSERT_EQ(rmdir(dir.c_str()), 0);  // the current directory is gone: nothing can be created
    EXPECT_EQ(create_file("X.DAT", three_keys()), BS_INACTIVE);
    EXPECT_EQ(tran(B_BEGIN_TRAN), BS_INACTIVE);
    Handle h;
    // Open reports the missing file and not the inactive status that Create and Begin give.
    EXPECT_EQ(h.open("X.DAT"), BS_FILE_NOT_FOUND);
}

// A directory or a file that cannot be written is read as usual; every
// write is refused with 46 and changes nothing.
TEST(Files, ReadOnlyFilesAreReadAndNeverWritten) {
    for (bool whole_dir : {true, false}) {
        SCOPED_TRACE(whole_dir ? "read-only directory" : "read-only files");
        // Each round gets its own directory, so the restrictions of the first cannot affect the
        // second.
        std::string dir = enter_temp_dir();
        ASSERT_EQ(create_file("RO.DAT", three_keys()), 0);
        {
            Handle h;
            ASSERT_EQ(h.open("RO.DAT"), 0);
            ASSERT_EQ(h.write(B_INSERT, rec20("AAAA", "dddd", "01")), 0);
            ASSERT_EQ(h.write(B_INSERT, rec20("BBBB", "dddd", "02")), 0);
            ASSERT_EQ(h.close(), 0);
        }
        {
            // The restriction holds to the end of this block. The handle is declared after it and
            // is therefore destroyed first.
            read_only_test::ReadOnly ro(dir, whole_dir);
            Handle h;
            ASSERT_EQ(h.open("RO.DAT"), 0);
            EXPECT_EQ(h.get(B_GET_FIRST, 0), 0);
            EXPECT_EQ(h.get(B_GET_NEXT, 0), 0);
            EXPECT_EQ(h.data(), rec20("BBBB", "dddd", "02"));
            // The position of BBBB is kept because the Gets that follow move away from it. Get
            // Direct then makes it the current record again for the Update and the Delete.
            uint32_t pos = h.position();
            EXPECT_EQ(h.get(B_GET_EQUAL, 1, "dddd"), 0);
            EXPECT_EQ(h.get(B_GET_LAST + B_KEY_ONLY, 0), 0);
            EXPECT_EQ(h.get_direct(pos, 0), 0);
            // This update would be valid on a writable file, as unique keys "BBBB" and "02" are
            // kept, so the status can come only from the missing write access.
            EXPECT_EQ(h.write(B_UPDATE, rec20("BBBB", "eeee", "02")), BS_ACCESS_DENIED);
            EXPECT_EQ(recman_call(B_DELETE, h.pb, h.rec.data(), &h.len, h.key, 0),
                      BS_ACCESS_DENIED);
            EXPECT_EQ(h.write(B_INSERT, rec20("CCCC", "dddd", "03")), BS_ACCESS_DENIED);
            ASSERT_EQ(tran(B_BEGIN_TRAN), 0) << "a save begins, and its first write is refused";
            EXPECT_EQ(h.write(B_INSERT, rec20("CCCC", "dddd", "03")), BS_ACCESS_DENIED);
            EXPECT_EQ(tran(B_ABORT_TRAN), 0);
            EXPECT_EQ(h.get(B_GET_GE, 0, "A"), 0) << "still read after the refusals";
            ASSERT_EQ(h.close(), 0);
            EXPECT_EQ(create_file("RO.DAT", three_keys()), BS_ACCESS_DENIED);
            // With only the files made read-only the directory may still take a new one, so this
            // is expected of the read-only directory alone.
            if (whole_dir) {
                EXPECT_EQ(create_file("NEW.DAT", three_keys()), BS_ACCESS_DENIED);
            }
        }
        Handle h;
        ASSERT_EQ(h.open("RO.DAT"), 0);
        int n = 0;
        // Two records rule out both the refused inserts and the refused delete; the full
        // comparison of BBBB after it rules out the update to "eeee".
        for (int s = h.get(B_GET_FIRST, 0); s == 0; s = h.get(B_GET_NEXT, 0)) ++n;
        EXPECT_EQ(n, 2) << "nothing changed";
        EXPECT_EQ(h.get(B_GET_EQUAL, 0, "BBBB"), 0);
        EXPECT_EQ(h.data(), rec20("BBBB", "dddd", "02"));
        ASSERT_EQ(h.close(), 0);
    }
}
