// The creation block, key values, the schema of a data file and the mapping
// of SQLite's result codes to statuses.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "platform/recman/engine.h"

namespace {

// Low byte first on any host: the bytes 0x00 0x02 give 512. The result lies in 0..65535, so a
// position or length read this way is never negative.
int word(const uint8_t* p) { return p[0] | (p[1] << 8); }

// A segment with any bit outside this mask makes rm_parse_block refuse the whole block.
const int KNOWN_KEY_FLAGS = RK_DUPLICATES | RK_MODIFIABLE | RK_BINARY | RK_SEGMENTED;

}  // namespace

// Reads a 16-byte header followed by 16-byte segment entries. The layout is reset and then filled
// as the checks go, so after a failure it holds partial values; use it only on BS_SUCCESS.
int rm_parse_block(const uint8_t* block, int len, RmLayout* layout) {
    *layout = RmLayout{};
    if (!block || len < 16 || len % 16 != 0) return BS_RECORD_LENGTH_ERROR;
    layout->rec_len = word(block);
    layout->page_size = word(block + 2);
    layout->nkeys = word(block + 4);
    layout->file_flags = word(block + 10);
    if (layout->rec_len < 1) return BS_RECORD_LENGTH_ERROR;
    if (layout->page_size < 512 || layout->page_size > 4096 || layout->page_size % 512 != 0)
        return BS_PAGE_SIZE_ERROR;
    if (layout->nkeys < 1 || layout->nkeys > RM_MAX_KEYS) return BS_KEY_COUNT_ERROR;

    // Walk the segments key by key: a key goes on while its segment is flagged segmented.
    int nseg = 0;
    // The highest 1-based byte that any key segment reaches, over all keys.
    int key_end = 1;
    int off = 0;
    for (int k = 0; k < layout->nkeys; k++) {
        RmKey& key = layout->key[k];
        key.first = nseg;
        for (;;) {
            // Checked before the entry is read: the header, the nseg entries already taken and
            // this one must fit. With len 32 the first segment passes (32 > 32 is false) and a
            // second fails (48 > 32).
            if (nseg >= RM_MAX_SEGMENTS || 16 * (nseg + 2) > len) return BS_RECORD_LENGTH_ERROR;
            const uint8_t* s = block + 16 * (nseg + 1);
            RmSegment& seg = layout->seg[nseg++];
            seg.pos = word(s);
            seg.len = word(s + 2);
            seg.flags = word(s + 4);
            if (seg.flags & ~KNOWN_KEY_FLAGS) return BS_INVALID_OP;
            // Positions are 1-based, so pos 5 with len 4 ends at byte 8: a rec_len of 8 is
            // accepted, 7 is refused.
            if (seg.pos < 1 || seg.len < 1 || seg.pos + seg.len - 1 > layout->rec_len)
                return BS_KEY_POSITION_ERROR;
            key.count++;
            key.len += seg.len;
            // One flagged segment is enough to give the whole key the property.
            if (seg.flags & RK_DUPLICATES) key.dup = true;
            if (seg.flags & RK_MODIFIABLE) key.modifiable = true;
            if (seg.pos + seg.len - 1 > key_end) key_end = seg.pos + seg.len - 1;
            if (!(seg.flags & RK_SEGMENTED)) break;
        }
        if (key.len > KEY_BUF_SIZE) return BS_KEY_LENGTH_ERROR;
        // Key values are packed without gaps: keys of 4 and 10 bytes get offsets 0 and 4, and
        // keys_len becomes 14.
        key.off = off;
        off += key.len;
    }
    layout->nseg = nseg;
    layout->keys_len = off;
    // A variable-length record may be shorter than the fixed part as long as
    // it holds every key (a one-line memorandum is 81 bytes of a 162-byte
    // fixed part).
    if (layout->file_flags & RF_VARIABLE) {
        // rm_key_value copies segments without checking the record's length, so no shorter record
        // may be accepted.
        layout->min_len = key_end;
        layout->max_len = RM_MAX_RECORD;
    } else {
        layout->min_len = layout->rec_len;
        layout->max_len = layout->rec_len;
    }
    // Only the header and the segments used are kept: a 64-byte block whose keys take two segments
    // is stored as 48 bytes.
    layout->block_len = 16 * (nseg + 1);
    memcpy(layout->block, block, layout->block_len);
    return BS_SUCCESS;
}

// Joins the key's segments in block order as raw bytes, with no separator or padding. out must
// have room for the key's len bytes.
void rm_key_value(const RmLayout& layout, int key, const uint8_t* rec, uint8_t* out) {
    const RmKey& k = layout.key[key];
    for (int i = 0; i < k.count; i++) {
        const RmSegment& s = layout.seg[k.first + i];
        memcpy(out, rec + s.pos - 1, s.len);
        out += s.len;
    }
}

void rm_all_keys(const RmLayout& layout, const uint8_t* rec, uint8_t* out) {
    for (int k = 0; k < layout.nkeys; k++) rm_key_value(layout, k, rec, out + layout.key[k].off);
}

// A unique key 0 and a duplicate key 1 give the columns pos, k0, k1, s1, data. The schema name
// goes into the text unquoted, so it must be a plain SQL identifier.
std::string rm_schema_sql(const RmLayout& layout, const char* schema) {
    std::string s = schema;
    std::string sql = "CREATE TABLE " + s +
                      ".meta(id INTEGER PRIMARY KEY, magic TEXT NOT NULL, "
                      "version INTEGER NOT NULL, block BLOB NOT NULL, next_pos INTEGER NOT NULL, "
                      "next_seq INTEGER NOT NULL);\n";
    sql += "CREATE TABLE " + s + ".rec(pos INTEGER PRIMARY KEY";
    for (int k = 0; k < layout.nkeys; k++) {
        std::string n = std::to_string(k);
        sql += ", k" + n + " BLOB NOT NULL";
        if (layout.key[k].dup) sql += ", s" + n + " INTEGER NOT NULL";
    }
    sql += ", data BLOB NOT NULL);\n";
    for (int k = 0; k < layout.nkeys; k++) {
        std::string n = std::to_string(k);
        // With duplicates, the s column orders records of equal key value within the index.
        // Without them, the unique index itself refuses a repeated value, which rm_status turns
        // into BS_DUPLICATE_KEY.
        if (layout.key[k].dup)
            sql += "CREATE INDEX " + s + ".rec_k" + n + " ON rec(k" + n + ", s" + n + ");\n";
        else
            sql += "CREATE UNIQUE INDEX " + s + ".rec_k" + n + " ON rec(k" + n + ");\n";
    }
    return sql;
}

// Rebuilds the layout by parsing the stored creation block again, then tests the record table
// against it.
int rm_load_layout(sqlite3* db, const char* schema, RmLayout* layout) {
    std::string sql =
        std::string("SELECT magic, version, block FROM ") + schema + ".meta WHERE id = 1";
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        // No meta table: an empty or foreign database.
        return (rc & 0xFF) == SQLITE_ERROR ? BS_NOT_RECMAN_FILE : rm_status(rc);
    }
    // Stands unless every test below passes: a missing row, another magic or version, or a block
    // that does not parse all end here, and the parser's own status is dropped.
    int status = BS_NOT_RECMAN_FILE;
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const char* magic = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const void* block = sqlite3_column_blob(st, 2);
        int len = sqlite3_column_bytes(st, 2);
        if (magic && strcmp(magic, RM_MAGIC) == 0 && sqlite3_column_int(st, 1) == RM_VERSION &&
            block && len <= RM_BLOCK_MAX &&
            rm_parse_block(static_cast<const uint8_t*>(block), len, layout) == BS_SUCCESS)
            status = BS_SUCCESS;
    } else if (rc != SQLITE_DONE) {
        status = rm_status(rc);
    }
    // The blob belongs to the statement, so this must come after rm_parse_block has copied it into
    // the layout.
    sqlite3_finalize(st);
    if (status != BS_SUCCESS) return status;

    // The record table must have the columns this layout implies.
    sql = "SELECT pos";
    for (int k = 0; k < layout->nkeys; k++) {
        sql += ", k" + std::to_string(k);
        if (layout->key[k].dup) sql += ", s" + std::to_string(k);
    }
    sql += std::string(", data FROM ") + schema + ".rec LIMIT 0";
    // Preparing is the whole test, since SQLite resolves the column names then; the statement is
    // never stepped.
    rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    sqlite3_finalize(st);
    if (rc != SQLITE_OK) return (rc & 0xFF) == SQLITE_ERROR ? BS_NOT_RECMAN_FILE : rm_status(rc);
    return BS_SUCCESS;
}

// The "./" keeps SQLite from giving a relative name a special meaning, as it would ":memory:" or
// one starting with "file:".
std::string rm_sql_path(const char* name) {
    if (name[0] == '/') return name;
    return std::string("./") + name;
}

// AT_EACCESS tests the effective user and group, which are the ones an open uses; plain access()
// would test the real ones. A missing file also gives false.
bool rm_writable(const char* path) { return faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0; }

int rm_status(int rc) {
    // The low byte is the primary code, so extended codes fall in with their family:
    // SQLITE_BUSY_SNAPSHOT, 517, becomes 5, SQLITE_BUSY.
    switch (rc & 0xFF) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return BS_SUCCESS;
        case SQLITE_FULL:
            return BS_DISK_FULL;
        case SQLITE_READONLY:
            return BS_ACCESS_DENIED;
        case SQLITE_NOTADB:
            return BS_NOT_RECMAN_FILE;
        case SQLITE_CONSTRAINT:
            return BS_DUPLICATE_KEY;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            // Set beside the status for conditions that may pass; a later success code does not
            // clear it here.
            rm.transient = true;
            return BS_FILE_IN_USE;
        case SQLITE_SCHEMA:  // another process changed the file's schema again and again
            // The status is the same as for a damaged file, so only this flag tells the two apart.
            rm.transient = true;
            return BS_IO_ERROR;
        default:
            return BS_IO_ERROR;  // I/O errors, damaged files, memory
    }
}
