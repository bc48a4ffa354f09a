// Create: replaces a file by an empty data file of a given layout.
//
// An existing database is emptied inside one of its own write transactions,
// so that another process that has it open sees it either as it was or
// empty, and a crash in between leaves it as it was. A file that is not a
// database at all (or too damaged to change) is removed and made afresh.
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/recman/sqlite_engine.h"

namespace {

int wait_busy(void*, int count) {
    usleep(count < 8 ? 100 << count : 20000);
    return 1;
}

std::string quoted(const char* name) {
    std::string q = "\"";
    for (const char* p = name; *p; p++) {
        if (*p == '"') q += '"';
        q += *p;
    }
    return q + "\"";
}

int exec(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

bool unusable(int rc) {
    rc &= 0xFF;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

// One attempt on the file as it stands; SQLite rc.
int replace(sqlite3* db, const RmLayout& layout) {
    int rc = exec(db, "PRAGMA journal_mode = DELETE");
    if (rc == SQLITE_OK) rc = exec(db, "PRAGMA synchronous = FULL");
    if (rc == SQLITE_OK) rc = exec(db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return rc;

    std::vector<std::pair<std::string, std::string>> objects;
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db,
                            "SELECT type, name FROM sqlite_schema WHERE type IN ('table', 'view') "
                            "AND name NOT LIKE 'sqlite_%'",
                            -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            objects.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                 reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    for (auto& [type, name] : objects) {
        if (rc != SQLITE_OK) break;
        rc = exec(
            db, "DROP " + std::string(type == "view" ? "VIEW " : "TABLE ") + quoted(name.c_str()));
    }
    if (rc == SQLITE_OK) rc = exec(db, rm_schema_sql(layout, "main"));
    if (rc == SQLITE_OK) {
        rc = sqlite3_prepare_v2(db,
                                "INSERT INTO meta(id, magic, version, block, next_pos, next_seq) "
                                "VALUES(1, ?1, ?2, ?3, 1, 1)",
                                -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(st, 1, RM_MAGIC, -1, SQLITE_STATIC);
            sqlite3_bind_int(st, 2, RM_VERSION);
            sqlite3_bind_blob(st, 3, layout.block, layout.block_len, SQLITE_STATIC);
            rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        sqlite3_finalize(st);
    }
    if (rc == SQLITE_OK) rc = exec(db, "COMMIT");
    if (rc != SQLITE_OK) {
        if (!sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
        return rc;
    }
    // Give the pages of the old records back to the file system.
    sqlite3_stmt* fl = nullptr;
    int free_pages = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA freelist_count", -1, &fl, nullptr) == SQLITE_OK &&
        sqlite3_step(fl) == SQLITE_ROW)
        free_pages = sqlite3_column_int(fl, 0);
    sqlite3_finalize(fl);
    if (free_pages > 0) exec(db, "VACUUM");
    return SQLITE_OK;
}

int open_db(const std::string& path, sqlite3** db) {
    int rc = sqlite3_open_v2(path.c_str(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(*db, 1);
        sqlite3_busy_handler(*db, wait_busy, nullptr);
    }
    return rc;
}

}  // namespace

int rm_create_file(const char* name, const RmLayout& layout) {
    std::string path = rm_sql_path(name);
    size_t slash = path.rfind('/');
    std::string dir = path.substr(0, slash + 1);
    // The journal goes beside the file: both must be writable.
    if (!rm_writable(dir.c_str()) ||
        (access(path.c_str(), F_OK) == 0 && !rm_writable(path.c_str())))
        return BS_ACCESS_DENIED;
    for (int attempt = 0; attempt < 2; attempt++) {
        sqlite3* db = nullptr;
        int rc = open_db(path, &db);
        if (rc == SQLITE_OK) rc = replace(db, layout);
        sqlite3_close(db);
        if (rc == SQLITE_OK) return BS_SUCCESS;
        if ((rc & 0xFF) == SQLITE_CANTOPEN) return BS_IO_ERROR;
        if (!unusable(rc) || attempt > 0) return rm_status(rc) ? rm_status(rc) : BS_IO_ERROR;
        // Not a database, or too damaged to empty: start from nothing.
        if (unlink(path.c_str()) != 0 && errno != ENOENT) return BS_IO_ERROR;
        unlink((path + "-journal").c_str());
    }
    return BS_IO_ERROR;
}
