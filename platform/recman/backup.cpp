// vanaux backup and restore: SQLite's online backup of the company database.
// The copy is read in one read transaction, which in WAL mode holds no
// writer back; it is written under a temporary name and renamed into place
// once whole, so a backup file or a restored VANTOR.DB is never half there.
#include "platform/recman/backup.h"

#include <sqlite3.h>
#include <unistd.h>

#include "platform/recman/sqlite_engine.h"

namespace {

const char* TMP_SUFFIX = ".vanaux-tmp";

std::string message(sqlite3* db, const std::string& what) {
    return what + ": " + (db ? sqlite3_errmsg(db) : "cannot open");
}

// Whether db holds a company: its catalogue, and SQLite's integrity check.
bool is_company(sqlite3* db, std::string* why) {
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, "SELECT count(*) FROM vantor_files", -1, &st, nullptr) ==
                  SQLITE_OK &&
              sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    if (!ok) return *why = "not a backup of a Vantor company", false;
    std::string verdict;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        verdict = t ? reinterpret_cast<const char*>(t) : "";
    }
    sqlite3_finalize(st);
    if (verdict != "ok") return *why = "damaged: " + verdict, false;
    return true;
}

// The whole of `from` into the new file `to` (renamed into place from a
// temporary name); `wal`: the copy is left in WAL mode. 0 or 1.
int copy_database(sqlite3* from, const std::string& to, bool wal, std::string* error) {
    std::string tmp = to + TMP_SUFFIX;
    unlink(tmp.c_str());
    sqlite3* dst = nullptr;
    int rc =
        sqlite3_open_v2(tmp.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(dst, 10000);
        sqlite3_exec(dst, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", from, "main");
        if (!b) {
            rc = sqlite3_errcode(dst);
        } else {
            // All pages in one step: one read transaction, one state.
            rc = sqlite3_backup_step(b, -1);
            int done = sqlite3_backup_finish(b);
            rc = rc == SQLITE_DONE ? done : rc;
        }
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(dst, wal ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE",
                          nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) *error = message(dst, to);
    sqlite3_close(dst);
    if (rc == SQLITE_OK && rename(tmp.c_str(), to.c_str()) != 0) {
        *error = to + ": cannot rename into place";
        rc = SQLITE_IOERR;
    }
    if (rc != SQLITE_OK) unlink(tmp.c_str()), unlink((tmp + "-journal").c_str());
    return rc == SQLITE_OK ? 0 : 1;
}

}  // namespace

int recman_backup(const std::string& file, std::string* error) {
    if (access(RM_COMPANY_FILE, F_OK) != 0) {
        *error = rm_data_in(".").empty()
                     ? "no company database here"
                     : "this directory keeps a file a data file: back it up by copying the "
                       "directory while no copy of Vantor saves, or convert it first (vanaux "
                       "copy --into DIR)";
        return 1;
    }
    if (access(file.c_str(), F_OK) == 0) return *error = file + " exists already", 1;
    sqlite3* src = nullptr;
    if (sqlite3_open_v2(RM_COMPANY_FILE, &src, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(src);
        src = nullptr;
        if (sqlite3_open_v2(RM_COMPANY_FILE, &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            *error = message(src, "VANTOR.DB");
            sqlite3_close(src);
            return 1;
        }
    }
    sqlite3_busy_timeout(src, 10000);
    int persist = 1;  // the log stays, as the program leaves it
    sqlite3_file_control(src, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    std::string why;
    int result = is_company(src, &why) ? copy_database(src, file, false, error)
                                       : (*error = "VANTOR.DB: " + why, 1);
    sqlite3_close(src);
    return result;
}

int recman_restore(const std::string& file, std::string* error) {
    std::string there = rm_data_in(".");
    if (!there.empty()) return *error = there + " is here already; nothing was restored", 1;
    sqlite3* src = nullptr;
    if (sqlite3_open_v2(file.c_str(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        *error = message(src, file);
        sqlite3_close(src);
        return 1;
    }
    std::string why;
    int result = is_company(src, &why) ? copy_database(src, "./VANTOR.DB", true, error)
                                       : (*error = file + ": " + why, 1);
    sqlite3_close(src);
    return result;
}
