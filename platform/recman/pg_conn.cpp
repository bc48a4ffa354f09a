// The PostgreSQL engine's connection: statements, waits, statuses and transactions.
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/recman/pg_internal.h"

PgEngine pg;

namespace {

// A call that has had no answer for this long shows the busy indicator: it
// waits for another session's lock (or for a slow server).
const int WAIT_HOOK_MS = 100;

void quiet(void*, const char*) {}

uint64_t be64(int64_t v) {
    uint64_t u = uint64_t(v), r = 0;
    for (int i = 0; i < 8; i++) r = (r << 8) | ((u >> (8 * i)) & 0xFF);
    return r;
}

// The connection is gone: whatever the server held of ours is rolled back.
// The server's last word (res: the result that ended it) is the reason.
void lost(const PGresult* res = nullptr) {
    const char* said = res ? PQresultErrorMessage(res) : "";
    if (!*said && pg.conn) said = PQerrorMessage(pg.conn);
    rm_set_error(*said ? said : "the connection to the server was lost", true);
    if (pg.conn) PQfinish(pg.conn);
    pg.conn = nullptr;
    pg.prepared.clear();
    if (pg.tran == PG_EXPLICIT) {
        pg.tran_failed = true;
        rm_tran_settled(false);
    } else {
        pg.tran = PG_NONE;
    }
}

// Waits for the answer to what was sent, showing the busy indicator once the
// wait is long; the last result, or nullptr when the connection is lost.
PGresult* collect() {
    int fd = PQsocket(pg.conn);
    while (PQisBusy(pg.conn)) {
        pollfd p{fd, POLLIN, 0};
        int n = poll(&p, 1, WAIT_HOOK_MS);
        if (n == 0) rm_waiting();
        if (n < 0) continue;
        if (!PQconsumeInput(pg.conn)) break;
    }
    PGresult* last = nullptr;
    while (PGresult* r = PQgetResult(pg.conn)) {
        if (last) PQclear(last);
        last = r;
    }
    if (!last || PQstatus(pg.conn) != CONNECTION_OK) {
        lost(last);
        if (last) PQclear(last);
        return nullptr;
    }
    return last;
}

struct Shutdown {
    ~Shutdown() {
        if (pg.conn && pg.pid == getpid()) PQfinish(pg.conn);
        pg.conn = nullptr;
        for (PgFile* f : pg.files) delete f;
        pg.files.clear();
    }
} shutdown;

}  // namespace

std::string pg_ident(const std::string& name) {
    std::string q = "\"";
    for (char ch : name) {
        if (ch == '"') q += '"';
        q += ch;
    }
    return q + "\"";
}

int pg_connect() {
    if (pg.conn && pg.pid != getpid()) {
        // Inherited over fork: the socket is the parent's session; leave it to the parent.
        close(PQsocket(pg.conn));
        pg.conn = nullptr;
        pg.prepared.clear();
        pg.tran = PG_NONE;
        pg.tran_failed = false;
    }
    if (pg.conn) {
        if (PQstatus(pg.conn) == CONNECTION_OK) return BS_SUCCESS;
        lost();
    }
    const char* dsn = getenv("VANTOR_DATABASE");
    const char* schema = getenv("VANTOR_SCHEMA");
    pg.schema_name = schema && *schema ? schema : PG_DEFAULT_SCHEMA;
    pg.schema = pg_ident(pg.schema_name);
    PGconn* c = PQconnectdb(dsn ? dsn : "");
    if (!c || PQstatus(c) != CONNECTION_OK) {
        // Once connected, a connection that cannot be made again is still the lost one.
        rm_set_error(c ? PQerrorMessage(c) : "out of memory", pg.ever_connected);
        if (c) PQfinish(c);
        return pg.ever_connected ? BS_IO_ERROR : BS_INACTIVE;
    }
    PQsetNoticeProcessor(c, quiet, nullptr);
    pg.conn = c;
    pg.pid = getpid();
    pg.ever_connected = true;
    pg.prepared.clear();
    if (pg.tran != PG_EXPLICIT) pg.tran = PG_NONE;
    return BS_SUCCESS;
}

void pg_disconnect_if_unused() {
    if (!pg.conn || pg.tran == PG_EXPLICIT) return;
    for (PgFile* f : pg.files)
        if (f->refs > 0) return;
    pg_read_end();
    if (pg.conn && pg.pid == getpid()) PQfinish(pg.conn);
    pg.conn = nullptr;
    pg.prepared.clear();
    pg.tran = PG_NONE;
}

PGresult* pg_run(const std::string& name, const std::string& sql, const std::vector<PgArg>& args) {
    if (!pg.conn) return nullptr;
    int n = int(args.size());
    std::vector<Oid> types(n);
    std::vector<const char*> vals(n);
    std::vector<int> lens(n), fmts(n, 1);
    std::vector<uint64_t> nums(n);
    for (int i = 0; i < n; i++) {
        const PgArg& a = args[i];
        if (a.kind == PgArg::INT8) {
            types[i] = 20;  // int8
            nums[i] = be64(a.num);
            vals[i] = reinterpret_cast<const char*>(&nums[i]);
            lens[i] = 8;
        } else {
            types[i] = a.kind == PgArg::BYTES ? 17 : 25;  // bytea, text
            // libpq takes a null value pointer as SQL NULL: an empty value needs a place.
            vals[i] = a.len > 0 ? static_cast<const char*>(a.data) : "";
            lens[i] = a.len;
        }
    }
    if (!pg.prepared.count(name)) {
        if (!PQsendPrepare(pg.conn, name.c_str(), sql.c_str(), n, types.data())) {
            lost();
            return nullptr;
        }
        PGresult* r = collect();
        if (!r) return nullptr;
        if (PQresultStatus(r) != PGRES_COMMAND_OK) return r;
        PQclear(r);
        pg.prepared.insert(name);
    }
    if (!PQsendQueryPrepared(pg.conn, name.c_str(), n, vals.data(), lens.data(), fmts.data(), 1)) {
        lost();
        return nullptr;
    }
    return collect();
}

int pg_exec(const std::string& sql) {
    if (!pg.conn) return BS_IO_ERROR;
    if (!PQsendQuery(pg.conn, sql.c_str())) {
        lost();
        return BS_IO_ERROR;
    }
    PGresult* r = collect();
    int status = pg_status(r);
    PQclear(r);
    return status;
}

namespace {

int status_of(const PGresult* res) {
    const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
    std::string s = state ? state : "";
    if (s == "23505") return BS_DUPLICATE_KEY;
    if (s == "42501" || s == "25006")
        return BS_ACCESS_DENIED;  // no right to write; read-only server
    if (s == "40P01" || s == "55P03" || s == "40001") return BS_RECORD_IN_USE;
    if (s == "53100" || s == "2200H") return BS_DISK_FULL;  // disk full; positions used up
    if (s == "25P02") return BS_TRANSACTION_ERROR;
    if (s == "42P01" || s == "42703" || s == "3F000") return BS_NOT_RECMAN_FILE;
    return BS_IO_ERROR;
}

}  // namespace

int pg_status(const PGresult* res) {
    if (!res) return BS_IO_ERROR;
    ExecStatusType t = PQresultStatus(res);
    if (t == PGRES_COMMAND_OK || t == PGRES_TUPLES_OK) return BS_SUCCESS;
    int status = status_of(res);
    // A duplicate or another session's lock the program words itself; the
    // server's words are the reason of the others.
    if (status != BS_DUPLICATE_KEY && status != BS_RECORD_IN_USE)
        rm_set_error(PQresultErrorMessage(res));
    return status;
}

int pg_failed(PGresult* res) {
    int status = pg_status(res);
    if (res) PQclear(res);
    if (status == BS_SUCCESS) return status;
    if (pg.tran == PG_READ && pg.conn) {
        pg.tran = PG_NONE;
        pg_exec("ROLLBACK");
    }
    if (pg.tran == PG_EXPLICIT && !pg.tran_failed) {
        // The server has aborted the transaction: end it there, fail it here.
        pg.tran_failed = true;
        if (pg.conn) pg_exec("ROLLBACK");
        rm_tran_settled(false);
    }
    return status;
}

int64_t pg_int8(const PGresult* res, int row, int col) {
    if (PQgetisnull(res, row, col) || PQgetlength(res, row, col) != 8) return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(PQgetvalue(res, row, col));
    uint64_t v = 0;
    for (int i = 0; i < 8; i++) v = (v << 8) | p[i];
    return int64_t(v);
}

int pg_read_begin() {
    if (pg.tran != PG_NONE) return BS_SUCCESS;
    int status = pg_connect();
    if (status) return status;
    status = pg_exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    if (status == BS_SUCCESS) pg.tran = PG_READ, pg.snapshot++;
    return status;
}

void pg_read_end() {
    if (pg.tran != PG_READ) return;
    pg.tran = PG_NONE;
    if (pg.conn && pg_exec("COMMIT") != BS_SUCCESS && pg.conn) pg_exec("ROLLBACK");
}

int pg_write_begin() {
    if (pg.tran == PG_EXPLICIT) return pg.tran_failed ? BS_TRANSACTION_ERROR : BS_SUCCESS;
    pg_read_end();
    return pg_connect();
}

int pg_begin_tran(bool alone) {
    if (pg.tran == PG_EXPLICIT) return BS_TRANSACTION_ERROR;
    pg_read_end();
    int status = pg_connect();
    if (status) return status;
    status = pg_exec("BEGIN");
    if (status) return status;
    // The schema's lock, Begin to End: shared by every transaction, so that
    // saves run side by side (the rows they write are locked by the
    // statements that write them; a deadlock or a serialization failure
    // comes back as 84, and the program runs the save again); held alone by
    // a transaction over whole files (End of period, a copy), which waits for
    // the others to end and makes them wait. Reads, and writes on their own,
    // go on beside it.
    PGresult* r =
        alone ? pg_run("alone", "SELECT pg_advisory_xact_lock(7405932, hashtext($1))",
                       {PgArg::text(pg.schema_name)})
              : pg_run("shared", "SELECT pg_advisory_xact_lock_shared(7405932, hashtext($1))",
                       {PgArg::text(pg.schema_name)});
    status = pg_status(r);
    if (r) PQclear(r);
    if (status) {
        if (pg.conn) pg_exec("ROLLBACK");
        return status;
    }
    pg.tran = PG_EXPLICIT;
    pg.tran_failed = false;
    return BS_SUCCESS;
}

int pg_end_tran() {
    if (pg.tran != PG_EXPLICIT) return BS_TRANSACTION_ERROR;
    if (pg.tran_failed) {
        pg.tran = PG_NONE;
        pg.tran_failed = false;
        pg_disconnect_if_unused();
        return BS_TRANSACTION_ERROR;
    }
    PGresult* r = nullptr;
    int status = BS_IO_ERROR;
    if (pg.conn && PQsendQuery(pg.conn, "COMMIT")) {
        r = collect();
        status = pg_status(r);
        // A commit the server refused (a deferred check) ends in a rollback.
        if (r && PQresultStatus(r) == PGRES_COMMAND_OK && strcmp(PQcmdStatus(r), "ROLLBACK") == 0)
            status = BS_TRANSACTION_ERROR;
        PQclear(r);
    }
    bool kept = status == BS_SUCCESS;
    if (pg.conn && !kept && PQtransactionStatus(pg.conn) != PQTRANS_IDLE) pg_exec("ROLLBACK");
    pg.tran = PG_NONE;
    pg.tran_failed = false;
    rm_tran_settled(kept);
    pg_disconnect_if_unused();
    return status;
}

int pg_abort_tran() {
    if (pg.tran != PG_EXPLICIT) return BS_TRANSACTION_ERROR;
    if (!pg.tran_failed && pg.conn) pg_exec("ROLLBACK");
    pg.tran = PG_NONE;
    pg.tran_failed = false;
    rm_tran_settled(false);
    pg_disconnect_if_unused();
    return BS_SUCCESS;
}
