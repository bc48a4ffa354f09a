// The record manager's engines and what they share: the creation block and
// key values, a position block's state, and the one interface every engine
// offers to recman_call (dispatch.cpp), which keeps the table of position
// blocks and picks the engine once for the process.
//
//   engine                        chosen when                          private header
//   ----------------------------  -----------------------------------  -------------------
//   SQLite, the company database  the data directory holds VANTOR.DB,  sqlite_engine.h
//                                 or no data file at all (a new one)
//   SQLite, one file a data file  the data directory holds them        sqlite_engine.h
//   PostgreSQL                    VANTOR_DATABASE is set               pg_internal.h
//
// The two SQLite layouts are one engine on one connection: they differ only
// in where a data file's tables are and how a transaction takes its locks.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/recman/recman.h"

inline constexpr const char* RM_MAGIC = "VANTOR-RECMAN";
inline constexpr int RM_VERSION = 1;
inline constexpr int RM_BLOCK_MAX = 16 * (1 + RM_MAX_SEGMENTS);

// ---- File layout (layout.cpp) --------------------------------------------------------

struct RmSegment {
    int pos;  // 1-based byte position in the record
    int len;
    int flags;  // RK_...
};

struct RmKey {
    int first;  // index of its first segment
    int count;  // number of segments
    int len;    // bytes of the key value
    int off;    // offset of its value in a record's concatenated key values
    bool dup;
    bool modifiable;
};

struct RmLayout {
    int rec_len;    // fixed part
    int page_size;  // kept for recutil; the engines choose their own pages
    int nkeys;
    int file_flags;  // RF_...
    int nseg;
    RmSegment seg[RM_MAX_SEGMENTS];
    RmKey key[RM_MAX_KEYS];
    int keys_len;  // all key values of a record, concatenated
    int min_len;   // shortest record accepted
    int max_len;   // longest record accepted
    uint8_t block[RM_BLOCK_MAX];
    int block_len;
};

// Checks a creation block and fills layout; returns 0 or a BS_ status.
int rm_parse_block(const uint8_t* block, int len, RmLayout* layout);
// Writes key `key` of the record into out (layout.key[key].len bytes). The
// record holds at least layout.min_len bytes.
void rm_key_value(const RmLayout& layout, int key, const uint8_t* rec, uint8_t* out);
// Every key value, concatenated (layout.keys_len bytes).
void rm_all_keys(const RmLayout& layout, const uint8_t* rec, uint8_t* out);

// The table of catalogue entry id for data file `name` in a database that
// holds many (the company database, a PostgreSQL schema): f<id>_<the name
// folded to [a-z0-9_]>, so that it follows from the id, never from the name alone.
std::string rm_table_name(int64_t id, const std::string& name);

// A file name from the key buffer: up to its NUL, trailing blanks dropped.
inline std::string rm_name_of(const void* key_buf) {
    if (!key_buf) return "";
    const char* k = static_cast<const char*>(key_buf);
    size_t n = strnlen(k, KEY_BUF_SIZE);
    while (n > 0 && k[n - 1] == ' ') n--;
    return std::string(k, n);
}

// A record position as it stands in a data buffer: 4 bytes, little-endian.
inline uint32_t rm_get32(const void* p) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24;
}
inline void rm_put32(void* p, uint32_t v) {
    uint8_t* b = static_cast<uint8_t*>(p);
    for (int i = 0; i < 4; i++) b[i] = uint8_t(v >> (8 * i));
}

// The stored length of a record written from a buffer of `given` bytes.
inline int rm_record_length(const RmLayout& sp, const void* data, int given, int* n) {
    if (!data || given < sp.min_len) return BS_DATA_BUFFER_SHORT;
    *n = (sp.file_flags & RF_VARIABLE) ? given : sp.rec_len;
    return BS_SUCCESS;
}

// Bit k set when key k allows duplicates.
inline uint32_t rm_dup_mask(const RmLayout& sp) {
    uint32_t m = 0;
    for (int k = 0; k < sp.nkeys; k++)
        if (sp.key[k].dup) m |= 1u << k;
    return m;
}

// Navigation, as the engines' statements do it.
enum : int {
    NAV_FIRST,
    NAV_LAST,
    NAV_EQ,
    NAV_GT,
    NAV_GE,
    NAV_LT,
    NAV_NEXT,      // the keys after a value, left stepping for the next Get Next
    NAV_NEXT_DUP,  // the later duplicates of a value
    NAV_PREV,      // the keys before a value, backwards
    NAV_PREV_DUP,  // the earlier duplicates of a value, backwards
    NAV_DIRECT,    // by position
    NAV_STEP,      // the first record after a position, in position order
    NAV_COUNT
};

// The navigation that starts a positioning Get (First, Last, Greater, Greater
// or Equal, Less; Equal, and Less or Equal, which first looks for an equal key).
inline int rm_nav_of(int op) {
    switch (op) {
        case B_GET_FIRST:
            return NAV_FIRST;
        case B_GET_LAST:
            return NAV_LAST;
        case B_GET_GREATER:
            return NAV_GT;
        case B_GET_GE:
            return NAV_GE;
        case B_GET_LESS:
            return NAV_LT;
        default:
            return NAV_EQ;
    }
}

// ---- A position block's state ----------------------------------------------------------

// What every engine keeps for an open position block; an engine derives its
// own cursor from it for what only it needs.
struct RmCursor {
    virtual ~RmCursor() = default;
    const void* file = nullptr;        // the engine's open file: equal for blocks on one file
    const RmLayout* layout = nullptr;  // that file's layout
    int path = -1;                     // key path
    int64_t cur = 0;                   // current record, 0 for none
    bool placed = false;               // place holds a spot on the key path
    uint8_t place_key[KEY_BUF_SIZE] = {};
    int64_t place_seq = 0;
    // The record as this position block last read or wrote it, so that an
    // Update or Delete can tell that another process changed it meanwhile.
    std::vector<uint8_t> seen;
    bool seen_valid = false;
    int64_t seen_ver = 0;       // the row version seen, on an engine that keeps one
    bool seen_in_tran = false;  // taken inside Begin/End: void if it is aborted
};

// ---- The interface of an engine ---------------------------------------------------------

// Every operation has recman_call's contract for its operation code; the
// dispatcher has checked the operation, the position block and data_len (never
// null) before it calls.
class RmEngineOps {
   public:
    virtual ~RmEngineOps() = default;
    // A new position block on data file `name` (*out: a cursor of the engine's own kind).
    virtual int open(const std::string& name, RmCursor** out) = 0;
    // The block's file is closed for it; the cursor is deleted.
    virtual void close(RmCursor* c) = 0;
    virtual int create(const std::string& name, const RmLayout& layout) = 0;
    virtual int insert(RmCursor* c, const void* data, uint16_t* len, int key_num) = 0;
    virtual int update(RmCursor* c, const void* data, uint16_t* len, int key_num) = 0;
    virtual int remove(RmCursor* c) = 0;
    // Get Equal .. Get Last (op), in the key-only form when key_only.
    virtual int get(RmCursor* c, int op, bool key_only, void* data, uint16_t* len, void* key_buf,
                    int key_num) = 0;
    virtual int get_direct(RmCursor* c, void* data, uint16_t* len, void* key_buf, int key_num) = 0;
    // Step First (after 0) and Step Next: the record with the lowest position
    // above `after`, current on key path key_num; 9 when there is none.
    virtual int step(RmCursor* c, int64_t after, void* data, uint16_t* len, void* key_buf,
                     int key_num) = 0;
    // Anything but a Get Next or Get Previous is about to be done through c.
    virtual void moved(RmCursor*) {}
    virtual int begin_tran() = 0;
    virtual int end_tran() = 0;
    virtual int abort_tran() = 0;
    virtual void idle() = 0;
    // Whether a read snapshot may outlive a key wait (it holds no writer back).
    virtual bool snapshots_wait() { return true; }
    // A report begins (on) or its print job has ended (recman_hold_snapshot).
    virtual void report(bool) {}
    virtual bool in_transaction() = 0;
    // No position block is open and no transaction runs: the engine lets go
    // of its connection (another engine may be chosen next).
    virtual void stop() {}
};

// The engines (sqlite_ops.cpp, pg_ops.cpp): SQLite in the layout of the
// current directory (one company database, or a database file a data file),
// and PostgreSQL.
RmEngineOps* rm_sqlite_engine_here();
RmEngineOps* rm_postgresql_engine();

// ---- What the dispatcher offers the engines (dispatch.cpp) -------------------------------

// Whether the Begin being done must run alone (recman_tran_alone).
bool rm_tran_alone();

// c has now read or written the record rec (n bytes; null: nothing), at row version ver.
void rm_see(RmCursor* c, const uint8_t* rec, int n, int64_t ver, bool in_tran);
// c has seen nothing it could compare.
inline void rm_unsee(RmCursor* c) {
    c->seen_valid = false;
    c->seen_ver = 0;
}
// This process wrote record pos of c's file through c: its other position
// blocks on that record have seen the new bytes (rec, n, ver), or its
// deletion (rec null).
void rm_seen_by_others(const RmCursor* c, int64_t pos, const uint8_t* rec, int n, int64_t ver);
// Begin/End has ended: the records the position blocks saw inside it stay
// seen when it was kept, and count as unseen when it was rolled back.
void rm_tran_settled(bool kept);
// Called by an engine once the current call has begun to wait for another
// process (the wait hook runs once a call).
void rm_waiting();
// The reason the current call failed, as the engine's library gave it (lines
// and runs of blanks become one blank); lost: the connection to the server
// went with it (recman_last_error, recman_connection_lost).
void rm_set_error(const char* text, bool lost = false);
// Forgets the reason: for a caller of an engine's own functions (a copy),
// before it begins.
void rm_clear_error();
