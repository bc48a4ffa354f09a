// The company database: every data file of a company as tables of one
// SQLite database, VANTOR.DB, in write-ahead-log mode.
//
//   record manager                VANTOR.DB
//   ----------------------------  ----------------------------------------------------------
//   the data files                catalogue table vantor_files: id (never reused), name (the
//                                 program's file name), magic, version, the creation block,
//                                 next_pos, next_seq
//   data file NAME                table f<id>_<name folded to [a-z0-9_]>, with the columns
//                                 and indexes of a data file of the other layout (rec)
//   transaction                   one WAL commit over every file it wrote, under the
//                                 writer lock (flock on VANTOR.DB) from its Begin; the
//                                 log synced once the lock is given back, before the
//                                 caller is told the commit is done
//   reads between key waits       one read transaction: one snapshot, however long
//   records a Begin/End has read  kept in memory until it ends (sqlite_rows.cpp): read
//   or written                    again, and checked by an Update or Delete, without SQL
//
// A reader blocks no writer here, but the log can only start again from its
// beginning once no reader uses it: the last reader to let go of a long log
// checkpoints it and cuts it back.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/recman/sqlite_engine.h"

namespace {

// A log longer than this is checkpointed and cut back when a reader lets go
// (a writer checkpoints it at about 4 MB when no reader holds it back).
const off_t WAL_CUT_BYTES = 4 << 20;
// The log's length in pages at which a writer checkpoints it, once it has
// let go of the writer lock (SQLite's own default, 1000, but done outside
// the lock so that the next writer need not wait for it).
const int CHECKPOINT_FRAMES = 1000;
const int CACHE_KIB = 65536;

const char* WAL_FILE = "./VANTOR.DB-wal";

std::string quoted(const std::string& name) {
    std::string q = "\"";
    for (char ch : name) {
        if (ch == '"') q += '"';
        q += ch;
    }
    return q + "\"";
}

std::string catalogue() { return std::string("main.") + RM_CATALOGUE; }

int step_done(sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
}

// A catalogue entry: id and creation block of data file name; 0, 12, 30 or 2.
int find_entry(const char* name, int64_t* id, RmLayout* layout) {
    sqlite3_stmt* st = nullptr;
    std::string sql = "SELECT id, magic, version, block FROM " + catalogue() + " WHERE name = ?1";
    int rc = sqlite3_prepare_v2(rm.db, sql.c_str(), -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        // A database without a catalogue holds no data file yet.
        if ((rc & 0xFF) == SQLITE_ERROR) return BS_FILE_NOT_FOUND;
        return rm_status(rc) ? rm_status(rc) : BS_IO_ERROR;
    }
    sqlite3_bind_text(st, 1, name, -1, SQLITE_TRANSIENT);
    rc = sqlite3_step(st);
    int status = BS_FILE_NOT_FOUND;
    if (rc == SQLITE_ROW) {
        *id = sqlite3_column_int64(st, 0);
        const char* magic = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const void* block = sqlite3_column_blob(st, 3);
        int len = sqlite3_column_bytes(st, 3);
        status = magic && strcmp(magic, RM_MAGIC) == 0 && sqlite3_column_int(st, 2) == RM_VERSION &&
                         block && len <= RM_BLOCK_MAX &&
                         rm_parse_block(static_cast<const uint8_t*>(block), len, layout) == 0
                     ? BS_SUCCESS
                     : BS_NOT_RECMAN_FILE;
    } else if (rc != SQLITE_DONE) {
        status = rm_status(rc) ? rm_status(rc) : BS_IO_ERROR;
    }
    sqlite3_finalize(st);
    return status;
}

// Whether the table has the columns the layout implies.
bool table_fits(const std::string& table, const RmLayout& layout) {
    std::string sql = "SELECT pos";
    for (int k = 0; k < layout.nkeys; k++) {
        sql += ", k" + std::to_string(k);
        if (layout.key[k].dup) sql += ", s" + std::to_string(k);
    }
    sql += ", data FROM main." + quoted(table) + " LIMIT 0";
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(rm.db, sql.c_str(), -1, &st, nullptr);
    sqlite3_finalize(st);
    return rc == SQLITE_OK;
}

int exec(const std::string& sql) { return rm_exec(sql.c_str()); }

// After each commit: the log's length, for the checkpoint that follows it.
int wal_committed(void*, sqlite3*, const char*, int frames) {
    rm.wal_frames = frames;
    return SQLITE_OK;
}

// Create's work inside a write transaction; SQLite rc.
int create_in(const char* name, const RmLayout& layout) {
    int rc = exec(RM_CATALOGUE_SQL);
    if (rc != SQLITE_OK) return rc;
    int64_t id = 0;
    RmLayout old{};
    int found = find_entry(name, &id, &old);
    if (found == BS_SUCCESS || found == BS_NOT_RECMAN_FILE) {
        std::string table = rm_table_name(id, name);
        bool same = found == BS_SUCCESS && old.block_len == layout.block_len &&
                    memcmp(old.block, layout.block, layout.block_len) == 0;
        // The same layout keeps its table, emptied: the statements other
        // processes have made on it stay good.
        if (same && table_fits(table, layout)) {
            rc = exec("DELETE FROM main." + quoted(table));
            if (rc == SQLITE_OK)
                rc = exec("UPDATE " + catalogue() +
                          " SET next_pos = 1, next_seq = 1 WHERE id = " + std::to_string(id));
            return rc;
        }
        rc = exec("DROP TABLE IF EXISTS main." + quoted(table));
        if (rc == SQLITE_OK)
            rc = exec("DELETE FROM " + catalogue() + " WHERE id = " + std::to_string(id));
        if (rc != SQLITE_OK) return rc;
    } else if (found != BS_FILE_NOT_FOUND) {
        return SQLITE_IOERR;
    }
    sqlite3_stmt* st = nullptr;
    std::string sql =
        "INSERT INTO " + catalogue() +
        "(name, magic, version, block, next_pos, next_seq) VALUES(?1, ?2, ?3, ?4, 1, 1)";
    rc = sqlite3_prepare_v2(rm.db, sql.c_str(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, RM_MAGIC, -1, SQLITE_STATIC);
        sqlite3_bind_int(st, 3, RM_VERSION);
        sqlite3_bind_blob(st, 4, layout.block, layout.block_len, SQLITE_STATIC);
        rc = step_done(st);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_OK) return rc;
    id = sqlite3_last_insert_rowid(rm.db);
    return exec(rm_company_table_sql(rm_table_name(id, name), layout));
}

// The first bytes of every SQLite database file.
bool is_database_file(const char* path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char head[16] = {};
    bool yes = read(fd, head, sizeof head) == ssize_t(sizeof head) &&
               memcmp(head, "SQLite format 3", 16) == 0;
    close(fd);
    return yes;
}

}  // namespace

// The statements that make the table of catalogue entry id.
std::string rm_company_table_sql(const std::string& table, const RmLayout& layout) {
    std::string sql = "CREATE TABLE main." + quoted(table) + "(pos INTEGER PRIMARY KEY";
    for (int k = 0; k < layout.nkeys; k++) {
        std::string n = std::to_string(k);
        sql += ", k" + n + " BLOB NOT NULL";
        if (layout.key[k].dup) sql += ", s" + n + " INTEGER NOT NULL";
    }
    sql += ", data BLOB NOT NULL);\n";
    for (int k = 0; k < layout.nkeys; k++) {
        std::string n = std::to_string(k);
        std::string index = "main." + quoted(table + "_k" + n) + " ON " + quoted(table);
        if (layout.key[k].dup)
            sql += "CREATE INDEX " + index + "(k" + n + ", s" + n + ");\n";
        else
            sql += "CREATE UNIQUE INDEX " + index + "(k" + n + ");\n";
    }
    return sql;
}

const char* const RM_CATALOGUE_SQL =
    "CREATE TABLE IF NOT EXISTS main.vantor_files(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT "
    "NOT NULL UNIQUE, magic TEXT NOT NULL, version INTEGER NOT NULL, block BLOB NOT NULL, next_pos "
    "INTEGER NOT NULL, next_seq INTEGER NOT NULL)";

int rm_company_start(bool create) {
    bool there = access(RM_COMPANY_FILE, F_OK) == 0;
    if (!there && !create) return BS_FILE_NOT_FOUND;
    bool writable = rm_writable(".") && (!there || rm_writable(RM_COMPANY_FILE));
    rm.dir_read_only = !writable;
    sqlite3* db = nullptr;
    int rc;
    if (writable)
        rc = sqlite3_open_v2(RM_COMPANY_FILE, &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    else if (there && access(WAL_FILE, F_OK) == 0)
        rc = sqlite3_open_v2(RM_COMPANY_FILE, &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    else if (there)
        // A reader in WAL mode needs the log beside the database; without it
        // no connection is at work, and none can start where we cannot
        // write: the file is read as it stands.
        rc = sqlite3_open_v2("file:VANTOR.DB?immutable=1", &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    else  // nothing there and nothing can be made: an empty company that takes no writes
        rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        return BS_INACTIVE;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_handler(db, rm_busy_wait, nullptr);
    rm.db = db;
    rm.tran = TR_NONE;
    rm.dir_locked = false;
    rm.lock_fd = -1;
    struct stat here;
    if (stat(".", &here) == 0) rm.company_dev = here.st_dev, rm.company_ino = here.st_ino;
    if (writable) {
        // The log survives the last connection (no file made and removed at
        // every start) and is cut back to WAL_CUT_BYTES whenever it starts
        // again from its beginning. A commit is made durable by
        // rm_company_committed once the writer lock is given back, so
        // SQLite itself does not sync the log inside the commit; the
        // checkpoints follow the commits there too.
        std::string mode;
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode = WAL", -1, &st, nullptr);
        if (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        int persist = 1;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
        std::string pragmas = "PRAGMA synchronous = NORMAL; PRAGMA journal_size_limit = " +
                              std::to_string(WAL_CUT_BYTES) + "; PRAGMA cache_size = -" +
                              std::to_string(CACHE_KIB) +
                              "; PRAGMA mmap_size = " + std::to_string(RM_MMAP_BYTES);
        rc = rm_exec(pragmas.c_str());
        if (mode != "wal" || rc != SQLITE_OK) {
            int status =
                mode.empty() || (rc & 0xFF) == SQLITE_NOTADB ? BS_NOT_RECMAN_FILE : BS_IO_ERROR;
            sqlite3_close(db);
            rm.db = nullptr;
            return status;
        }
        sqlite3_wal_hook(db, wal_committed, nullptr);
        rm.wal_frames = 0;
        // Only closed after the connection: closing another descriptor of
        // the database while SQLite has it open would drop SQLite's locks.
        rm.lock_fd = open(RM_COMPANY_FILE, O_RDWR | O_CLOEXEC);
    } else {
        rm_exec(("PRAGMA cache_size = -65536; PRAGMA mmap_size = " + std::to_string(RM_MMAP_BYTES))
                    .c_str());
    }
    return BS_SUCCESS;
}

bool rm_company_elsewhere() {
    if (!rm.db || !rm.company) return false;
    struct stat here;
    return stat(".", &here) != 0 || here.st_dev != rm.company_dev || here.st_ino != rm.company_ino;
}

int rm_company_attach(const char* name, RmFile** out) {
    // Still at work on another directory's company: never a file of that one
    // under this directory's name.
    if (rm_company_elsewhere()) return BS_FILE_IN_USE;
    for (RmFile* f : rm.files) {
        if (f && f->name == name) {
            f->refs++;
            f->closing = false;
            *out = f;
            return BS_SUCCESS;
        }
    }
    int slot = rm_free_slot();
    if (slot < 0) return BS_FILE_TABLE_FULL;
    int status = rm_engine_start(false);
    if (status) return status;

    auto* f = new RmFile;
    f->alias = slot + 1;
    f->name = name;
    // The entry and its table are read in one snapshot, so that another
    // process's Create cannot come in between.
    bool own_read = sqlite3_get_autocommit(rm.db) && rm_exec("BEGIN") == SQLITE_OK;
    int64_t id = 0;
    status = find_entry(name, &id, &f->layout);
    if (status == BS_ACCESS_DENIED && rm_company_reopen_read_only()) {
        own_read = sqlite3_get_autocommit(rm.db) && rm_exec("BEGIN") == SQLITE_OK;
        status = find_entry(name, &id, &f->layout);
    }
    std::string table = rm_table_name(id, name);
    if (status == BS_SUCCESS && !table_fits(table, f->layout)) status = BS_NOT_RECMAN_FILE;
    if (own_read && rm_exec("COMMIT") != SQLITE_OK && !sqlite3_get_autocommit(rm.db))
        rm_exec("ROLLBACK");
    if (status != BS_SUCCESS) {
        delete f;
        rm_engine_stop_if_unused();
        return status;
    }
    f->ino = ino_t(id);
    f->meta_id = id;
    f->rec_table = "main." + quoted(table);
    f->meta_table = catalogue();
    f->read_only = rm.dir_read_only || sqlite3_db_readonly(rm.db, "main") == 1;
    f->refs = 1;
    rm.files[slot] = f;
    *out = f;
    return BS_SUCCESS;
}

int rm_company_create(const char* name, const RmLayout& layout) {
    if (rm_company_elsewhere()) return BS_FILE_IN_USE;
    for (RmFile* f : rm.files)
        if (f && f->name == name) return BS_FILE_IN_USE;
    int status = rm_engine_start(true);
    if (status) return status;
    if (rm.dir_read_only) {
        rm_engine_stop_if_unused();
        return BS_ACCESS_DENIED;
    }
    if (rm.tran == TR_EXPLICIT) {
        // Inside Begin/End the Create commits with the rest, or not at all.
        if (rm.tran_failed) return BS_TRANSACTION_ERROR;
        int rc = exec("SAVEPOINT rm_create");
        if (rc == SQLITE_OK) {
            rc = create_in(name, layout);
            if (rc != SQLITE_OK) exec("ROLLBACK TO rm_create");
            exec("RELEASE rm_create");
        }
        return rm_status(rc) ? rm_status(rc) : (rc == SQLITE_OK ? BS_SUCCESS : BS_IO_ERROR);
    }
    rm_read_end();
    status = rm_dir_lock();
    if (status) return status;
    int rc = exec("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) rc = create_in(name, layout);
    if (rc == SQLITE_OK) rc = exec("COMMIT");
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(rm.db)) exec("ROLLBACK");
    if (rc == SQLITE_OK) rm_company_checkpoint();
    rm_dir_unlock();
    if (rc == SQLITE_OK) rc = rm_company_committed();
    rm_engine_stop_if_unused();
    if (rc == SQLITE_OK) return BS_SUCCESS;
    return rm_status(rc) ? rm_status(rc) : BS_IO_ERROR;
}

bool rm_company_reopen_read_only() {
    if (rm.dir_read_only || rm.tran == TR_WRITE || rm.tran == TR_EXPLICIT) return false;
    rm_drop_all_live();
    if (!sqlite3_get_autocommit(rm.db)) rm_exec("ROLLBACK");
    rm.tran = TR_NONE;
    for (RmFile* f : rm.files)
        if (f) rm_finalize_file(f);
    sqlite3_close(rm.db);
    rm.db = nullptr;
    if (rm.lock_fd >= 0) close(rm.lock_fd);
    rm.lock_fd = -1;
    if (rm_company_start(false) != BS_SUCCESS || !rm.dir_read_only) return rm.db != nullptr;
    for (RmFile* f : rm.files)
        if (f) f->read_only = true;
    return true;
}

void rm_company_checkpoint() {
    // PASSIVE never waits: a reader or another checkpoint in the way keeps
    // what it uses, and the next commit tries again.
    if (rm.dir_locked && rm.wal_frames >= CHECKPOINT_FRAMES)
        sqlite3_wal_checkpoint_v2(rm.db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

int rm_company_committed() {
    // The log holds the commit (other processes see it already); it is on
    // disk before the caller is told so. A sync of the log takes in every
    // commit written before it, so one writer's sync may carry another's.
    sqlite3_file* log = nullptr;
    int rc = sqlite3_file_control(rm.db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log);
    if (rc == SQLITE_OK && log && log->pMethods) rc = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
    return rc;
}

void rm_company_reader_gone() {
    struct stat sb;
    if (rm.dir_read_only || rm.dir_locked || rm.lock_fd < 0 || stat(WAL_FILE, &sb) != 0 ||
        sb.st_size <= WAL_CUT_BYTES)
        return;
    // Without waiting: a writer at work (the writer lock), a reader or
    // another checkpoint keeps what it uses, and the one after it tries again.
    if (flock(rm.lock_fd, LOCK_EX | LOCK_NB) != 0) return;
    sqlite3_busy_handler(rm.db, nullptr, nullptr);
    sqlite3_wal_checkpoint_v2(rm.db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_handler(rm.db, rm_busy_wait, nullptr);
    flock(rm.lock_fd, LOCK_UN);
}

std::string rm_data_in(const std::string& dir) {
    std::string company = dir + "/VANTOR.DB";
    if (access(company.c_str(), F_OK) == 0) return "VANTOR.DB";
    DIR* d = opendir(dir.c_str());
    if (!d) return "";
    std::vector<std::string> found;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::string path = dir + "/" + e->d_name;
        struct stat sb;
        if (stat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode) && is_database_file(path.c_str()))
            found.push_back(e->d_name);
    }
    closedir(d);
    std::sort(found.begin(), found.end());
    return found.empty() ? "" : found[0];
}

bool rm_company_layout_here() {
    if (access(RM_COMPANY_FILE, F_OK) == 0) return true;
    if (access(RM_MAIN_FILE, F_OK) == 0) return false;
    return rm_data_in(".").empty();
}
