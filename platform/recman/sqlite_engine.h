// The SQLite engine (one database file a data file), private to it: how data files, records, keys,
// positions and duplicates are kept in SQLite.
//
//   record manager                SQLite
//   ----------------------------  ----------------------------------------------------------
//   data file NAME                database file ./NAME, attached to the process's single
//                                 connection as schema fN (N = 1..RM_MAX_OPEN_FILES)
//   the process's connection      main database ./.recman, always empty; being a real file
//                                 beside the data files, it places the super-journal that
//                                 makes a commit over several files atomic
//   creation block                meta row 1: magic, version, the block as given (BLOB),
//                                 next_pos, next_seq
//   record                        row of rec; data BLOB holds the record's bytes, and the
//                                 record's length is the blob's length
//   position                      rec.pos, the INTEGER PRIMARY KEY, taken from meta.next_pos:
//                                 non-zero, 32 bits, never reused after a delete
//   key value of key K            rec.kK BLOB NOT NULL: the key's segments' bytes
//                                 concatenated, so SQLite's blob order is memcmp order
//   unique key K                  UNIQUE INDEX rec_kK ON rec(kK); no sequence column
//   duplicate key K               rec.sK INTEGER from meta.next_seq, given on insert and
//                                 anew when kK changes; INDEX rec_kK ON rec(kK, sK), so
//                                 duplicates run in insertion order and Next seeks on
//                                 (kK, sK) instead of walking a run of duplicates
//   position block                RmCursor: file, key path, current record, place (kK, sK)
//   transaction                   one SQL transaction over every attached file; each file
//                                 takes its write lock when the transaction first writes
//                                 it, so only the files it changes join the commit (and the
//                                 super-journal only when two or more did)
//   writers of a directory        one at a time: flock on .recman, taken by Begin (for the
//                                 whole transaction), by a write on its own and by Create
//   reads between key waits       one implicit read transaction (TR_READ), ended by
//                                 recman_idle, before any write, or when it grows old
//
// Journal: rollback journal (DELETE), synchronous FULL on every file.
#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/recman/engine.h"

inline constexpr const char* RM_MAIN_FILE = "./.recman";
inline constexpr const char* RM_COMPANY_FILE = "./VANTOR.DB";
inline constexpr const char* RM_CATALOGUE = "vantor_files";
// How much of a database file is read through a memory map rather than
// copied into the page cache a page at a time (SQLite caps it at about 2 GB).
// A report that walks a large file by a secondary key touches a page a
// record; through the map that is a memory read, not a system call, and a
// cold read brings the pages around it in too. Writes still go through the
// file: the map is only read.
inline constexpr long long RM_MMAP_BYTES = 0x7fff0000;

// ---- SQLite helpers (sqlite_layout.cpp) ----------------------------------------------

// The statements that make an empty data file in schema `schema`.
std::string rm_schema_sql(const RmLayout& layout, const char* schema);
// Reads and checks the meta row of schema `schema`; 0, 30 or 2.
int rm_load_layout(sqlite3* db, const char* schema, RmLayout* layout);
// A file name as SQLite must see it: never mistaken for a URI.
std::string rm_sql_path(const char* name);
// The status for a failed SQLite call.
int rm_status(int sqlite_rc);
// Whether this process may write path (its effective rights, as the kernel decides).
bool rm_writable(const char* path);

// ---- The process's engine (sqlite_conn.cpp) ----------------------------------------------

enum : int {
    ST_LOCK,  // a write that changes nothing: takes the file's write lock
    ST_COUNTERS_GET,
    ST_COUNTERS_SET,
    ST_INSERT,
    ST_DELETE,
    ST_ROW_KEYS,  // kK, sK of every key, then data, by position
    ST_FILE_COUNT
};

// Navigation statements (NAV_...) answer with the columns pos, sK (0 for a
// unique key), then data, or kK in the key-only form.

// ---- The engine's state ---------------------------------------------------------------

struct SqCursor;

// A record as this write transaction last read or wrote it: its bytes, and
// the sequence numbers of the duplicate keys where they are known.
struct RmRow {
    std::vector<uint8_t> data;
    int64_t seq[RM_MAX_KEYS] = {};
    uint32_t seq_known = 0;  // bit k: seq[k] holds key k's sequence number
};

// The records a write transaction on the company database has read or
// written (sqlite_rows.cpp). The transaction holds the database's write lock
// from its first statement, so no other process changes a record before it
// ends: a record read again, and the stored record an Update or Delete checks
// against, come from here instead of another statement.
struct RmRows {
    std::unordered_map<int64_t, RmRow> by_pos;
    // Unique key k's value (k as the first byte, then the value): position.
    std::unordered_map<std::string, int64_t> by_key;
};

struct RmFile {
    int alias = 0;  // schema fN
    std::string name;
    dev_t dev = 0;  // the file's identity; in the company database, its catalogue id in ino
    ino_t ino = 0;
    // Where its records and its counters (next_pos, next_seq) are: fN.rec and
    // fN.meta row 1, or the company database's table and catalogue row.
    std::string rec_table;
    std::string meta_table;
    int64_t meta_id = 1;
    RmLayout layout{};
    int refs = 0;            // open position blocks
    bool closing = false;    // detach when the transaction ends
    bool locked = false;     // holds its write lock in the current write transaction
    bool read_only = false;  // the file or its directory cannot be written: writes are 46
    bool counters_loaded = false;
    bool counters_dirty = false;
    int64_t next_pos = 0;
    int64_t next_seq = 0;
    sqlite3_stmt* st[ST_FILE_COUNT] = {};
    sqlite3_stmt* nav[RM_MAX_KEYS][NAV_COUNT][2] = {};   // [key][op][key only]
    std::unordered_map<uint32_t, sqlite3_stmt*> update;  // by mask of changed keys
    // A Get Next/Previous statement left on its row so that the next one steps on.
    sqlite3_stmt* live = nullptr;
    const SqCursor* live_owner = nullptr;
    RmRows rows;  // what the current write transaction knows of its records
};

struct SqCursor : RmCursor {
    RmFile* f = nullptr;  // the same file as RmCursor::file
    bool live = false;    // its last row came from f->live
};

enum : int { TR_NONE, TR_READ, TR_WRITE, TR_EXPLICIT };

struct RmEngine {
    sqlite3* db = nullptr;
    int tran = TR_NONE;
    bool tran_failed = false;  // SQLite rolled the explicit transaction back by itself
    bool read_fresh = false;   // the read transaction holds no lock yet
    int64_t read_started = 0;  // microseconds
    bool transient = false;    // the current call met a lock or a changed schema (rm_status)
    RmFile* files[RM_MAX_OPEN_FILES] = {};
    // The directory holds no writable .recman and cannot take one: the
    // connection's main database is in memory and nothing can be written.
    bool dir_read_only = false;
    // .recman opened for the directory's writer lock (flock), -1 for none.
    int lock_fd = -1;
    bool dir_locked = false;  // this process holds the writer lock
    // The layout of the data directory: one company database (VANTOR.DB)
    // rather than a database file a data file; set while no connection is open.
    bool company = false;
    // The directory the company database was opened in.
    dev_t company_dev = 0;
    ino_t company_ino = 0;
    int rows_kept = 0;   // records in the files' RmRows
    int wal_frames = 0;  // the company database's log after the last commit, in pages
};

extern RmEngine rm;

// Opens the connection (the company database: creating it when `create`);
// 0, BS_INACTIVE, or 12 for a company database that is not there.
int rm_engine_start(bool create = false);
// The first free entry of the open-file table, or -1 when every one is in use.
int rm_free_slot();
// The busy handler: waits for another process's lock (rm_wait_a_little).
int rm_busy_wait(void*, int count);
// The directory's writer lock: one writer at a time in a data directory (a
// write on its own, a Create, or a whole Begin/End). A writer takes it before
// any lock of SQLite's and holds no read lock while it waits, so two writers
// never wait for each other's file locks. Waits for it under the wait hook;
// returns a status. rm_dir_unlock gives it back.
int rm_dir_lock();
void rm_dir_unlock();
// The pause of the n-th wait for a lock: a backoff that grows to 20 ms; the
// wait hook is called once a call has waited a little.
void rm_wait_a_little(int n);
void rm_engine_stop_if_unused();
int64_t rm_now_us();
int rm_exec(const char* sql);  // SQLite rc
// The SQLite result of the statement that could not be prepared just now
// (a lock on the schema, a schema another process changed, ...).
int rm_prepare_rc();

// Finalizes the file's statements (they are made again on next use).
void rm_finalize_file(RmFile* f);
// Prepared statements of a file, made on first use; nullptr on failure.
sqlite3_stmt* rm_file_stmt(RmFile* f, int which);
sqlite3_stmt* rm_nav_stmt(RmFile* f, int key, int nav, bool key_only);
// UPDATE of the data and of the keys in `mask` (with their sequence numbers).
sqlite3_stmt* rm_update_stmt(RmFile* f, uint32_t mask);
// Resets the statement for a new use (dropping the file's live scan if it is one).
void rm_use(RmFile* f, sqlite3_stmt* st);
void rm_drop_live(RmFile* f);
void rm_drop_all_live();

// Attaches an existing file (or finds it attached); status.
int rm_attach(const char* name, RmFile** out);
// One position block less on the file; detaches it when that was the last.
void rm_release(RmFile* f);

// Transactions. A read runs inside rm_read_begin; a write between
// rm_write_begin and rm_write_end, which commits at once outside Begin/End.
int rm_read_begin();
void rm_read_end();
// After SQLITE_BUSY from a read: true when the read transaction was dropped
// and the read should simply run again.
bool rm_read_retry(int sqlite_rc);
int rm_write_begin(RmFile* f);
int rm_write_end(int status);
int rm_counters(RmFile* f);  // loads next_pos / next_seq inside the write transaction
int rm_begin_tran();
int rm_end_tran();
int rm_abort_tran();
// With on, the settings of a transaction that runs alone, made once it has
// begun; with off, once it is over, those of every other transaction again
// (sqlite_alone.cpp).
void rm_alone_settings(bool on);
// Removes the super-journals in the current directory that a process killed
// while committing left behind (sqlite_cleanup.cpp).
void rm_clean_super_journals();

// ---- The records a write transaction knows (sqlite_rows.cpp) --------------------------

// Whether records are kept now: inside Begin/End on the company database.
bool rm_rows_on();
// The record at pos, or nullptr when it is not known.
const RmRow* rm_row(RmFile* f, int64_t pos);
// The position of the record whose unique key `key` has the value given, 0
// when it is not known.
int64_t rm_row_by_key(RmFile* f, int key, const uint8_t* value);
// The record at pos is now data (n bytes), with the sequence numbers of
// known (bit k: seq[k]); kept while there is room, or when it is kept already.
void rm_row_put(RmFile* f, int64_t pos, const uint8_t* data, int n, const int64_t* seq,
                uint32_t known);
// The record at pos is gone (or no longer known).
void rm_row_drop(RmFile* f, int64_t pos);
// Forgets every record: the transaction has ended, or a statement failed in it.
void rm_rows_forget();

// ---- The company database (sqlite_company.cpp) ---------------------------------------

// rm_engine_start, rm_attach and Create in the company layout.
int rm_company_start(bool create);
int rm_company_attach(const char* name, RmFile** out);
int rm_company_create(const char* name, const RmLayout& layout);
// The connection is open on the company database of another directory than
// the current one (the process moved while it had files open there).
bool rm_company_elsewhere();
// A connection opened for writing met a directory that has become
// read-only: it is opened again for reading only (the files stay open, their
// writes are 46). True when that was done.
bool rm_company_reopen_read_only();
// A write transaction has committed and still holds the writer lock: the
// log is checkpointed when it has grown long. Only here, under that lock: a
// checkpoint beside another process's write that starts the log again from
// its beginning can put an older copy of a page back into the database
// (a save seen as lost).
void rm_company_checkpoint();
// A write transaction has committed and given back the writer lock: the
// log is synced, so that the commit is durable. SQLite rc.
int rm_company_committed();
// This process has ended its read transaction: a write-ahead log grown long
// while snapshots held it is checkpointed and cut back, when no writer is
// at work (the writer lock taken without waiting).
void rm_company_reader_gone();
// The statements that make data file table `table` of the company database,
// and the catalogue's.
std::string rm_company_table_sql(const std::string& table, const RmLayout& layout);
extern const char* const RM_CATALOGUE_SQL;
// The first data of a company in directory dir: "VANTOR.DB", or the name of a
// database file there; "" for none.
std::string rm_data_in(const std::string& dir);
// Whether the current directory is laid out as one company database: it
// holds VANTOR.DB, or neither .recman nor any database file of its own.
bool rm_company_layout_here();

// ---- The period lock of a directory of separate files (sqlite_period.cpp) -------------

// Shared for a report, exclusive for a transaction that runs alone; when it
// has to wait, ends the process's shared reads first and waits under the
// wait hook. Status.
int rm_period_lock(bool exclusive);
// Gives it back (only when held exclusive, with exclusive_only).
void rm_period_unlock(bool exclusive_only);

// ---- Create (sqlite_create.cpp) -------------------------------------------------------------

// Replaces NAME by an empty data file of that layout; status.
int rm_create_file(const char* name, const RmLayout& layout);
