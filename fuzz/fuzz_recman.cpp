// libFuzzer target for the record manager reading a data file it did not
// write: `make fuzz` builds and runs it. Each input is a creation block and a
// set of stored rows (positions, key columns, sequence numbers, record bytes,
// counters, magic and version), written straight into a data file with
// SQLite; the record manager then opens the file and reads it along every key
// path, both ways, by key value, by position and key only, with buffers too
// short, and inserts one record (which reads the counters). Any status is
// fine; a crash, a sanitizer report or a length beyond the buffer is not.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/recman/engine.h"
#include "platform/recman/recman.h"

namespace {

constexpr const char* NAME = "FUZZ.DAT";

// The fuzzer's bytes, taken in order; zeros once they run out.
struct Input {
    const uint8_t* p;
    size_t left;
    uint8_t byte() {
        if (!left) return 0;
        --left;
        return *p++;
    }
    int word() { return byte() | byte() << 8; }
    int64_t wide() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= uint64_t(byte()) << (8 * i);
        return int64_t(v);
    }
    std::string bytes(size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += char(byte());
        return s;
    }
};

// A layout that always parses: 40-byte records, key 0 bytes 1-8 unique and
// modifiable, key 1 bytes 9-12 then 1-2 with duplicates.
std::string default_block() {
    uint8_t b[64] = {};
    auto put = [&b](int off, int v) {
        b[off] = uint8_t(v);
        b[off + 1] = uint8_t(v >> 8);
    };
    put(0, 40);
    put(2, 1024);
    put(4, 2);
    put(16, 1), put(18, 8), put(20, RK_MODIFIABLE);
    put(32, 9), put(34, 4), put(36, RK_DUPLICATES | RK_SEGMENTED);
    put(48, 1), put(50, 2), put(52, RK_DUPLICATES);
    return std::string(reinterpret_cast<char*>(b), sizeof b);
}

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_recman: %s\n", what);
    std::abort();
}

void bind_value(sqlite3_stmt* st, int col, Input& in, size_t want) {
    // Mostly a blob of the expected length; sometimes another length or type.
    switch (in.byte() & 7) {
        case 1:
            sqlite3_bind_int64(st, col, in.wide());
            return;
        case 2: {
            std::string t = in.bytes(in.byte() % 40);
            sqlite3_bind_text(st, col, t.data(), int(t.size()), SQLITE_TRANSIENT);
            return;
        }
        case 3:
            want = in.word() % 600;
            break;
        case 4:
            want = in.byte() % 8;
            break;
        default:
            break;
    }
    std::string b = in.bytes(want);
    sqlite3_bind_blob(st, col, b.data(), int(b.size()), SQLITE_TRANSIENT);
}

// Writes the rows and the meta row the input describes into the file.
void store(Input& in, const RmLayout& made, const std::string& block) {
    sqlite3* db = nullptr;
    if (sqlite3_open(NAME, &db) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_exec(db, "PRAGMA synchronous = OFF; BEGIN", nullptr, nullptr, nullptr);
    std::string cols = "pos", marks = "?1";
    int n = 1;
    for (int k = 0; k < made.nkeys; ++k) {
        cols += ", k" + std::to_string(k);
        marks += ", ?" + std::to_string(++n);
        if (made.key[k].dup) {
            cols += ", s" + std::to_string(k);
            marks += ", ?" + std::to_string(++n);
        }
    }
    std::string sql = "INSERT OR REPLACE INTO rec(" + cols + ", data) VALUES(" + marks + ", ?" +
                      std::to_string(n + 1) + ")";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    int records = in.byte() % 12;
    for (int r = 0; st && r < records; ++r) {
        uint8_t how = in.byte();
        int64_t pos = (how & 1) ? in.wide() : 1 + in.byte();
        sqlite3_bind_int64(st, 1, pos);
        int col = 2;
        for (int k = 0; k < made.nkeys; ++k) {
            bind_value(st, col++, in, size_t(made.key[k].len));
            if (made.key[k].dup) sqlite3_bind_int64(st, col++, (how & 2) ? in.wide() : in.byte());
        }
        bind_value(st, col, in, size_t(made.rec_len));
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);

    uint8_t meta = in.byte();
    st = nullptr;
    sqlite3_prepare_v2(db,
                       "UPDATE meta SET magic = ?1, version = ?2, block = ?3, next_pos = ?4, "
                       "next_seq = ?5 WHERE id = 1",
                       -1, &st, nullptr);
    if (st) {
        sqlite3_bind_text(st, 1, (meta & 1) ? "VANTOR-RECMAX" : RM_MAGIC, -1, SQLITE_STATIC);
        sqlite3_bind_int(st, 2, (meta & 2) ? 2 : RM_VERSION);
        sqlite3_bind_blob(st, 3, block.data(), int(block.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 4, (meta & 4) ? in.wide() : 1000);
        sqlite3_bind_int64(st, 5, (meta & 8) ? in.wide() : 1000);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

uint8_t pos_block[POS_BLOCK_SIZE];
uint8_t key_buf[KEY_BUF_SIZE];
uint8_t data[RM_MAX_RECORD + 16];

int call(int op, uint16_t room, int key) {
    uint16_t len = room;
    int status = recman_call(op, pos_block, data, &len, key_buf, key);
    check(len <= room, "returned more bytes than the buffer holds");
    return status;
}

// Reads the open file every way there is.
void read_all(Input& in) {
    for (int key = -1; key <= RM_MAX_KEYS; ++key) {
        uint16_t room = (in.byte() & 1) ? uint16_t(in.byte()) : uint16_t(RM_MAX_RECORD);
        int key_only = (in.byte() & 1) ? B_KEY_ONLY : 0;
        int steps = 0;
        for (int st = call(B_GET_FIRST + key_only, room, key);
             (st == 0 || st == BS_DATA_BUFFER_SHORT) && steps < 40; ++steps)
            st = call(B_GET_NEXT + key_only, room, key);
        steps = 0;
        for (int st = call(B_GET_LAST + key_only, room, key);
             (st == 0 || st == BS_DATA_BUFFER_SHORT) && steps < 40; ++steps)
            st = call(B_GET_PREVIOUS + key_only, room, key);
        for (int op = B_GET_EQUAL; op <= B_GET_LE; ++op) {
            if (op == B_GET_NEXT || op == B_GET_PREVIOUS) continue;
            std::string want = in.bytes(in.byte() % 16);
            std::memset(key_buf, 0, sizeof key_buf);
            std::memcpy(key_buf, want.data(), want.size());
            if (call(op + key_only, room, key) == 0) call(B_GET_NEXT, room, key);
        }
        if (call(B_GET_POSITION, 4, key) == 0) call(B_GET_DIRECT, room, key);
        int64_t direct = in.wide();
        std::memcpy(data, &direct, 4);
        call(B_GET_DIRECT, room, key);
        if (key > 2 && !(in.byte() & 1)) break;  // the keys past the first few are invalid anyway
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static char dir[] = "/tmp/vantor-fuzz-XXXXXX";
    const char* shm = "/dev/shm/vantor-fuzz-XXXXXX";  // no disk under every commit
    static char shm_dir[64];
    std::strcpy(shm_dir, shm);
    const char* made = mkdtemp(shm_dir);
    if (!made) made = mkdtemp(dir);
    if (!made || chdir(made) != 0) std::abort();
    // The directory goes when the run ends.
    static std::string path = made;
    std::atexit([] {
        std::string cmd = "rm -rf '" + path + "'";
        if (std::system(cmd.c_str()) != 0)
            std::fprintf(stderr, "fuzz_recman: %s left behind\n", path.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    Input in{bytes, size};
    uint8_t mode = in.byte();
    std::string block = in.bytes(in.word() % (RM_BLOCK_MAX + 48));

    // The block as the program would hand it to Create.
    RmLayout layout;
    int parsed =
        rm_parse_block(reinterpret_cast<const uint8_t*>(block.data()), int(block.size()), &layout);
    if (parsed == 0) {
        check(layout.min_len >= 1 && layout.min_len <= layout.max_len, "record lengths");
        check(layout.keys_len <= RM_MAX_KEYS * KEY_BUF_SIZE, "key lengths");
        for (int s = 0; s < layout.nseg; ++s)
            check(layout.seg[s].pos >= 1 &&
                      layout.seg[s].pos + layout.seg[s].len - 1 <= layout.rec_len,
                  "segment outside the record");
    }

    // The file is made with the block when it parses (or by choice with the
    // default one), and its stored block may then be replaced by the input's.
    std::string made_block = (parsed == 0 && !(mode & 1)) ? block : default_block();
    RmLayout made;
    if (rm_parse_block(reinterpret_cast<const uint8_t*>(made_block.data()), int(made_block.size()),
                       &made) != 0)
        std::abort();
    std::memset(pos_block, 0, sizeof pos_block);
    std::memset(key_buf, 0, sizeof key_buf);
    std::strcpy(reinterpret_cast<char*>(key_buf), NAME);
    std::memcpy(data, made_block.data(), made_block.size());
    uint16_t len = uint16_t(made_block.size());
    if (recman_call(B_CREATE, pos_block, data, &len, key_buf, 0) != 0) std::abort();
    store(in, made, (mode & 2) ? block : made_block);

    std::memset(key_buf, 0, sizeof key_buf);
    std::strcpy(reinterpret_cast<char*>(key_buf), NAME);
    len = 0;
    if (recman_call(B_OPEN, pos_block, data, &len, key_buf, 0) != 0) return 0;
    read_all(in);
    if (mode & 4) {  // an insert reads the counters and the keys of the stored rows
        std::string rec = in.bytes(size_t(made.rec_len));
        std::memcpy(data, rec.data(), rec.size());
        len = uint16_t(rec.size());
        recman_call(B_INSERT, pos_block, data, &len, key_buf, 0);
    }
    len = 0;
    recman_call(B_CLOSE, pos_block, data, &len, key_buf, 0);
    return 0;
}
