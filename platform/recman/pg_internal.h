// The PostgreSQL engine, private to it: data files as tables of a PostgreSQL
// schema, chosen by VANTOR_DATABASE (a libpq connection string); VANTOR_SCHEMA
// names the schema (default "vantor").
//
//   record manager                PostgreSQL
//   ----------------------------  ----------------------------------------------------------
//   the data files                schema S; its catalogue table S.vantor_files holds one row
//                                 per file: id, name (the program's file name), magic,
//                                 version, the creation block (bytea)
//   data file NAME                table S.f<id>_<name folded to [a-z0-9_]>: the table name
//                                 follows from the catalogue id, never from the name alone
//   position                      column pos, from the sequence S.f<id>_..._n: non-zero,
//                                 32 bits (the sequence ends at 4294967295), never reused
//   key value of key K            column kK bytea NOT NULL, the segments' bytes concatenated;
//                                 bytea compares byte by byte, so its order is memcmp order
//   unique key K                  UNIQUE INDEX on (kK)
//   duplicate key K               column sK bigint, from the same sequence (the record's
//                                 position on insert, a fresh number when kK changes);
//                                 INDEX on (kK, sK), so duplicates run in insertion order
//   row version                   column ver, raised by every update: an Update or Delete
//                                 of a record whose version moved since this position block
//                                 read it is 80
//   transaction                   one server transaction (READ COMMITTED) holding the schema's
//                                 writer lock (an advisory lock) from Begin to End; its reads
//                                 lock the records they find (FOR UPDATE); a write outside
//                                 Begin/End is one statement, committed by the server
//   reads between key waits       one REPEATABLE READ READ ONLY transaction, ended by
//                                 recman_idle and before any write
//   another session's lock        the server's own wait for the row, under the busy
//                                 indicator; a deadlock inside Begin/End is 84
//   a lost connection             status 2; a transaction in progress is gone (End gives 36,
//                                 Abort succeeds) and the next call connects again
//
// Its connection, files, position blocks and the helpers its three parts
// share (pg_conn.cpp, pg_files.cpp, pg_ops.cpp).
#pragma once

#include <libpq-fe.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/recman/engine.h"
#include "platform/recman/pg_schema.h"

struct PgFile {
    int64_t id = 0;
    std::string name;
    std::string table;  // quoted and qualified
    std::string seq;    // the sequence as a quoted literal, for nextval()
    RmLayout layout{};
    int refs = 0;
};

// A row read ahead by a Get Next or Get Previous.
struct PgRow {
    int64_t pos, seq, ver;
    std::vector<uint8_t> bytes;  // the record, or the key value in the key-only form
};

struct PgCursor : RmCursor {
    PgFile* f = nullptr;  // the same file as RmCursor::file
    // The rows after the current one on the path, read in snapshot ahead_snap
    // by the same kind of Get; served until the snapshot ends.
    std::vector<PgRow> ahead;
    size_t ahead_at = 0;
    uint64_t ahead_snap = 0;
    int ahead_op = -1;
};

enum : int { PG_NONE, PG_READ, PG_EXPLICIT };

struct PgEngine {
    PGconn* conn = nullptr;
    pid_t pid = 0;  // the process that made conn
    bool ever_connected = false;
    std::string schema;       // quoted identifier
    std::string schema_name;  // as given
    int tran = PG_NONE;
    uint64_t snapshot = 0;                     // counts the read snapshots begun
    bool tran_failed = false;                  // the server transaction of Begin/End is gone
    std::unordered_set<std::string> prepared;  // statement names on this connection
    std::vector<PgFile*> files;
};

extern PgEngine pg;

// A bound value: bytes (bytea or text) or a 64-bit integer, sent in binary.
struct PgArg {
    enum Kind { BYTES, INT8, TEXT } kind;
    const void* data;
    int len;
    int64_t num;
    static PgArg bytes(const void* p, int n) { return {BYTES, p, n, 0}; }
    static PgArg int8(int64_t v) { return {INT8, nullptr, 8, v}; }
    static PgArg text(const std::string& s) { return {TEXT, s.c_str(), int(s.size()), 0}; }
};

// Connects when not connected; status (20 when the first connection fails, 2 later).
int pg_connect();
// Closes the connection when no file is open and no transaction runs.
void pg_disconnect_if_unused();
// Runs prepared statement `name` (prepared from sql on first use on this
// connection) with binary results; nullptr when the connection is lost. The
// caller clears the result.
PGresult* pg_run(const std::string& name, const std::string& sql, const std::vector<PgArg>& args);
// Runs plain SQL text made only of fixed words and quoted identifiers; status.
int pg_exec(const std::string& sql);
// The status of a result (0 for success); a lost connection is 2.
int pg_status(const PGresult* res);
// The status of a failed statement, and what it does to a Begin/End: its
// server transaction is rolled back and later writes are 36.
int pg_failed(PGresult* res);
int64_t pg_int8(const PGresult* res, int row, int col);

// Transactions.
int pg_read_begin();  // the read snapshot, unless Begin/End runs
void pg_read_end();
int pg_write_begin();  // ends the snapshot; 36 after a failed Begin/End
// Begin; alone: no other session's transaction runs beside this one.
int pg_begin_tran(bool alone);
int pg_end_tran();
int pg_abort_tran();

// Files (pg_files.cpp).
int pg_open_file(const std::string& name, PgFile** out);
void pg_release(PgFile* f);
int pg_create_file(const std::string& name, const RmLayout& layout);
