// vanaux copy: a company from one home to another (copy.h). A source is read
// in one snapshot and handed on file by file, row by row (position, the
// sequence numbers of its duplicate keys, its bytes); a target writes them
// in its own layout and puts nothing in place before all is written.
#include "platform/recman/copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/recman/pg_internal.h"
#include "platform/recman/sqlite_engine.h"

namespace {

int64_t big(int64_t a, int64_t b) { return a > b ? a : b; }

// What a source learned about one data file. Targets and pump() use the name, the layout and the
// counters; the handle, the table and the id serve the source's own reading.
struct DataFile {
    std::string name;
    RmLayout layout{};
    // Each is the next number to hand out, so a file whose highest position is 41 has next_pos 42
    // and an empty one has 1. pump() raises them when the rows show a higher number.
    int64_t next_pos = 1, next_seq = 1;  // the counters: past every position and sequence number
    // In a company database all entries share one handle; with separate files each entry has its
    // own. The destructor of DirectorySource relies on that difference.
    sqlite3* db = nullptr;               // SQLite: the database that holds it
    std::string table;                   // its records there
    int64_t id = 0;                      // PostgreSQL: its catalogue id
};

// One row: position, the sequence number of each key (0 for a unique one), bytes.
using RowFn = std::function<bool(int64_t pos, const int64_t* seq, const uint8_t* rec, int len)>;

// An SQL identifier in double quotes, with a quote inside the name doubled: a"b becomes "a""b".
std::string quoted(const std::string& name) {
    std::string q = "\"";
    for (char ch : name) {
        if (ch == '"') q += '"';
        q += ch;
    }
    return q + "\"";
}

// Reads the connection's latest error, so it has to be called before the handle is closed or used
// for another statement.
std::string sqlite_error(sqlite3* db, const std::string& what) {
    return what + ": " + sqlite3_errmsg(db);
}

// ---- Sources ------------------------------------------------------------------------------

class Source {
   public:
    virtual ~Source() = default;
    // Filled by open() of the derived class; pump() copies the files in this order.
    std::vector<DataFile> files;
    // Hands the records of f to fn in ascending position. False when the reading failed, with
    // *error set here, or when fn returned false, in which case *error is left as fn set it. The
    // pointers fn receives are good only during the call.
    virtual bool rows(const DataFile& f, const RowFn& fn, std::string* error) = 0;
};

// The current directory, in either SQLite layout.
class DirectorySource : public Source {
   public:
    // Entries of a company database share company_, so it is skipped in the loop and closed once.
    // Closing a connection also ends its read transaction. The directory lock goes last, after
    // every database that was read under it is closed.
    ~DirectorySource() override {
        for (DataFile& f : files)
            if (f.db != company_) sqlite3_close(f.db);
        sqlite3_close(company_);
        if (writer_lock_ >= 0) close(writer_lock_);
    }

    // The company database decides the layout: where it exists, separate files beside it are not
    // looked at.
    bool open(std::string* error) {
        if (access(RM_COMPANY_FILE, F_OK) == 0) return open_company(error);
        return open_files(error);
    }

    bool rows(const DataFile& f, const RowFn& fn, std::string* error) override {
        const RmLayout& sp = f.layout;
        // A unique key has no sN column, so a constant 0 stands in and key k is at column 1 + k
        // whatever the layout. With two keys, the second with duplicates, this gives SELECT pos,
        // 0, s1, data, and data is column 3, that is 1 + nkeys.
        std::string sel = "SELECT pos";
        for (int k = 0; k < sp.nkeys; k++)
            sel += sp.key[k].dup ? ", s" + std::to_string(k) : std::string(", 0");
        sel += ", data FROM " + f.table + " ORDER BY pos";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(f.db, sel.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return *error = sqlite_error(f.db, f.name + ": damaged file"), false;
        int64_t seq[RM_MAX_KEYS] = {};
        int rc;
        bool ok = true;
        // ok is tested before the step, so once fn has refused a row no further one is read and rc
        // stays at SQLITE_ROW.
        while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            for (int k = 0; k < sp.nkeys; k++) seq[k] = sqlite3_column_int64(st, 1 + k);
            // SQLite owns these bytes and keeps them only until the next step or the finalize, so
            // fn must be finished with them when it returns. An empty blob comes back as a null
            // pointer, which the check below catches.
            const uint8_t* rec = static_cast<const uint8_t*>(sqlite3_column_blob(st, 1 + sp.nkeys));
            int len = sqlite3_column_bytes(st, 1 + sp.nkeys);
            int64_t pos = sqlite3_column_int64(st, 0);
            // The targets take the key values out of the record with rm_all_keys(), which is
            // passed no length, so a record below the layout's minimum has to stop here.
            if (!rec || len < sp.min_len) {
                *error = f.name + ": record " + std::to_string(pos) + " too short";
                ok = false;
                break;
            }
            ok = fn(pos, seq, rec, len);
        }
        sqlite3_finalize(st);
        // The loop also ends on a read error; only SQLITE_DONE means that all rows were seen. When
        // ok is already false the reason is in *error and must not be overwritten.
        if (ok && rc != SQLITE_DONE) return *error = sqlite_error(f.db, f.name), false;
        return ok;
    }

   private:
    sqlite3* company_ = nullptr;
    int writer_lock_ = -1;  // separate files: the directory's writer lock, shared

    // Tries read-write first and then read-only; null when neither works. SQLite can return a
    // handle even from a failed open, so that one is closed before the next try. Without the
    // CREATE flag a missing file is not made.
    static sqlite3* open_db(const char* path) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
            if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
                sqlite3_close(db);
                return nullptr;
            }
        }
        // A lock held by another connection is waited for up to ten seconds before a statement
        // fails as busy.
        sqlite3_busy_timeout(db, 10000);
        int persist = 1;  // the log stays, as the program leaves it
        // Without this setting the last connection to close a WAL database deletes its log file.
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
        return db;
    }

    bool open_company(std::string* error) {
        company_ = open_db(RM_COMPANY_FILE);
        if (!company_) return *error = "cannot open VANTOR.DB", false;
        sqlite3_stmt* st = nullptr;
        // BEGIN alone takes no snapshot; the first read after it does. The transaction then stays
        // open until the destructor closes the connection, so the catalogue, its counters and the
        // rows read later by rows() all show the same state.
        if (sqlite3_exec(company_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(company_,
                               "SELECT id, name, magic, version, block, next_pos, next_seq FROM "
                               "vantor_files ORDER BY id",
                               -1, &st, nullptr) != SQLITE_OK)
            return *error = sqlite_error(company_, "VANTOR.DB"), false;
        while (sqlite3_step(st) == SQLITE_ROW) {
            DataFile f;
            f.id = sqlite3_column_int64(st, 0);
            f.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            const char* magic = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            int len = sqlite3_column_bytes(st, 4);
            // The length is checked before rm_parse_block() sees the block, and a nonzero result
            // from that call means the layout was refused. One bad entry fails the whole open, so
            // a copy never leaves out a catalogued file for this reason.
            if (!magic || strcmp(magic, RM_MAGIC) != 0 || sqlite3_column_int(st, 3) != RM_VERSION ||
                len > RM_BLOCK_MAX ||
                rm_parse_block(static_cast<const uint8_t*>(sqlite3_column_blob(st, 4)), len,
                               &f.layout)) {
                // The statement has to go before the return: sqlite3_close() in the destructor
                // refuses to close a connection that still has one.
                sqlite3_finalize(st);
                return *error = f.name + ": not a record manager file", false;
            }
            f.next_pos = sqlite3_column_int64(st, 5);
            f.next_seq = sqlite3_column_int64(st, 6);
            f.db = company_;
            // The table name is derived from the catalogue id and the file name by the same
            // function CompanyTarget uses to create it. It is quoted because a file name can hold
            // characters that a bare SQL name cannot.
            f.table = quoted(rm_table_name(f.id, f.name));
            files.push_back(f);
        }
        sqlite3_finalize(st);
        return true;
    }

    bool open_files(std::string* error) {
        // A save holds the directory's writer lock from its first write to
        // the end of its commit, which locks its files one after another.
        // Shared, the lock keeps every commit out while the files are read:
        // no file is half committed, and all of them show one state.
        writer_lock_ = ::open(RM_MAIN_FILE, O_RDONLY | O_CLOEXEC);
        // flock() without LOCK_NB waits for as long as another process holds the lock exclusively.
        if (writer_lock_ >= 0 && flock(writer_lock_, LOCK_SH) != 0)
            return *error = std::string("cannot lock the directory: ") + std::strerror(errno),
                   false;
        DIR* d = opendir(".");
        if (!d) return *error = "cannot read the current directory", false;
        std::vector<std::string> names;
        while (dirent* e = readdir(d)) {
            struct stat sb;
            // Names with a leading dot, anything but regular files, and empty files are passed
            // over. stat() follows links, so a link to a regular file counts as one.
            if (e->d_name[0] == '.' || stat(e->d_name, &sb) != 0 || !S_ISREG(sb.st_mode) ||
                sb.st_size == 0)
                continue;
            names.push_back(e->d_name);
        }
        closedir(d);
        // readdir() returns names in no fixed order; sorted, the files are handed to the target in
        // the same order on every run.
        std::sort(names.begin(), names.end());
        for (const std::string& n : names) {
            DataFile f;
            f.name = n;
            f.db = open_db(rm_sql_path(n.c_str()).c_str());
            int status = f.db ? rm_load_layout(f.db, "main", &f.layout) : BS_NOT_RECMAN_FILE;
            if (status == BS_NOT_RECMAN_FILE) {
                // f is not yet in files, so the destructor would not close this handle. Closing a
                // null handle does nothing, so a file that did not open can come through here too.
                sqlite3_close(f.db);
                continue;  // not a data file
            }
            if (status != BS_SUCCESS) {  // a data file that cannot be read is no file to leave out
                *error = sqlite_error(f.db, n + ": cannot read");
                sqlite3_close(f.db);
                return false;
            }
            // Each database gets a read transaction of its own, which lasts until the destructor
            // closes the handle. The transactions know nothing of one another; the shared lock is
            // what makes the files agree.
            if (sqlite3_exec(f.db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
                *error = sqlite_error(f.db, n + ": cannot read");
                sqlite3_close(f.db);
                return false;
            }
            sqlite3_stmt* m = nullptr;
            // If this row cannot be read the counters stay at 1, and pump() raises them past the
            // numbers it finds in the records.
            if (sqlite3_prepare_v2(f.db, "SELECT next_pos, next_seq FROM meta WHERE id = 1", -1, &m,
                                   nullptr) == SQLITE_OK &&
                sqlite3_step(m) == SQLITE_ROW) {
                f.next_pos = sqlite3_column_int64(m, 0);
                f.next_seq = sqlite3_column_int64(m, 1);
            }
            sqlite3_finalize(m);
            // With separate files the records are in a table of this name in every database, so no
            // id is needed to find it.
            f.table = "rec";
            // From here on the destructor closes the handle, through the copy in files.
            files.push_back(f);
        }
        return true;
    }
};

// The record manager's own message comes first, then libpq's. libpq ends its messages with a
// newline, which is trimmed so that the text can stand in one line after what was being done.
std::string server_error(const char* doing) {
    std::string m = recman_last_error();
    if (m.empty() && pg.conn) m = PQerrorMessage(pg.conn);
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    return std::string(doing) + (m.empty() ? "" : ": " + m);
}

// pg_connect() takes no arguments, so the server and schema are passed through the environment,
// and this has to run before it. The change holds for the whole process. The old error is cleared
// so that server_error() does not report one from before.
void use_server(const std::string& dsn, const std::string& schema) {
    setenv("VANTOR_DATABASE", dsn.c_str(), 1);
    setenv("VANTOR_SCHEMA", schema.c_str(), 1);
    rm_clear_error();
}

// A schema on the server, read in one snapshot.
class ServerSource : public Source {
   public:
    // The snapshot has to last as long as the source, since rows() reads each file in it long
    // after open() has returned.
    ~ServerSource() override { pg_read_end(); }

    bool open(const std::string& dsn, const std::string& schema, std::string* error) {
        use_server(dsn, schema);
        if (pg_connect() != BS_SUCCESS) return *error = server_error("cannot connect"), false;
        if (pg_read_begin() != BS_SUCCESS) return *error = server_error("cannot read"), false;
        std::string cat = pg.schema + "." + pg_ident(PG_CATALOGUE);
        PGresult* r =
            pg_run("copy_list", "SELECT name, block, id FROM " + cat + " ORDER BY id", {});
        if (pg_status(r)) {
            if (r) PQclear(r);
            return *error = "schema " + schema + " holds no data files", false;
        }
        for (int i = 0; i < PQntuples(r); i++) {
            DataFile f;
            f.name.assign(PQgetvalue(r, i, 0), PQgetlength(r, i, 0));
            f.id = pg_int8(r, i, 2);
            int len = PQgetlength(r, i, 1);
            // As in the company database, the length is checked before the block is parsed, and
            // one entry that does not parse fails the whole open.
            if (len > RM_BLOCK_MAX ||
                rm_parse_block(reinterpret_cast<const uint8_t*>(PQgetvalue(r, i, 1)), len,
                               &f.layout)) {
                PQclear(r);
                return *error = f.name + ": not a record manager file", false;
            }
            // A file name that would leave the directory is never written.
            if (f.name.empty() || f.name.find('/') != std::string::npos || f.name[0] == '.') {
                PQclear(r);
                return *error = f.name + ": not a file name of this directory", false;
            }
            f.table = pg.schema + "." + pg_ident(pg_table_name(f.id, f.name));
            std::string id = std::to_string(f.id);
            // The file's sequence has the name of its table with _n added. With a last_value of 57
            // both counters become 58. PostgreSQL also shows 1 for a sequence not yet used, so an
            // empty file gets 2: a number is skipped, but none is given twice.
            PGresult* q = pg_run("lastval" + id,
                                 "SELECT last_value FROM " + pg.schema + "." +
                                     pg_ident(pg_table_name(f.id, f.name) + "_n"),
                                 {});
            if (pg_status(q)) {
                if (q) PQclear(q);
                PQclear(r);
                return *error = f.name + ": " + server_error("cannot read"), false;
            }
            // One sequence gives both the positions and the duplicates' numbers.
            f.next_pos = f.next_seq = pg_int8(q, 0, 0) + 1;
            PQclear(q);
            files.push_back(f);
        }
        PQclear(r);
        if (files.empty()) return *error = "schema " + schema + " holds no data files", false;
        return true;
    }

    bool rows(const DataFile& f, const RowFn& fn, std::string* error) override {
        const RmLayout& sp = f.layout;
        std::string sel = "SELECT pos";
        // The same column order as in DirectorySource. The cast is needed because a bare 0 is a
        // four-byte integer in PostgreSQL, while the column is read with pg_int8().
        for (int k = 0; k < sp.nkeys; k++)
            sel += sp.key[k].dup ? ", s" + std::to_string(k) : std::string(", 0::int8");
        sel += ", data FROM " + f.table + " ORDER BY pos";
        // All rows of the file arrive in one result, held in memory until PQclear(), so memory use
        // grows with the largest file.
        PGresult* r = pg_run("down" + std::to_string(f.id), sel, {});
        if (pg_status(r)) {
            if (r) PQclear(r);
            return *error = f.name + ": " + server_error("cannot read"), false;
        }
        int64_t seq[RM_MAX_KEYS] = {};
        bool ok = true;
        for (int i = 0; ok && i < PQntuples(r); i++) {
            for (int k = 0; k < sp.nkeys; k++) seq[k] = pg_int8(r, i, 1 + k);
            const uint8_t* rec = reinterpret_cast<const uint8_t*>(PQgetvalue(r, i, 1 + sp.nkeys));
            int len = PQgetlength(r, i, 1 + sp.nkeys);
            if (len < sp.min_len) {
                *error = f.name + ": a record too short";
                ok = false;
                break;
            }
            // rec points into the result r, so fn has to be finished with it before r is cleared.
            ok = fn(pg_int8(r, i, 0), seq, rec, len);
        }
        PQclear(r);
        return ok;
    }
};

// ---- Targets ------------------------------------------------------------------------------

class Target {
   public:
    // Destroying a target whose finish() was not reached discards its work: the destructors below
    // remove temporary files or abort the transaction. This is why pump() can simply return on an
    // error.
    virtual ~Target() = default;
    // The calls must come in this order: file(), row() for each record, end_file(), then the next
    // file(), and finish() once after the last. The targets keep the state of only one file at a
    // time.
    virtual bool file(const DataFile& f, std::string* error) = 0;  // begins a file
    // seq has an entry for every key; that of a unique key is 0 and is not written.
    virtual bool row(int64_t pos, const int64_t* seq, const uint8_t* rec, int len,
                     std::string* error) = 0;
    // Ends the file with its counters past every number written.
    virtual bool end_file(int64_t next_pos, int64_t next_seq, std::string* error) = 0;
    // Puts everything in place; false leaves nothing behind.
    virtual bool finish(std::string* error) = 0;
};

// Added to the final path, so CUST is first written as CUST.vanaux-copy in the same directory.
// rename() cannot move a file to another file system, and within one it replaces the name in a
// single step.
const char* TMP_SUFFIX = ".vanaux-copy";

// An INSERT of a record with its key values: pos, kK (and sK), data.
std::string insert_sql(const std::string& table, const RmLayout& sp) {
    // Parameters are numbered in the order in which SqliteRows::put() binds them, so the two must
    // change together. For table rec with two keys, the second with duplicates: INSERT INTO
    // rec(pos, k0, k1, s1, data) VALUES(?1, ?2, ?3, ?4, ?5).
    std::string ins = "INSERT INTO " + table + "(pos", vals = "?1";
    int n = 1;
    for (int k = 0; k < sp.nkeys; k++) {
        ins += ", k" + std::to_string(k);
        vals += ", ?" + std::to_string(++n);
        if (sp.key[k].dup) ins += ", s" + std::to_string(k), vals += ", ?" + std::to_string(++n);
    }
    return ins + ", data) VALUES(" + vals + ", ?" + std::to_string(n + 1) + ")";
}

// Rows into a SQLite table through one prepared INSERT.
struct SqliteRows {
    // Opened and closed by the target that holds this object; only the statement is released here.
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    // Not a copy: the layout given to prepare() must outlive the statement. Both targets therefore
    // pass their own layout_ member.
    const RmLayout* sp = nullptr;
    // Key values of the current row, one after another at the offsets the layout gives. The buffer
    // is sized once per file and overwritten by each row.
    std::vector<uint8_t> keys;

    bool prepare(const std::string& table, const RmLayout& layout) {
        sp = &layout;
        keys.assign(size_t(layout.keys_len), 0);
        return sqlite3_prepare_v2(db, insert_sql(table, layout).c_str(), -1, &st, nullptr) ==
               SQLITE_OK;
    }
    bool put(int64_t pos, const int64_t* seq, const uint8_t* rec, int len) {
        rm_all_keys(*sp, rec, keys.data());
        int p = 1;
        sqlite3_bind_int64(st, p++, pos);
        for (int k = 0; k < sp->nkeys; k++) {
            // SQLITE_STATIC makes SQLite use the buffer without copying it. That holds because the
            // step runs before put() returns, and the next put() binds every parameter anew before
            // it steps.
            sqlite3_bind_blob(st, p++, keys.data() + sp->key[k].off, sp->key[k].len, SQLITE_STATIC);
            if (sp->key[k].dup) sqlite3_bind_int64(st, p++, seq[k]);
        }
        sqlite3_bind_blob(st, p, rec, len, SQLITE_STATIC);
        int rc = sqlite3_step(st);
        // The reset readies the statement for the next row. The result of the step was saved
        // first, and after a failed step the reset reports the same error, so the caller can still
        // read its message.
        sqlite3_reset(st);
        return rc == SQLITE_DONE;
    }
    // Can be called again after end_file(), as the destructors do: finalizing a null statement
    // does nothing.
    void done() {
        sqlite3_finalize(st);
        st = nullptr;
    }
};

// A directory of a database file a data file: each written whole under a
// temporary name, all renamed into place at the end.
class FilesTarget : public Target {
   public:
    explicit FilesTarget(const std::string& dir) : dir_(dir) {}
    // The database is closed before its file is removed. An unfinished copy can leave a rollback
    // journal beside the temporary file, so that is removed as well.
    ~FilesTarget() override {
        close_db();
        if (!done_)
            for (const auto& [tmp, name] : written_)
                unlink(tmp.c_str()), unlink((tmp + "-journal").c_str());
    }

    bool file(const DataFile& f, std::string* error) override {
        std::string tmp = dir_ + "/" + f.name + TMP_SUFFIX;
        // Noted before the file is created, so that the destructor also removes one whose creation
        // failed halfway.
        written_.emplace_back(tmp, dir_ + "/" + f.name);
        layout_ = f.layout;
        if (rm_create_file(tmp.c_str(), layout_) != BS_SUCCESS)
            return *error = f.name + ": cannot create " + tmp, false;
        rows_.db = nullptr;
        // rm_create_file() has made the database with its layout; this is a connection of its own
        // for the rows. One transaction spans the whole file, from the BEGIN here to the COMMIT in
        // end_file(), which spares a sync to disk for every record.
        if (sqlite3_open_v2(rm_sql_path(tmp.c_str()).c_str(), &rows_.db, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK ||
            sqlite3_exec(rows_.db, "PRAGMA synchronous = FULL; BEGIN", nullptr, nullptr, nullptr) !=
                SQLITE_OK ||
            !rows_.prepare("rec", layout_))
            return *error = sqlite_error(rows_.db, tmp), false;
        return true;
    }
    bool row(int64_t pos, const int64_t* seq, const uint8_t* rec, int len,
             std::string* error) override {
        if (!rows_.put(pos, seq, rec, len)) return *error = sqlite_error(rows_.db, "write"), false;
        return true;
    }
    bool end_file(int64_t next_pos, int64_t next_seq, std::string* error) override {
        rows_.done();
        // The counters are committed together with the records. sqlite3_exec() stops at the first
        // statement that fails, so a failed UPDATE is not followed by the COMMIT.
        std::string set = "UPDATE meta SET next_pos = " + std::to_string(next_pos) +
                          ", next_seq = " + std::to_string(next_seq) + " WHERE id = 1; COMMIT";
        bool ok = sqlite3_exec(rows_.db, set.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) *error = sqlite_error(rows_.db, written_.back().first);
        // Closed only after the error text was taken from the handle. finish() therefore renames
        // files that no connection here has open.
        close_db();
        return ok;
    }
    bool finish(std::string* error) override {
        for (const auto& [tmp, name] : written_)
            if (rename(tmp.c_str(), name.c_str()) != 0)
                return *error = name + ": cannot rename into place", false;
        done_ = true;
        return true;
    }

   private:
    std::string dir_;
    RmLayout layout_{};
    SqliteRows rows_;
    // Temporary path and final path of each file begun.
    std::vector<std::pair<std::string, std::string>> written_;
    bool done_ = false;
    // The statement goes first, since sqlite3_close() refuses while one is left. A second call
    // finds only null pointers and does nothing.
    void close_db() {
        rows_.done();
        sqlite3_close(rows_.db);
        rows_.db = nullptr;
    }
};

// A directory's company database, made whole under a temporary name in one
// transaction, turned to WAL mode and renamed into place.
class CompanyTarget : public Target {
   public:
    explicit CompanyTarget(const std::string& dir)
        : tmp_(dir + "/VANTOR.DB" + TMP_SUFFIX), final_(dir + "/VANTOR.DB") {}
    // Closing the connection rolls back a transaction that was not committed; the temporary file
    // is removed unless finish() got as far as the rename.
    ~CompanyTarget() override {
        rows_.done();
        sqlite3_close(rows_.db);
        if (!done_) unlink(tmp_.c_str()), unlink((tmp_ + "-journal").c_str());
    }

    bool start(std::string* error) {
        // An interrupted run may have left this file, and the open below would then go on in the
        // old database instead of starting an empty one.
        unlink(tmp_.c_str());
        // The BEGIN has its COMMIT only in finish(), so the catalogue and the records of all files
        // form a single transaction.
        if (sqlite3_open_v2(rm_sql_path(tmp_.c_str()).c_str(), &rows_.db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
            sqlite3_exec(rows_.db, "PRAGMA synchronous = FULL; BEGIN", nullptr, nullptr, nullptr) !=
                SQLITE_OK ||
            sqlite3_exec(rows_.db, RM_CATALOGUE_SQL, nullptr, nullptr, nullptr) != SQLITE_OK)
            return *error = sqlite_error(rows_.db, tmp_), false;
        return true;
    }
    // The catalogue row has to come first, because the name of the record table contains the id
    // SQLite assigns to that row. Its counters start at 1 and get their real values in end_file().
    bool file(const DataFile& f, std::string* error) override {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(rows_.db,
                               "INSERT INTO main.vantor_files(name, magic, version, block, "
                               "next_pos, next_seq) VALUES(?1, ?2, ?3, ?4, 1, 1)",
                               -1, &st, nullptr) != SQLITE_OK)
            return *error = sqlite_error(rows_.db, tmp_), false;
        sqlite3_bind_text(st, 1, f.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, RM_MAGIC, -1, SQLITE_STATIC);
        sqlite3_bind_int(st, 3, RM_VERSION);
        sqlite3_bind_blob(st, 4, f.layout.block, f.layout.block_len, SQLITE_STATIC);
        int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return *error = sqlite_error(rows_.db, f.name), false;
        // Must be read before any other INSERT on this connection; end_file() uses it to find the
        // catalogue row again.
        id_ = sqlite3_last_insert_rowid(rows_.db);
        // Kept in the object because rows_ holds a pointer to it until the file ends.
        layout_ = f.layout;
        std::string table = rm_table_name(id_, f.name);
        if (sqlite3_exec(rows_.db, rm_company_table_sql(table, layout_).c_str(), nullptr, nullptr,
                         nullptr) != SQLITE_OK ||
            !rows_.prepare("main." + quoted(table), layout_))
            return *error = sqlite_error(rows_.db, f.name), false;
        return true;
    }
    bool row(int64_t pos, const int64_t* seq, const uint8_t* rec, int len,
             std::string* error) override {
        if (!rows_.put(pos, seq, rec, len)) return *error = sqlite_error(rows_.db, "write"), false;
        return true;
    }
    // Unlike FilesTarget, nothing is committed here: the transaction goes on with the next file.
    bool end_file(int64_t next_pos, int64_t next_seq, std::string* error) override {
        rows_.done();
        std::string set = "UPDATE main.vantor_files SET next_pos = " + std::to_string(next_pos) +
                          ", next_seq = " + std::to_string(next_seq) +
                          " WHERE id = " + std::to_string(id_);
        if (sqlite3_exec(rows_.db, set.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return *error = sqlite_error(rows_.db, tmp_), false;
        return true;
    }
    bool finish(std::string* error) override {
        // SQLite cannot switch to WAL inside a transaction, so the COMMIT comes first. The mode is
        // recorded in the database file and survives the rename.
        if (sqlite3_exec(rows_.db, "COMMIT; PRAGMA journal_mode = WAL", nullptr, nullptr,
                         nullptr) != SQLITE_OK)
            return *error = sqlite_error(rows_.db, tmp_), false;
        // Closing before the rename matters: a log is found by the database's path, so one left
        // under the temporary name would no longer belong to the renamed file. The last connection
        // to close writes the log back and removes it.
        sqlite3_close(rows_.db);
        rows_.db = nullptr;
        if (rename(tmp_.c_str(), final_.c_str()) != 0)
            return *error = final_ + ": cannot rename into place", false;
        done_ = true;
        return true;
    }

   private:
    std::string tmp_, final_;
    SqliteRows rows_;
    RmLayout layout_{};
    int64_t id_ = 0;
    bool done_ = false;
};

// A schema on the server, written in one transaction under its writer lock.
class ServerTarget : public Target {
   public:
    // Both steps apply only to a copy that broke off: end_file() has cleared file_ and finish()
    // has cleared open_ when all went through. The file is released before its transaction is
    // aborted.
    ~ServerTarget() override {
        if (file_) pg_release(file_);
        if (open_) pg_abort_tran();
    }

    bool start(const std::string& dsn, const std::string& schema, std::string* error) {
        use_server(dsn, schema);
        if (pg_connect() != BS_SUCCESS) return *error = server_error("cannot connect"), false;
        if (pg_begin_tran(true) != BS_SUCCESS) return *error = server_error("cannot begin"), false;
        // Set only once the transaction has begun, so that the destructor does not abort one that
        // never started.
        open_ = true;
        return true;
    }
    bool file(const DataFile& f, std::string* error) override {
        int status = pg_create_file(f.name, f.layout);
        // The handle supplies the table, the sequence and the layout to row() and end_file(), and
        // is held until end_file() releases it.
        if (status == BS_SUCCESS) status = pg_open_file(f.name, &file_);
        if (status != BS_SUCCESS)
            return *error =
                       f.name + ": " + server_error(("status " + std::to_string(status)).c_str()),
                   false;
        const RmLayout& sp = f.layout;
        // Like insert_sql(), but with a ver column that is 1 for every row. Two keys, the second
        // with duplicates, give (pos, ver, k0, k1, s1, data) VALUES($1, 1, $2, $3, $4, $5). row()
        // must add its arguments in the same order.
        std::string cols = "pos, ver", vals = "$1, 1";
        int n = 1;
        for (int k = 0; k < sp.nkeys; k++) {
            cols += ", k" + std::to_string(k);
            vals += ", $" + std::to_string(++n);
            if (sp.key[k].dup) {
                cols += ", s" + std::to_string(k);
                vals += ", $" + std::to_string(++n);
            }
        }
        vals += ", $" + std::to_string(++n);
        ins_ = "INSERT INTO " + file_->table + "(" + cols + ", data) VALUES(" + vals + ")";
        keys_.assign(size_t(sp.keys_len), 0);
        top_ = 0;
        return true;
    }
    bool row(int64_t pos, const int64_t* seq, const uint8_t* rec, int len,
             std::string* error) override {
        const RmLayout& sp = file_->layout;
        rm_all_keys(sp, rec, keys_.data());
        std::vector<PgArg> args = {PgArg::int8(pos)};
        // Positions and the numbers of duplicates come from one sequence here, so the highest of
        // either kind is kept for end_file().
        top_ = big(top_, pos);
        for (int k = 0; k < sp.nkeys; k++) {
            args.push_back(PgArg::bytes(keys_.data() + sp.key[k].off, sp.key[k].len));
            if (sp.key[k].dup) args.push_back(PgArg::int8(seq[k])), top_ = big(top_, seq[k]);
        }
        args.push_back(PgArg::bytes(rec, len));
        PGresult* r = pg_run("copy" + std::to_string(file_->id), ins_, args);
        bool ok = pg_status(r) == BS_SUCCESS;
        // No result at all is reported as a lost connection; otherwise the server's own message is
        // in the result.
        if (!ok) *error = file_->name + ": " + (r ? PQresultErrorMessage(r) : "connection lost");
        if (r) PQclear(r);
        return ok;
    }
    bool end_file(int64_t next_pos, int64_t next_seq, std::string* error) override {
        // One sequence gives both numbers: past the larger of the two.
        int64_t top = big(top_, big(next_pos, next_seq) - 1);
        // The third argument of setval() says whether the number is already used. With counters 42
        // and 1, top is 41 and the next number drawn is 42. For an empty file with counters 1 and
        // 1, top is 0, which a sequence starting at 1 does not accept, so it is set to 1 as not
        // yet used and 1 is drawn next.
        PGresult* r = pg_run("setval" + std::to_string(file_->id),
                             "SELECT setval(" + file_->seq + ", $1, $2::int8 > 0)",
                             {PgArg::int8(top > 0 ? top : 1), PgArg::int8(top > 0 ? 1 : 0)});
        bool ok = pg_status(r) == BS_SUCCESS;
        if (!ok) *error = file_->name + ": " + (r ? PQresultErrorMessage(r) : "connection lost");
        if (r) PQclear(r);
        // Released whether setval() worked or not, after the last use of its fields, and cleared
        // so that the destructor does not release it a second time.
        pg_release(file_);
        file_ = nullptr;
        return ok;
    }
    bool finish(std::string* error) override {
        // Cleared before the commit is tried: once pg_end_tran() has been called, the destructor
        // must not abort as well, whatever the outcome.
        open_ = false;
        int status = pg_end_tran();
        if (status != BS_SUCCESS)
            return *error = "the commit failed (status " + std::to_string(status) + ")", false;
        return true;
    }

   private:
    bool open_ = false;
    PgFile* file_ = nullptr;
    std::string ins_;
    std::vector<uint8_t> keys_;
    // Highest position or sequence number written to the current file; file() sets it back to 0.
    int64_t top_ = 0;
};

// Every file of the source into the target; 0 or 1.
int pump(Source& src, Target& dst, std::string* error, int* files) {
    // Whichever side fails has set *error. Returning 1 then leaves the clean-up to the target's
    // destructor.
    for (const DataFile& f : src.files) {
        if (!dst.file(f, error)) return 1;
        int64_t next_pos = f.next_pos, next_seq = f.next_seq;
        bool ok = src.rows(
            f,
            [&](int64_t pos, const int64_t* seq, const uint8_t* rec, int len) {
                // The source's counter is a lower bound that the rows can raise: with next_pos 10
                // and a record at position 12 it becomes 13. So a stale counter in the source
                // cannot make the target hand out a position that is taken.
                next_pos = big(next_pos, pos + 1);
                for (int k = 0; k < f.layout.nkeys; k++)
                    if (f.layout.key[k].dup) next_seq = big(next_seq, seq[k] + 1);
                return dst.row(pos, seq, rec, len, error);
            },
            error);
        if (!ok || !dst.end_file(next_pos, next_seq, error)) return 1;
        ++*files;
    }
    // The comma expression sets the count back to 0 and returns 1, since the files counted so far
    // did not get into place.
    if (!dst.finish(error)) return *files = 0, 1;
    return 0;
}

// A directory target: it must exist and hold no data.
bool empty_target(const std::string& dir, std::string* error) {
    struct stat sb;
    if (stat(dir.c_str(), &sb) != 0 || !S_ISDIR(sb.st_mode))
        return *error = dir + " is not a directory", false;
    // rm_data_in() gives the name of the data it found, which goes into the message, or an empty
    // string when there is none.
    std::string there = rm_data_in(dir);
    if (!there.empty()) return *error = there + " is here already; nothing was copied", false;
    return true;
}

// A target ready for its first file(), or null with *error set. Only the company database has
// something to prepare; separate files are created one by one as they come.
std::unique_ptr<Target> directory_target(const std::string& dir, CopyLayout layout,
                                         std::string* error) {
    if (layout == COPY_SEPARATE_FILES) return std::make_unique<FilesTarget>(dir);
    auto t = std::make_unique<CompanyTarget>(dir);
    if (!t->start(error)) return nullptr;
    return t;
}

}  // namespace

int recman_copy_to_server(const std::string& dsn, const std::string& schema, std::string* error,
                          int* files) {
    *files = 0;
    // The source is opened and checked before the server is contacted. Being declared first, it is
    // also destroyed last, so its snapshot and lock outlast the target.
    DirectorySource src;
    if (!src.open(error)) return 1;
    if (src.files.empty()) return *error = "the current directory holds no data files", 1;
    ServerTarget dst;
    if (!dst.start(dsn, schema, error)) return 1;
    return pump(src, dst, error, files);
}

int recman_copy_from_server(const std::string& dsn, const std::string& schema, CopyLayout layout,
                            std::string* error, int* files) {
    *files = 0;
    ServerSource src;
    // An empty schema already fails in open(), so no separate check for files is needed here as in
    // the other two copies.
    if (!src.open(dsn, schema, error)) return 1;
    if (!empty_target(".", error)) return 1;
    std::unique_ptr<Target> dst = directory_target(".", layout, error);
    return dst ? pump(src, *dst, error, files) : 1;
}

int recman_copy_to_directory(const std::string& dir, CopyLayout layout, std::string* error,
                             int* files) {
    *files = 0;
    DirectorySource src;
    if (!src.open(error)) return 1;
    if (src.files.empty()) return *error = "the current directory holds no data files", 1;
    // Checked before the target is made, because making a company target already creates its
    // temporary file in dir.
    if (!empty_target(dir, error)) return 1;
    std::unique_ptr<Target> dst = directory_target(dir, layout, error);
    return dst ? pump(src, *dst, error, files) : 1;
}
