// The process's connection, its attached files and statements, locking and
// transactions.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/recman/sqlite_engine.h"

RmEngine rm;

namespace {

// A read transaction older than this is ended at the next read, so that a
// long run of reads (a report) never keeps other processes' writes waiting.
const int64_t READ_TXN_MAX_US = 25000;
// Page cache of each attached file, in KiB: at most this much, taken only as
// pages are read. A catalogue of 100,000 items is about 100 MB; with most of
// it in memory a scan by description needs few reads from the file system.
const int CACHE_KIB = 65536;
// Waits with a backoff that grows to at most 20 ms, and keeps waiting: a
// lock held by another process is always given up at the end of its call.
// Inside a read transaction that already holds locks it gives up at once,
// since the holder may be waiting for those locks; the read then drops its
// transaction and runs again (rm_read_retry).
}  // namespace

int rm_busy_wait(void*, int count) {
    if (!rm.company && rm.tran == TR_READ && !rm.read_fresh) return 0;
    rm_wait_a_little(count);
    return 1;
}

namespace {

std::string alias_of(const RmFile* f) {
    std::string a = "f";
    a += std::to_string(f->alias);
    return a;
}

sqlite3_stmt* prepare(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(rm.db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(st);
        return nullptr;
    }
    return st;
}

}  // namespace

void rm_finalize_file(RmFile* f) {
    f->live = nullptr;
    for (auto& st : f->st) sqlite3_finalize(st), st = nullptr;
    for (auto& key : f->nav)
        for (auto& op : key)
            for (auto& st : op) sqlite3_finalize(st), st = nullptr;
    for (auto& [mask, st] : f->update) sqlite3_finalize(st);
    f->update.clear();
}

namespace {

void detach(RmFile* f) {
    rm_finalize_file(f);
    rm.rows_kept -= int(f->rows.by_pos.size());
    if (!rm.company) {
        std::string sql = "DETACH " + alias_of(f);
        rm_exec(sql.c_str());
    }
    rm.files[f->alias - 1] = nullptr;
    delete f;
}

int step_once(sqlite3_stmt* st) {
    sqlite3_reset(st);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc;
}

int pragma(RmFile* f, const char* what, std::string* value) {
    std::string sql = "PRAGMA " + alias_of(f) + "." + what;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(rm.db, sql.c_str(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            if (value) *value = t ? reinterpret_cast<const char*>(t) : "";
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return rc;
}

// The write lock of a file (SQLite's RESERVED), taken by a write that changes
// nothing. Taken as the transaction's first use of the file, it waits through
// the busy handler instead of meeting a lock upgrade that SQLite refuses.
int lock_file(RmFile* f) {
    if (f->locked) return SQLITE_OK;
    if (rm.company) {
        // The transaction took the database's write lock as it began.
        f->locked = true;
        return SQLITE_OK;
    }
    sqlite3_stmt* st = rm_file_stmt(f, ST_LOCK);
    if (!st) return rm_prepare_rc();
    int rc = step_once(st);
    if (rc != SQLITE_DONE) return rc;
    f->locked = true;
    return SQLITE_OK;
}

void unlock_all() {
    for (RmFile* f : rm.files)
        if (f) f->locked = false, f->counters_loaded = false, f->counters_dirty = false;
}

int write_counters() {
    for (RmFile* f : rm.files) {
        if (!f || !f->counters_dirty) continue;
        sqlite3_stmt* st = rm_file_stmt(f, ST_COUNTERS_SET);
        if (!st) return rm_prepare_rc();
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, f->next_pos);
        sqlite3_bind_int64(st, 2, f->next_seq);
        int rc = step_once(st);
        if (rc != SQLITE_DONE) return rc;
        f->counters_dirty = false;
    }
    return SQLITE_OK;
}

void detach_closing() {
    for (RmFile* f : rm.files)
        if (f && f->closing) detach(f);
}

// Ends the write transaction: commits when ok, else rolls back. SQLite rc.
int finish(bool ok) {
    rm_drop_all_live();
    rm_rows_forget();
    int rc = SQLITE_OK;
    if (ok) {
        rc = write_counters();
        if (rc == SQLITE_OK) rc = rm_exec("COMMIT");
    }
    if (!ok || rc != SQLITE_OK) {
        if (!sqlite3_get_autocommit(rm.db)) rm_exec("ROLLBACK");
    }
    bool committed = ok && rc == SQLITE_OK;
    if (committed && rm.company) rm_company_checkpoint();
    unlock_all();
    rm.tran = TR_NONE;
    rm.tran_failed = false;
    rm_dir_unlock();
    // The next writer goes on meanwhile.
    if (committed && rm.company) rc = rm_company_committed();
    detach_closing();
    return rc;
}

// The files take their write locks as they are first written; the company
// database is one file, locked for writing as the transaction begins, so
// that it reads the newest state from its first statement.
const char* write_begin_sql() { return rm.company ? "BEGIN IMMEDIATE" : "BEGIN"; }

void close_engine() {
    sqlite3_close(rm.db);
    rm.db = nullptr;
    // Only now: closing another descriptor of .recman while SQLite has it
    // open would drop SQLite's own locks on it.
    if (rm.lock_fd >= 0) close(rm.lock_fd);
    rm.lock_fd = -1;
    rm.dir_locked = false;
}

// At exit: a transaction never ended is rolled back, and the files closed.
struct Shutdown {
    ~Shutdown() {
        if (!rm.db) return;
        rm_drop_all_live();
        if (!sqlite3_get_autocommit(rm.db)) rm_exec("ROLLBACK");
        for (RmFile*& f : rm.files) {
            if (!f) continue;
            rm_finalize_file(f);
            delete f;
            f = nullptr;
        }
        close_engine();
    }
} shutdown;

}  // namespace

int64_t rm_now_us() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

int rm_exec(const char* sql) { return sqlite3_exec(rm.db, sql, nullptr, nullptr, nullptr); }

int rm_prepare_rc() {
    int rc = sqlite3_errcode(rm.db);
    return rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_ERROR : rc;
}

int rm_free_slot() {
    for (int i = 0; i < RM_MAX_OPEN_FILES; i++)
        if (!rm.files[i]) return i;
    return -1;
}

int rm_engine_start(bool create) {
    if (rm.db) return BS_SUCCESS;
    if (rm.company) return rm_company_start(create);
    sqlite3* db = nullptr;
    // One thread uses the connection: no mutex around every call.
    int rc =
        sqlite3_open_v2(RM_MAIN_FILE, &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    rm.dir_read_only = false;
    if (rc != SQLITE_OK) {
        // A directory that cannot be written is still read: the files are
        // attached to an empty database in memory, and every write is 46.
        // A directory that is gone leaves nothing to work on.
        sqlite3_close(db);
        db = nullptr;
        struct stat sb;
        bool gone = stat(".", &sb) != 0 || sb.st_nlink == 0;
        if (!gone)
            rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (gone || rc != SQLITE_OK) {
            sqlite3_close(db);
            return BS_INACTIVE;
        }
        rm.dir_read_only = true;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_handler(db, rm_busy_wait, nullptr);
    rm.db = db;
    rm.tran = TR_NONE;
    rm.dir_locked = false;
    rm.lock_fd = rm.dir_read_only ? -1 : open(RM_MAIN_FILE, O_RDWR | O_CLOEXEC);
    if (!rm.dir_read_only) rm_clean_super_journals();
    return BS_SUCCESS;
}

void rm_engine_stop_if_unused() {
    if (!rm.db || rm.tran != TR_NONE) return;
    for (RmFile* f : rm.files)
        if (f) return;
    close_engine();
}

void rm_wait_a_little(int n) {
    if (n == 2) rm_waiting();
    usleep(n < 8 ? 100 << n : 20000);
}

int rm_dir_lock() {
    if (rm.dir_locked || rm.lock_fd < 0) return BS_SUCCESS;
    // Held by another writer: the busy indicator, then a wait in the
    // kernel's queue, which wakes us the moment the lock is free (a poll
    // would sleep past that, and let other writers overtake us).
    for (int n = 0;; n++) {
        int how = n == 0 ? LOCK_EX | LOCK_NB : LOCK_EX;
        if (flock(rm.lock_fd, how) == 0) {
            rm.dir_locked = true;
            return BS_SUCCESS;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) return BS_IO_ERROR;
        if (n == 0) rm_waiting();
    }
}

void rm_dir_unlock() {
    if (!rm.dir_locked) return;
    flock(rm.lock_fd, LOCK_UN);
    rm.dir_locked = false;
}

sqlite3_stmt* rm_file_stmt(RmFile* f, int which) {
    if (f->st[which]) return f->st[which];
    const RmLayout& sp = f->layout;
    std::string id = std::to_string(f->meta_id);
    std::string sql;
    switch (which) {
        case ST_LOCK:
            sql = "UPDATE " + f->meta_table + " SET next_pos = next_pos WHERE id = 0";
            break;
        case ST_COUNTERS_GET:
            sql = "SELECT next_pos, next_seq FROM " + f->meta_table + " WHERE id = " + id;
            break;
        case ST_COUNTERS_SET:
            sql = "UPDATE " + f->meta_table + " SET next_pos = ?1, next_seq = ?2 WHERE id = " + id;
            break;
        case ST_INSERT: {
            std::string cols = "pos", vals = "?1";
            int n = 1;
            for (int k = 0; k < sp.nkeys; k++) {
                cols += ", k" + std::to_string(k);
                vals += ", ?" + std::to_string(++n);
                if (sp.key[k].dup) {
                    cols += ", s" + std::to_string(k);
                    vals += ", ?" + std::to_string(++n);
                }
            }
            sql = "INSERT INTO " + f->rec_table + "(" + cols + ", data) VALUES(" + vals + ", ?" +
                  std::to_string(n + 1) + ")";
            break;
        }
        case ST_DELETE:
            sql = "DELETE FROM " + f->rec_table + " WHERE pos = ?1";
            break;
        case ST_ROW_KEYS:
            sql = "SELECT ";
            for (int k = 0; k < sp.nkeys; k++) {
                std::string n = std::to_string(k);
                sql += (k ? ", k" : "k") + n + (sp.key[k].dup ? ", s" + n : std::string(", 0"));
            }
            sql += ", data FROM " + f->rec_table + " WHERE pos = ?1";
            break;
    }
    f->st[which] = prepare(sql);
    return f->st[which];
}

sqlite3_stmt* rm_nav_stmt(RmFile* f, int key, int nav, bool key_only) {
    sqlite3_stmt*& slot = f->nav[key][nav][key_only];
    if (slot) return slot;
    std::string n = std::to_string(key);
    std::string k = "k" + n;
    bool dup = f->layout.key[key].dup;
    std::string s = dup ? "s" + n : "0";
    std::string sql = "SELECT pos, " + s + (key_only ? ", " + k : std::string(", data")) +
                      " FROM " + f->rec_table;
    std::string asc = dup ? " ORDER BY " + k + ", " + s : " ORDER BY " + k;
    std::string desc =
        dup ? " ORDER BY " + k + " DESC, " + s + " DESC" : " ORDER BY " + k + " DESC";
    switch (nav) {
        case NAV_FIRST:
            sql += asc + " LIMIT 1";
            break;
        case NAV_LAST:
            sql += desc + " LIMIT 1";
            break;
        case NAV_EQ:
            sql += " WHERE " + k + " = ?1" + asc + " LIMIT 1";
            break;
        case NAV_GT:
            sql += " WHERE " + k + " > ?1" + asc + " LIMIT 1";
            break;
        case NAV_GE:
            sql += " WHERE " + k + " >= ?1" + asc + " LIMIT 1";
            break;
        case NAV_LT:
            sql += " WHERE " + k + " < ?1" + desc + " LIMIT 1";
            break;
        case NAV_NEXT:
            sql += " WHERE " + k + " > ?1" + asc;
            break;
        case NAV_NEXT_DUP:
            sql += " WHERE " + k + " = ?1 AND " + s + " > ?2" + asc;
            break;
        case NAV_PREV:
            sql += " WHERE " + k + " < ?1" + desc;
            break;
        case NAV_PREV_DUP:
            sql += " WHERE " + k + " = ?1 AND " + s + " < ?2" + desc;
            break;
        case NAV_DIRECT:
            sql += " WHERE pos = ?1";
            break;
        case NAV_STEP:
            sql += " WHERE pos > ?1 ORDER BY pos LIMIT 1";
            break;
    }
    slot = prepare(sql);
    return slot;
}

sqlite3_stmt* rm_update_stmt(RmFile* f, uint32_t mask) {
    auto it = f->update.find(mask);
    if (it != f->update.end()) return it->second;
    const RmLayout& sp = f->layout;
    // Only the changed keys are set, so that SQLite leaves the other indexes alone.
    std::string sql = "UPDATE " + f->rec_table + " SET data = ?1";
    int n = 1;
    for (int k = 0; k < sp.nkeys; k++) {
        if (!(mask & (1u << k))) continue;
        sql += ", k" + std::to_string(k) + " = ?" + std::to_string(++n);
        if (sp.key[k].dup) sql += ", s" + std::to_string(k) + " = ?" + std::to_string(++n);
    }
    sql += " WHERE pos = ?" + std::to_string(++n);
    sqlite3_stmt* st = prepare(sql);
    if (st) f->update[mask] = st;
    return st;
}

void rm_drop_live(RmFile* f) {
    if (!f->live) return;
    sqlite3_reset(f->live);
    f->live = nullptr;
    f->live_owner = nullptr;
}

void rm_drop_all_live() {
    for (RmFile* f : rm.files)
        if (f) rm_drop_live(f);
}

void rm_use(RmFile* f, sqlite3_stmt* st) {
    if (f->live == st) f->live = nullptr, f->live_owner = nullptr;
    sqlite3_reset(st);
}

int rm_attach(const char* name, RmFile** out) {
    if (rm.company) return rm_company_attach(name, out);
    struct stat sb;
    if (stat(name, &sb) != 0)
        return errno == ENOENT || errno == ENOTDIR ? BS_FILE_NOT_FOUND : BS_IO_ERROR;
    if (S_ISDIR(sb.st_mode)) return BS_FILE_NOT_FOUND;
    if (!S_ISREG(sb.st_mode) || sb.st_size == 0) return BS_NOT_RECMAN_FILE;
    int status = rm_engine_start();
    if (status) return status;
    for (RmFile* f : rm.files) {
        if (f && f->dev == sb.st_dev && f->ino == sb.st_ino) {
            f->refs++;
            f->closing = false;
            *out = f;
            return BS_SUCCESS;
        }
    }
    int slot = rm_free_slot();
    if (slot < 0) return BS_FILE_TABLE_FULL;
    // Attaching outside a transaction lets the journal mode be set.
    if (rm.tran == TR_READ) rm_read_end();

    RmFile* f = new RmFile;
    f->alias = slot + 1;
    f->name = name;
    f->dev = sb.st_dev;
    f->ino = sb.st_ino;
    std::string a = alias_of(f);
    f->rec_table = a + ".rec";
    f->meta_table = a + ".meta";
    std::string path = rm_sql_path(name);
    sqlite3_stmt* st = nullptr;
    std::string sql = "ATTACH ?1 AS " + a;
    int rc = sqlite3_prepare_v2(rm.db, sql.c_str(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(st, 1, path.c_str(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_OK) {
        delete f;
        rm_engine_stop_if_unused();
        return (rc & 0xFF) == SQLITE_CANTOPEN ? BS_FILE_NOT_FOUND : rm_status(rc);
    }
    rm.files[slot] = f;

    // The layout and the size are read under one read lock, so that another
    // process's Create of this file (which empties and shrinks it) cannot
    // come in between and make the file look damaged.
    bool own_read = sqlite3_get_autocommit(rm.db) && rm_exec("BEGIN") == SQLITE_OK;
    status = rm_load_layout(rm.db, a.c_str(), &f->layout);
    if (status == BS_SUCCESS) {
        // A database shorter than its header says has lost pages.
        std::string count, size;
        rc = pragma(f, "page_count", &count);
        if (rc == SQLITE_OK) rc = pragma(f, "page_size", &size);
        if (rc != SQLITE_OK)
            status = rm_status(rc);
        else if (stat(name, &sb) != 0 || sb.st_size < std::stoll(count) * std::stoll(size))
            status = BS_IO_ERROR;
    }
    if (own_read && rm_exec("COMMIT") != SQLITE_OK && !sqlite3_get_autocommit(rm.db))
        rm_exec("ROLLBACK");
    // SQLite opens a file it may not write read-only by itself; a directory
    // that cannot be written takes no journal, so nothing in it can change.
    f->read_only =
        rm.dir_read_only || sqlite3_db_readonly(rm.db, a.c_str()) == 1 || !rm_writable(".");
    std::string mode;
    if (status == BS_SUCCESS) {
        bool set = rm.tran == TR_NONE && !f->read_only;
        rc = pragma(f, set ? "journal_mode = DELETE" : "journal_mode", &mode);
        if (rc != SQLITE_OK)
            status = rm_status(rc);
        else if (mode != "delete")
            status = BS_NOT_RECMAN_FILE;
    }
    if (status == BS_SUCCESS) {
        pragma(f, "synchronous = FULL", nullptr);
        std::string cache = "cache_size = -" + std::to_string(CACHE_KIB);
        pragma(f, cache.c_str(), nullptr);
        std::string map = "mmap_size = " + std::to_string(RM_MMAP_BYTES);
        pragma(f, map.c_str(), nullptr);
    }
    if (status != BS_SUCCESS) {
        if (rm.tran == TR_EXPLICIT) {
            f->closing = true;
        } else {
            detach(f);
            rm_engine_stop_if_unused();
        }
        return status;
    }
    f->refs = 1;
    *out = f;
    return BS_SUCCESS;
}

void rm_release(RmFile* f) {
    if (--f->refs > 0) return;
    if (rm.tran == TR_EXPLICIT) {
        f->closing = true;
        return;
    }
    rm_read_end();
    detach(f);
    rm_engine_stop_if_unused();
}

int rm_read_begin() {
    if (!rm.db) return BS_INACTIVE;
    if (rm.tran == TR_EXPLICIT || rm.tran == TR_WRITE) return BS_SUCCESS;
    if (rm.tran == TR_READ) {
        // One database in WAL: a reader blocks no writer, so the snapshot
        // lasts until the next key wait.
        if (rm.company || rm_now_us() - rm.read_started < READ_TXN_MAX_US) return BS_SUCCESS;
        rm_read_end();
    }
    int rc = rm_exec("BEGIN");
    if (rc != SQLITE_OK) return rm_status(rc);
    rm.tran = TR_READ;
    rm.read_fresh = true;
    rm.read_started = rm_now_us();
    return BS_SUCCESS;
}

void rm_read_end() {
    if (rm.tran != TR_READ) return;
    rm_drop_all_live();
    if (rm_exec("COMMIT") != SQLITE_OK && !sqlite3_get_autocommit(rm.db)) rm_exec("ROLLBACK");
    rm.tran = TR_NONE;
    if (rm.company) rm_company_reader_gone();
}

bool rm_read_retry(int rc) {
    if (rm.company && (rc & 0xFF) == SQLITE_READONLY && rm.tran == TR_READ)
        return rm_company_reopen_read_only() && rm_read_begin() == BS_SUCCESS;
    if ((rc & 0xFF) != SQLITE_BUSY || rm.tran != TR_READ || rm.read_fresh) return false;
    rm_read_end();
    return rm_read_begin() == BS_SUCCESS;
}

int rm_write_begin(RmFile* f) {
    if (f->read_only) return BS_ACCESS_DENIED;
    if (rm.tran == TR_EXPLICIT) {
        if (rm.tran_failed) return BS_TRANSACTION_ERROR;
        // The file joins the transaction's commit with its first write.
        int rc = lock_file(f);
        return rc == SQLITE_OK ? BS_SUCCESS : rm_status(rc);
    }
    rm_read_end();
    int status = rm_dir_lock();
    if (status) return status;
    int rc = rm_exec(write_begin_sql());
    if (rc != SQLITE_OK) {
        rm_dir_unlock();
        return rm_status(rc);
    }
    rm.tran = TR_WRITE;
    rc = lock_file(f);
    if (rc != SQLITE_OK) {
        finish(false);
        return rm_status(rc);
    }
    return BS_SUCCESS;
}

int rm_write_end(int status) {
    if (rm.tran == TR_WRITE) {
        int rc = finish(status == BS_SUCCESS);
        if (status == BS_SUCCESS && rc != SQLITE_OK) status = rm_status(rc);
        return status;
    }
    // A write that failed may have been undone by SQLite, in part or whole:
    // the records it knew are read again.
    if (status != BS_SUCCESS) rm_rows_forget();
    // Inside Begin/End: an error that made SQLite roll everything back ends
    // the transaction; later writes would otherwise commit on their own.
    if (rm.tran == TR_EXPLICIT && status != BS_SUCCESS && sqlite3_get_autocommit(rm.db)) {
        rm.tran_failed = true;
        unlock_all();
    }
    return status;
}

int rm_counters(RmFile* f) {
    if (f->counters_loaded) return BS_SUCCESS;
    sqlite3_stmt* st = rm_file_stmt(f, ST_COUNTERS_GET);
    if (!st) return rm_status(rm_prepare_rc());
    sqlite3_reset(st);
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        f->next_pos = sqlite3_column_int64(st, 0);
        f->next_seq = sqlite3_column_int64(st, 1);
        f->counters_loaded = true;
    }
    sqlite3_reset(st);
    if (rc == SQLITE_ROW) return BS_SUCCESS;
    return rc == SQLITE_DONE ? BS_IO_ERROR : rm_status(rc);
}

int rm_begin_tran() {
    if (rm.tran == TR_EXPLICIT) return BS_TRANSACTION_ERROR;
    int status = rm_engine_start(true);
    if (status) return status;
    rm_read_end();
    // The writer lock for the whole transaction; the files take theirs as
    // they are first written.
    status = rm_dir_lock();
    if (status) return status;
    int rc = rm_exec(write_begin_sql());
    if (rc != SQLITE_OK) {
        rm_dir_unlock();
        return rm_status(rc);
    }
    rm.tran = TR_EXPLICIT;
    rm.tran_failed = false;
    return BS_SUCCESS;
}

int rm_end_tran() {
    if (rm.tran != TR_EXPLICIT) return BS_TRANSACTION_ERROR;
    bool failed = rm.tran_failed;
    int rc = finish(!failed);
    rm_tran_settled(!failed && rc == SQLITE_OK);
    rm_engine_stop_if_unused();
    if (failed) return BS_TRANSACTION_ERROR;
    return rm_status(rc);
}

int rm_abort_tran() {
    if (rm.tran != TR_EXPLICIT) return BS_TRANSACTION_ERROR;
    finish(false);
    rm_tran_settled(false);
    rm_engine_stop_if_unused();
    return BS_SUCCESS;
}
