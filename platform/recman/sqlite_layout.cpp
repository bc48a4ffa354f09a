// The schema of a data file in SQLite, its meta row, and the mapping of
// SQLite's result codes to statuses.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "platform/recman/sqlite_engine.h"

// Derives table and index SQL from a layout, and later recovers a layout from the stored block.
// Both directions number the columns alike, k0, k1 and so on, with an s column beside each key
// that allows duplicates, so a change to the naming must be made in both. Failures from SQLite
// pass through one mapping, which also raises the shared flag that makes the write loop try again.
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
        // With key 0 allowing duplicates the index covers (k0, s0), so equal values stay ordered
        // by sequence number. Otherwise the unique index itself rejects a repeated value, which
        // rm_status reports as BS_DUPLICATE_KEY.
        if (layout.key[k].dup)
            sql += "CREATE INDEX " + s + ".rec_k" + n + " ON rec(k" + n + ", s" + n + ");\n";
        else
            sql += "CREATE UNIQUE INDEX " + s + ".rec_k" + n + " ON rec(k" + n + ");\n";
    }
    return sql;
}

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
    // The magic and block pointers belong to the statement, so it is finalized only after parsing.
    sqlite3_finalize(st);
    if (status != BS_SUCCESS) return status;

    // The record table must have the columns this layout implies.
    sql = "SELECT pos";
    for (int k = 0; k < layout->nkeys; k++) {
        sql += ", k" + std::to_string(k);
        if (layout->key[k].dup) sql += ", s" + std::to_string(k);
    }
    // Preparing alone resolves the table and column names; the statement is never stepped.
    sql += std::string(", data FROM ") + schema + ".rec LIMIT 0";
    rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    sqlite3_finalize(st);
    if (rc != SQLITE_OK) return (rc & 0xFF) == SQLITE_ERROR ? BS_NOT_RECMAN_FILE : rm_status(rc);
    return BS_SUCCESS;
}

std::string rm_sql_path(const char* name) {
    // The prefix keeps SQLite from giving a relative name such as ":memory:" its special meaning.
    if (name[0] == '/') return name;
    return std::string("./") + name;
}

// Tests the effective user and group, where plain access() would use the real ones.
bool rm_writable(const char* path) { return faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0; }

int rm_status(int rc) {
    // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT, 517, becomes 5,
    // SQLITE_BUSY.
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
            // Only set here; write_call clears it before each attempt.
            rm.transient = true;
            return BS_FILE_IN_USE;
        case SQLITE_SCHEMA:  // another process changed the file's schema again and again
            rm.transient = true;
            return BS_IO_ERROR;
        default:
            return BS_IO_ERROR;  // I/O errors, damaged files, memory
    }
}
