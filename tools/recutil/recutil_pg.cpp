// recutil on a PostgreSQL schema: the same stat, dump and check as for a
// file, on the table the catalogue names for FILE.
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/recman/engine.h"
#include "platform/recman/pg_schema.h"
#include "tools/recutil/recutil.h"

namespace {

// Carries out stat, dump and check against a PostgreSQL schema. recutil_pg opens the one
// connection the helpers share, open_table turns the name on the command line into a layout and
// quoted table names, and then count_of, check or dump runs inside a read-only snapshot. Queries
// sent through query come back in binary, so integers are decoded by int8_at. Errors are reported
// where they occur, and callers just pass the nonzero status up.
PGconn* conn = nullptr;

// Binary integers arrive with the high byte first, so bytes ending 01 02 give 258. Null or a width
// other than 8 gives 0, which is why queries cast narrower values to int8.
int64_t int8_at(PGresult* r, int row, int col) {
    if (PQgetisnull(r, row, col) || PQgetlength(r, row, col) != 8) return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(PQgetvalue(r, row, col));
    uint64_t v = 0;
    for (int i = 0; i < 8; i++) v = (v << 8) | p[i];
    return int64_t(v);
}

// Runs sql with text parameters; binary results. nullptr (after the message) on failure.
PGresult* query(const std::string& sql, const std::vector<std::string>& params = {}) {
    // These pointers borrow from params, which must stay unchanged until PQexecParams returns.
    std::vector<const char*> vals;
    for (const std::string& p : params) vals.push_back(p.c_str());
    PGresult* r = PQexecParams(conn, sql.c_str(), int(vals.size()), nullptr, vals.data(), nullptr,
                               nullptr, 1);
    // The caller owns the returned result and must PQclear it.
    if (PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK) return r;
    // Copied now because the message belongs to the result cleared below.
    std::string m = std::string("damaged table: ") + PQresultErrorMessage(r);
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    PQclear(r);
    recutil_fail(m.c_str());
    return nullptr;
}

struct Table {
    RmLayout layout{};
    std::string table;  // quoted, qualified
    // Quoted and qualified name of the sequence whose last value check compares with the stored
    // numbers.
    std::string seq;
};

// Fills t from the catalogue row for file_name and returns 0 or 1. If one row matches by file name
// and another by table name, the file name wins through the descending sort.
int open_table(Table* t) {
    const char* s = getenv("VANTOR_SCHEMA");
    std::string schema = pg_ident(s && *s ? s : PG_DEFAULT_SCHEMA);
    std::string cat = schema + "." + pg_ident(PG_CATALOGUE);
    const char* val = cat.c_str();
    // to_regclass gives null for an unknown name instead of an error, so a schema without a
    // catalogue gets its own message. This call asks for text results, hence the test for 't'.
    PGresult* r = PQexecParams(conn, "SELECT to_regclass($1) IS NOT NULL", 1, nullptr, &val,
                               nullptr, nullptr, 0);
    bool have = PQresultStatus(r) == PGRES_TUPLES_OK && PQgetvalue(r, 0, 0)[0] == 't';
    PQclear(r);
    if (!have) return recutil_fail("no such file (the schema holds no data files)");
    // By the program's file name, or by the table's name.
    r = query("SELECT id, name, magic, version::int8, block FROM " + cat +
                  " WHERE name = $1 OR tbl = $1 ORDER BY name = $1 DESC LIMIT 1",
              {file_name});
    if (!r) return 1;
    if (PQntuples(r) != 1) return PQclear(r), recutil_fail("no such file");
    int64_t id = int8_at(r, 0, 0);
    // Copied out because the values point into the result, which is cleared before the name is
    // used.
    std::string name(PQgetvalue(r, 0, 1), PQgetlength(r, 0, 1));
    std::string magic(PQgetvalue(r, 0, 2), PQgetlength(r, 0, 2));
    int len = PQgetlength(r, 0, 4);
    // The && order matters: magic, version and block length must pass before the block is parsed.
    bool ok =
        magic == RM_MAGIC && int8_at(r, 0, 3) == RM_VERSION && len <= RM_BLOCK_MAX &&
        rm_parse_block(reinterpret_cast<const uint8_t*>(PQgetvalue(r, 0, 4)), len, &t->layout) == 0;
    PQclear(r);
    if (!ok) return recutil_fail("not a record manager file");
    // Built from the catalogue's id and name, not file_name, since the user may have typed the
    // table name.
    std::string tbl = pg_table_name(id, name);
    t->table = schema + "." + pg_ident(tbl);
    t->seq = schema + "." + pg_ident(tbl + "_n");
    return 0;
}

int count_of(const Table& t, long long* n) {
    PGresult* r = query("SELECT count(*) FROM " + t.table);
    if (!r) return 1;
    *n = int8_at(r, 0, 0);
    PQclear(r);
    return 0;
}

// The key must be -1 or below nkeys, as it indexes the layout unchecked. Among equal values of a
// duplicate key, the s column settles the order.
int dump(const Table& t, int key) {
    const RmLayout& sp = t.layout;
    std::string sql = "SELECT pos, data FROM " + t.table;
    if (key >= 0) {
        std::string n = std::to_string(key);
        sql += " ORDER BY k" + n + (sp.key[key].dup ? ", s" + n : std::string());
    } else {
        sql += " ORDER BY pos";
    }
    PGresult* r = query(sql);
    if (!r) return 1;
    for (int i = 0; i < PQntuples(r); i++) {
        int n = PQgetlength(r, i, 1);
        printf("%lld %d ", static_cast<long long>(int8_at(r, i, 0)), n);
        recutil_print_bytes(reinterpret_cast<const uint8_t*>(PQgetvalue(r, i, 1)), n);
        putchar('\n');
    }
    PQclear(r);
    return 0;
}

// Stops at the first bad record, and prints the ok line only after the sequence test has passed as
// well.
int check(const Table& t) {
    const RmLayout& sp = t.layout;
    std::string sql = "SELECT pos, ver";
    for (int k = 0; k < sp.nkeys; k++) {
        sql += ", k" + std::to_string(k);
        // A unique key has no s column, so a zero stands in and each key takes two columns. With 3
        // keys, the values are in columns 2, 4 and 6, and data is in column 8.
        sql += sp.key[k].dup ? ", s" + std::to_string(k) : std::string(", 0::int8");
    }
    sql += ", data FROM " + t.table + " ORDER BY pos";
    PGresult* r = query(sql);
    if (!r) return 1;
    long long max_num = 0;
    std::vector<uint8_t> keys(sp.keys_len > 0 ? sp.keys_len : 1);
    char problem[200] = "";
    int data_col = 2 + 2 * sp.nkeys;
    int rows = PQntuples(r);
    for (int i = 0; i < rows && !problem[0]; i++) {
        long long pos = int8_at(r, i, 0);
        const uint8_t* rec = reinterpret_cast<const uint8_t*>(PQgetvalue(r, i, data_col));
        int n = PQgetlength(r, i, data_col);
        // Positions and duplicate sequence numbers feed one maximum, because both are held against
        // the same sequence at the end.
        if (pos > max_num) max_num = pos;
        if (pos < 1 || pos > 0xFFFFFFFFLL) {
            snprintf(problem, sizeof problem, "record %lld: position out of range", pos);
            break;
        }
        if (n < sp.min_len || n > sp.max_len) {
            snprintf(problem, sizeof problem, "record %lld: length %d out of range", pos, n);
            break;
        }
        if (int8_at(r, i, 1) < 1) {
            snprintf(problem, sizeof problem, "record %lld: no row version", pos);
            break;
        }
        rm_all_keys(sp, rec, keys.data());
        for (int k = 0; k < sp.nkeys; k++) {
            int vn = PQgetlength(r, i, 2 + 2 * k);
            // Comparing lengths first keeps memcmp within both the stored value and the derived
            // key.
            if (vn != sp.key[k].len ||
                memcmp(PQgetvalue(r, i, 2 + 2 * k), keys.data() + sp.key[k].off, vn) != 0) {
                snprintf(problem, sizeof problem, "record %lld: key %d differs from its bytes", pos,
                         k);
                // Leaves only the key loop; the record loop then ends because problem is set.
                break;
            }
            long long seq = int8_at(r, i, 3 + 2 * k);
            if (seq > max_num) max_num = seq;
        }
    }
    PQclear(r);
    if (problem[0]) return recutil_fail(problem);
    r = query("SELECT last_value FROM " + t.seq);
    if (!r) return 1;
    long long last = int8_at(r, 0, 0);
    PQclear(r);
    // Equality passes, since last_value is the last number handed out: a highest number of 7 needs
    // a last value of 7 or more.
    if (max_num > last) return recutil_fail("position sequence not past the last record");
    printf("ok: %d records\n", rows);
    return 0;
}

}  // namespace

int recutil_pg(const std::string& cmd, const char* dsn, int key) {
    conn = PQconnectdb(dsn);
    if (PQstatus(conn) != CONNECTION_OK) {
        std::string m = std::string("cannot connect: ") + PQerrorMessage(conn);
        while (!m.empty() && m.back() == '\n') m.pop_back();
        // A failed connection still has to be freed, and only after its message has been copied.
        PQfinish(conn);
        return recutil_fail(m.c_str());
    }
    Table t;
    int status = open_table(&t);
    // One snapshot for the whole look.
    if (!status) PQclear(PQexec(conn, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    if (!status) {
        if (cmd == "stat") {
            long long n = 0;
            status = count_of(t, &n);
            if (!status) status = recutil_print_stat(t.layout, n);
        } else if (cmd == "check") {
            status = check(t);
        } else if (key >= t.layout.nkeys) {
            status = recutil_fail("no such key");
        } else {
            status = dump(t, key);
        }
    }
    // Closing the connection also ends the open transaction, which has nothing to commit.
    PQfinish(conn);
    return status;
}
