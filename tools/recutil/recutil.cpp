// recutil: looks into the record manager's data files.
//
//   recutil stat FILE            the file's layout and record count
//   recutil dump FILE [--key N]  every record, in position order or key N's order
//   recutil check FILE           SQLite's integrity check, and every record's
//                                key values derived again from its bytes
//   recutil check                the whole company database (VANTOR.DB): its
//                                integrity check, then every data file in it
//
// Exit status 0 on success; on a missing, foreign or damaged file (or a check
// that fails) one line "recutil: FILE: what is wrong" on stderr and status 1;
// status 2 for a wrong command line.
//
// Output of stat, one item a line:
//   file: PRODUCT.MST
//   record length: 380
//   page size: 2560
//   file flags: 1 variable
//   keys: 4
//   key 0: length 17, unique modifiable, segments 1
//     segment 1: position 1, length 17, flags 2
//   key 2: length 28, duplicates modifiable, segments 2
//     segment 1: position 59, length 11, flags 19
//     segment 2: position 1, length 17, flags 3
//   records: 1234
// ("file flags: 0 fixed" for a fixed-length file; a key's words are
// "unique" or "duplicates", then "modifiable" when it is.)
//
// Output of dump, one line a record: the position, the length, and the bytes,
// printable ASCII as itself and every other byte (backslash too) as \xHH:
//   1 20 AAAA\x00\x00xxxx012345678901
//
// Output of check: "ok: N records" on success.
//
// In a directory that holds the company database (VANTOR.DB) FILE is a data
// file in it, by its file name. With VANTOR_DATABASE set (a PostgreSQL connection string,
// VANTOR_SCHEMA the schema, default vantor) FILE is a data file of the schema, by its file name or
// by its table name.
#include "tools/recutil/recutil.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/recman/sqlite_engine.h"

const char* file_name = "";

namespace {

int fail(const char* what) { return recutil_fail(what); }

int fail_sql(sqlite3* db, const char* doing) {
    std::string m = std::string(doing) + ": " + sqlite3_errmsg(db);
    return fail(m.c_str());
}

struct Db {
    sqlite3* db = nullptr;
    RmLayout layout{};
    // Where the file's records and counters are: in a file of its own, or
    // in the company database (its table and its catalogue row).
    std::string rec = "rec";
    std::string meta = "meta WHERE id = 1";
    bool company = false;
    ~Db() { sqlite3_close(db); }
};

const char* COMPANY_DB = "VANTOR.DB";

// Opens a database file read-write (so that a journal or log left by a
// crash is rolled back or recovered before reading), else read-only.
int open_db(const std::string& path, Db* d) {
    int rc = sqlite3_open_v2(path.c_str(), &d->db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(d->db);
        d->db = nullptr;
        rc = sqlite3_open_v2(path.c_str(), &d->db, SQLITE_OPEN_READONLY, nullptr);
    }
    if (rc != SQLITE_OK) return fail_sql(d->db, "cannot open");
    sqlite3_busy_timeout(d->db, 10000);
    // The company database's log stays when this is its last connection, as
    // the program leaves it: a reader that may not write needs it there.
    int persist = 1;
    sqlite3_file_control(d->db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    return 0;
}

std::string quoted(const std::string& name) {
    std::string q = "\"";
    for (char ch : name) {
        if (ch == '"') q += '"';
        q += ch;
    }
    return q + "\"";
}

// Data file `name` of the company database; 0 or the exit status.
int open_in_company(const char* name, Db* d) {
    d->company = true;
    if (int status = open_db(std::string("./") + COMPANY_DB, d)) return status;
    // Every query of the command reads one state of the company.
    sqlite3_exec(d->db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(d->db,
                           "SELECT id, magic, version, block FROM vantor_files WHERE name = ?1", -1,
                           &st, nullptr) != SQLITE_OK)
        return fail_sql(d->db, "not a company database");
    sqlite3_bind_text(st, 1, name, -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) {
        sqlite3_finalize(st);
        return rc == SQLITE_DONE ? fail("no such data file in VANTOR.DB")
                                 : fail_sql(d->db, "damaged file");
    }
    long long id = sqlite3_column_int64(st, 0);
    const char* magic = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    bool ours = magic && strcmp(magic, RM_MAGIC) == 0 && sqlite3_column_int(st, 2) == RM_VERSION &&
                sqlite3_column_bytes(st, 3) <= RM_BLOCK_MAX &&
                rm_parse_block(static_cast<const uint8_t*>(sqlite3_column_blob(st, 3)),
                               sqlite3_column_bytes(st, 3), &d->layout) == 0;
    sqlite3_finalize(st);
    if (!ours) return fail("not a record manager file");
    d->rec = quoted(rm_table_name(id, name));
    d->meta = "vantor_files WHERE id = " + std::to_string(id);
    return 0;
}

// Opens FILE and reads its layout; 0 or the exit status.
int open_file(const char* name, Db* d) {
    struct stat sb;
    if (stat(COMPANY_DB, &sb) == 0) return open_in_company(name, d);
    if (stat(name, &sb) != 0) return fail("no such file");
    if (!S_ISREG(sb.st_mode)) return fail("not a regular file");
    if (sb.st_size == 0) return fail("empty file, not a record manager file");
    if (int status = open_db(rm_sql_path(name), d)) return status;
    int status = rm_load_layout(d->db, "main", &d->layout);
    if (status == BS_NOT_RECMAN_FILE) return fail("not a record manager file");
    if (status != BS_SUCCESS) return fail_sql(d->db, "damaged file");
    return 0;
}

std::string flag_words(const RmKey& k) {
    return std::string(k.dup ? "duplicates" : "unique") + (k.modifiable ? " modifiable" : "");
}

int cmd_stat(Db& d) {
    sqlite3_stmt* st = nullptr;
    long long count = -1;
    std::string sql = "SELECT count(*) FROM " + d.rec;
    if (sqlite3_prepare_v2(d.db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        count = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    if (count < 0) return fail_sql(d.db, "damaged file");
    return recutil_print_stat(d.layout, count);
}

}  // namespace

int recutil_print_stat(const RmLayout& sp, long long count) {
    printf("file: %s\n", file_name);
    printf("record length: %d\n", sp.rec_len);
    printf("page size: %d\n", sp.page_size);
    printf("file flags: %d %s\n", sp.file_flags,
           sp.file_flags & RF_VARIABLE ? "variable" : "fixed");
    printf("keys: %d\n", sp.nkeys);
    for (int k = 0; k < sp.nkeys; k++) {
        const RmKey& key = sp.key[k];
        printf("key %d: length %d, %s, segments %d\n", k, key.len, flag_words(key).c_str(),
               key.count);
        for (int i = 0; i < key.count; i++) {
            const RmSegment& s = sp.seg[key.first + i];
            printf("  segment %d: position %d, length %d, flags %d\n", i + 1, s.pos, s.len,
                   s.flags);
        }
    }
    printf("records: %lld\n", count);
    return 0;
}

void recutil_print_bytes(const uint8_t* p, int n) {
    for (int i = 0; i < n; i++) {
        if (p[i] >= 0x20 && p[i] < 0x7F && p[i] != '\\')
            putchar(p[i]);
        else
            printf("\\x%02X", p[i]);
    }
}

int recutil_fail(const char* what) {
    fprintf(stderr, "recutil: %s: %s\n", file_name, what);
    return 1;
}

namespace {

int cmd_dump(Db& d, int key) {
    const RmLayout& sp = d.layout;
    std::string sql = "SELECT pos, data FROM " + d.rec;
    if (key >= 0) {
        std::string n = std::to_string(key);
        sql += " ORDER BY k" + n + (sp.key[key].dup ? ", s" + n : std::string());
    } else {
        sql += " ORDER BY pos";
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(d.db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        return fail_sql(d.db, "damaged file");
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const uint8_t* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, 1));
        int n = sqlite3_column_bytes(st, 1);
        printf("%lld %d ", sqlite3_column_int64(st, 0), n);
        recutil_print_bytes(p, n);
        putchar('\n');
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return fail_sql(d.db, "damaged file");
    return 0;
}

// SQLite's integrity check of the whole database, or of one table of it; 0 or 1.
int integrity(Db& d, const std::string& table) {
    sqlite3_stmt* st = nullptr;
    std::string sql = "PRAGMA integrity_check" + (table.empty() ? "" : "(" + table + ")");
    if (sqlite3_prepare_v2(d.db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        return fail_sql(d.db, "damaged file");
    std::string verdict;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (verdict.empty()) verdict = t ? t : "";
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return fail_sql(d.db, "damaged file");
    if (verdict != "ok") return fail(("integrity check: " + verdict).c_str());
    return 0;
}

// The records of one file: key values, positions and counters; 0 or 1.
int check_records(Db& d, long long* records) {
    const RmLayout& sp = d.layout;
    sqlite3_stmt* st = nullptr;
    int rc;
    std::string sql = "SELECT pos";
    for (int k = 0; k < sp.nkeys; k++) {
        sql += ", k" + std::to_string(k);
        sql += sp.key[k].dup ? ", s" + std::to_string(k) : std::string(", 0");
    }
    sql += ", data FROM " + d.rec + " ORDER BY pos";
    if (sqlite3_prepare_v2(d.db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        return fail_sql(d.db, "damaged file");
    long long count = 0, max_pos = 0, max_seq = 0;
    std::vector<uint8_t> keys(sp.keys_len > 0 ? sp.keys_len : 1);
    char problem[200] = "";
    int data_col = 1 + 2 * sp.nkeys;
    while (!problem[0] && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        long long pos = sqlite3_column_int64(st, 0);
        const uint8_t* rec = static_cast<const uint8_t*>(sqlite3_column_blob(st, data_col));
        int n = sqlite3_column_bytes(st, data_col);
        count++;
        if (pos > max_pos) max_pos = pos;
        if (pos < 1 || pos > 0xFFFFFFFFLL) {
            snprintf(problem, sizeof problem, "record %lld: position out of range", pos);
            break;
        }
        if (n < sp.min_len || n > sp.max_len) {
            snprintf(problem, sizeof problem, "record %lld: length %d out of range", pos, n);
            break;
        }
        rm_all_keys(sp, rec, keys.data());
        for (int k = 0; k < sp.nkeys; k++) {
            const void* v = sqlite3_column_blob(st, 1 + 2 * k);
            int vn = sqlite3_column_bytes(st, 1 + 2 * k);
            if (vn != sp.key[k].len || memcmp(v, keys.data() + sp.key[k].off, vn) != 0) {
                snprintf(problem, sizeof problem, "record %lld: key %d differs from its bytes", pos,
                         k);
                break;
            }
            long long seq = sqlite3_column_int64(st, 2 + 2 * k);
            if (seq > max_seq) max_seq = seq;
        }
    }
    sqlite3_finalize(st);
    if (problem[0]) return fail(problem);
    if (rc != SQLITE_DONE) return fail_sql(d.db, "damaged file");

    long long next_pos = 0, next_seq = 0;
    sql = "SELECT next_pos, next_seq FROM " + d.meta;
    if (sqlite3_prepare_v2(d.db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        next_pos = sqlite3_column_int64(st, 0);
        next_seq = sqlite3_column_int64(st, 1);
    }
    sqlite3_finalize(st);
    if (next_pos <= max_pos) return fail("next position not past the last record");
    if (next_seq <= max_seq) return fail("next sequence number not past the last record");
    *records = count;
    return 0;
}

int cmd_check(Db& d) {
    long long count = 0;
    if (integrity(d, d.company ? d.rec : "") || check_records(d, &count)) return 1;
    printf("ok: %lld records\n", count);
    return 0;
}

// recutil check without a file: the whole company database, then each of its
// data files; one line a file, "ok: N files" at the end.
int check_company() {
    Db whole;
    file_name = COMPANY_DB;
    struct stat sb;
    if (stat(COMPANY_DB, &sb) != 0) return fail("no company database here");
    if (open_db(std::string("./") + COMPANY_DB, &whole)) return 1;
    sqlite3_exec(whole.db, "BEGIN", nullptr, nullptr, nullptr);
    if (integrity(whole, "")) return 1;
    std::vector<std::string> names;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(whole.db, "SELECT name FROM vantor_files ORDER BY id", -1, &st,
                           nullptr) != SQLITE_OK)
        return fail_sql(whole.db, "not a company database");
    while (sqlite3_step(st) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const std::string& n : names) {
        file_name = n.c_str();
        Db d;
        long long count = 0;
        if (open_in_company(n.c_str(), &d) || check_records(d, &count)) return 1;
        printf("%s: ok: %lld records\n", n.c_str(), count);
    }
    printf("ok: %zu files\n", names.size());
    return 0;
}

int usage() {
    fprintf(stderr,
            "usage: recutil stat FILE | dump FILE [--key N] | check [FILE] (see recutil --help)\n");
    return 2;
}

const char HELP[] =
    "Usage: recutil stat FILE | dump FILE [--key N] | check [FILE]\n"
    "       recutil --help | --version\n"
    "\n"
    "Looks into one of Vantor's data files (PRODUCT.MST, COMPANY.DAT, ...): a file\n"
    "of the current directory, or a data file in its company database VANTOR.DB:\n"
    "  stat FILE            the file's layout (record length, page size, flags,\n"
    "                       keys and their segments) and its record count\n"
    "  dump FILE [--key N]  every record, one a line: position, length, bytes\n"
    "                       (printable ASCII as itself, any other byte as \\xHH),\n"
    "                       in position order or in the order of key N\n"
    "  check FILE           the database's integrity check, and every record's key\n"
    "                       values derived again from its bytes\n"
    "  check                the whole company database VANTOR.DB: its integrity\n"
    "                       check, then every data file in it\n"
    "\n"
    "Exit status 0 on success, 1 for a missing, foreign or damaged file or a check\n"
    "that fails (one line on stderr says what), 2 for a wrong command line.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
        fputs(HELP, stdout);
        return 0;
    }
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        printf("recutil %s (release as of %s)\n", VANTOR_VERSION, VANTOR_RELEASE_DATE);
        return 0;
    }
    if (argc == 2 && strcmp(argv[1], "check") == 0 && !getenv("VANTOR_DATABASE"))
        return check_company();
    if (argc < 3) return usage();
    std::string cmd = argv[1];
    file_name = argv[2];
    int key = -1;
    if (cmd == "dump" && argc == 5 && strcmp(argv[3], "--key") == 0) {
        char* end = nullptr;
        key = int(strtol(argv[4], &end, 10));
        if (!*argv[4] || *end || key < 0) return usage();
    } else if (argc != 3) {
        return usage();
    }
    if (cmd != "stat" && cmd != "dump" && cmd != "check") return usage();
    if (const char* dsn = getenv("VANTOR_DATABASE"); dsn && *dsn) return recutil_pg(cmd, dsn, key);
    Db d;
    if (int status = open_file(file_name, &d)) return status;
    if (cmd == "stat") return cmd_stat(d);
    if (cmd == "check") return cmd_check(d);
    if (key >= d.layout.nkeys) return fail("no such key");
    return cmd_dump(d, key);
}
