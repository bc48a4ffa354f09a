// vanaux copy: data files between the current directory and a PostgreSQL
// schema, through the two engines' own layouts.
#include "platform/recman/copy.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/recman/pg_internal.h"
#include "platform/recman/sqlite_engine.h"

namespace {

struct SqliteFile {
    std::string name;
    sqlite3* db = nullptr;
    RmLayout layout{};
};

int64_t big(int64_t a, int64_t b) { return a > b ? a : b; }

std::string sqlite_error(const SqliteFile& f, const char* doing) {
    return f.name + ": " + doing + ": " + sqlite3_errmsg(f.db);
}

// The data files of the current directory, each opened read-only and in a
// read transaction.
bool list_sqlite(std::vector<SqliteFile>* out, std::string* error) {
    DIR* d = opendir(".");
    if (!d) return *error = "cannot read the current directory", false;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        struct stat sb;
        if (e->d_name[0] == '.' || stat(e->d_name, &sb) != 0 || !S_ISREG(sb.st_mode) ||
            sb.st_size == 0)
            continue;
        names.push_back(e->d_name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        SqliteFile f;
        f.name = n;
        if (sqlite3_open_v2(rm_sql_path(n.c_str()).c_str(), &f.db, SQLITE_OPEN_READONLY, nullptr) !=
                SQLITE_OK ||
            rm_load_layout(f.db, "main", &f.layout) != BS_SUCCESS) {
            sqlite3_close(f.db);
            continue;  // not a data file
        }
        sqlite3_busy_timeout(f.db, 10000);
        if (sqlite3_exec(f.db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
            *error = sqlite_error(f, "cannot read");
            sqlite3_close(f.db);
            return false;
        }
        out->push_back(f);
    }
    return true;
}

void close_all(std::vector<SqliteFile>& files) {
    for (SqliteFile& f : files) sqlite3_close(f.db);
    files.clear();
}

// One file's rows into its new table, and its sequence past every number.
int copy_rows_up(SqliteFile& src, PgFile* f, std::string* error) {
    const RmLayout& sp = src.layout;
    std::string cols = "pos, ver", vals = "$1, 1";
    int n = 1;
    std::string sel = "SELECT pos";
    for (int k = 0; k < sp.nkeys; k++) {
        cols += ", k" + std::to_string(k);
        vals += ", $" + std::to_string(++n);
        if (sp.key[k].dup) {
            cols += ", s" + std::to_string(k);
            vals += ", $" + std::to_string(++n);
            sel += ", s" + std::to_string(k);
        } else {
            sel += ", 0";
        }
    }
    vals += ", $" + std::to_string(++n);
    sel += ", data FROM rec ORDER BY pos";
    std::string ins = "INSERT INTO " + f->table + "(" + cols + ", data) VALUES(" + vals + ")";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(src.db, sel.c_str(), -1, &st, nullptr) != SQLITE_OK)
        return *error = sqlite_error(src, "damaged file"), 1;
    int64_t top = 0;
    std::vector<uint8_t> keys(sp.keys_len);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        int64_t pos = sqlite3_column_int64(st, 0);
        const uint8_t* rec = static_cast<const uint8_t*>(sqlite3_column_blob(st, 1 + sp.nkeys));
        int len = sqlite3_column_bytes(st, 1 + sp.nkeys);
        if (!rec || len < sp.min_len) {
            sqlite3_finalize(st);
            return *error = src.name + ": record " + std::to_string(pos) + " too short", 1;
        }
        rm_all_keys(sp, rec, keys.data());
        std::vector<PgArg> args = {PgArg::int8(pos)};
        top = big(top, pos);
        for (int k = 0; k < sp.nkeys; k++) {
            args.push_back(PgArg::bytes(keys.data() + sp.key[k].off, sp.key[k].len));
            if (sp.key[k].dup) {
                int64_t seq = sqlite3_column_int64(st, 1 + k);
                args.push_back(PgArg::int8(seq));
                top = big(top, seq);
            }
        }
        args.push_back(PgArg::bytes(rec, len));
        PGresult* r = pg_run("copy" + std::to_string(f->id), ins, args);
        int status = pg_status(r);
        if (status) {
            *error = src.name + ": " + (r ? PQresultErrorMessage(r) : "connection lost");
            if (r) PQclear(r);
            sqlite3_finalize(st);
            return 1;
        }
        PQclear(r);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return *error = sqlite_error(src, "damaged file"), 1;
    // The file's own counters may be further on than its records.
    sqlite3_stmt* m = nullptr;
    if (sqlite3_prepare_v2(src.db, "SELECT next_pos, next_seq FROM meta WHERE id = 1", -1, &m,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(m) == SQLITE_ROW)
        top = big(top, big(sqlite3_column_int64(m, 0), sqlite3_column_int64(m, 1)) - 1);
    sqlite3_finalize(m);
    PGresult* r =
        pg_run("setval" + std::to_string(f->id), "SELECT setval(" + f->seq + ", $1, $2::int8 > 0)",
               {PgArg::int8(top > 0 ? top : 1), PgArg::int8(top > 0 ? 1 : 0)});
    int status = pg_status(r);
    if (status) *error = f->name + ": " + (r ? PQresultErrorMessage(r) : "connection lost");
    if (r) PQclear(r);
    return status ? 1 : 0;
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

void use_server(const std::string& dsn, const std::string& schema) {
    setenv("VANTOR_DATABASE", dsn.c_str(), 1);
    setenv("VANTOR_SCHEMA", schema.c_str(), 1);
}

std::string server_error(const char* doing) {
    std::string m = pg.conn ? trimmed(PQerrorMessage(pg.conn)) : "";
    return std::string(doing) + (m.empty() ? "" : ": " + m);
}

}  // namespace

int recman_copy_to_server(const std::string& dsn, const std::string& schema, std::string* error,
                          int* files) {
    *files = 0;
    std::vector<SqliteFile> src;
    if (!list_sqlite(&src, error)) return close_all(src), 1;
    if (src.empty()) return *error = "the current directory holds no data files", 1;
    use_server(dsn, schema);
    if (pg_connect() != BS_SUCCESS)
        return close_all(src), *error = "cannot connect to the server", 1;
    if (pg_begin_tran(true) != BS_SUCCESS)
        return close_all(src), *error = server_error("cannot begin"), 1;
    int result = 0;
    for (SqliteFile& s : src) {
        int status = pg_create_file(s.name, s.layout);
        PgFile* f = nullptr;
        if (status == BS_SUCCESS) status = pg_open_file(s.name, &f);
        if (status != BS_SUCCESS) {
            *error = s.name + ": " + server_error(("status " + std::to_string(status)).c_str());
            result = 1;
            break;
        }
        result = copy_rows_up(s, f, error);
        pg_release(f);
        if (result) break;
        ++*files;
    }
    close_all(src);
    if (result) {
        pg_abort_tran();
        return 1;
    }
    int status = pg_end_tran();
    if (status != BS_SUCCESS)
        return *error = "the commit failed (status " + std::to_string(status) + ")", 1;
    return 0;
}

namespace {

struct Remote {
    int64_t id = 0;
    std::string name;
    RmLayout layout{};
};

// One table into a new SQLite file `path`; 0 or 1.
int copy_rows_down(const Remote& src, const std::string& path, std::string* error) {
    const RmLayout& sp = src.layout;
    if (rm_create_file(path.c_str(), sp) != BS_SUCCESS)
        return *error = src.name + ": cannot create " + path, 1;
    std::string t = pg_table_name(src.id, src.name);
    std::string sel = "SELECT pos";
    for (int k = 0; k < sp.nkeys; k++)
        sel += sp.key[k].dup ? ", s" + std::to_string(k) : std::string(", 0::int8");
    sel += ", data FROM " + pg.schema + "." + pg_ident(t) + " ORDER BY pos";
    std::string id = std::to_string(src.id);
    PGresult* r = pg_run("down" + id, sel, {});
    PGresult* q = pg_run("lastval" + id,
                         "SELECT last_value FROM " + pg.schema + "." + pg_ident(t + "_n"), {});
    if (pg_status(r) || pg_status(q)) {
        *error = src.name + ": " + server_error("cannot read");
        if (r) PQclear(r);
        if (q) PQclear(q);
        return 1;
    }
    int64_t next = pg_int8(q, 0, 0) + 1;
    PQclear(q);
    sqlite3* db = nullptr;
    std::string ins = "INSERT INTO rec(pos";
    std::string vals = "?1";
    int n = 1;
    for (int k = 0; k < sp.nkeys; k++) {
        ins += ", k" + std::to_string(k);
        vals += ", ?" + std::to_string(++n);
        if (sp.key[k].dup) ins += ", s" + std::to_string(k), vals += ", ?" + std::to_string(++n);
    }
    ins += ", data) VALUES(" + vals + ", ?" + std::to_string(n + 1) + ")";
    int rc =
        sqlite3_open_v2(rm_sql_path(path.c_str()).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA synchronous = FULL; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, ins.c_str(), -1, &st, nullptr);
    std::vector<uint8_t> keys(sp.keys_len);
    int64_t top = 0;
    for (int i = 0; rc == SQLITE_OK && i < PQntuples(r); i++) {
        const uint8_t* rec = reinterpret_cast<const uint8_t*>(PQgetvalue(r, i, 1 + sp.nkeys));
        int len = PQgetlength(r, i, 1 + sp.nkeys);
        if (len < sp.min_len) {
            *error = src.name + ": a record too short";
            rc = SQLITE_ERROR;
            break;
        }
        rm_all_keys(sp, rec, keys.data());
        int p = 1;
        int64_t pos = pg_int8(r, i, 0);
        top = big(top, pos);
        sqlite3_bind_int64(st, p++, pos);
        for (int k = 0; k < sp.nkeys; k++) {
            sqlite3_bind_blob(st, p++, keys.data() + sp.key[k].off, sp.key[k].len, SQLITE_STATIC);
            if (sp.key[k].dup) {
                int64_t seq = pg_int8(r, i, 1 + k);
                top = big(top, seq);
                sqlite3_bind_int64(st, p++, seq);
            }
        }
        sqlite3_bind_blob(st, p, rec, len, SQLITE_STATIC);
        rc = sqlite3_step(st);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    PQclear(r);
    next = big(next, top + 1);
    if (rc == SQLITE_OK) {
        std::string set = "UPDATE meta SET next_pos = " + std::to_string(next) +
                          ", next_seq = " + std::to_string(next) + " WHERE id = 1; COMMIT";
        rc = sqlite3_exec(db, set.c_str(), nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK && error->empty()) *error = path + ": " + sqlite3_errmsg(db);
    sqlite3_close(db);
    return rc == SQLITE_OK ? 0 : 1;
}

const char* TMP_SUFFIX = ".vanaux-copy";

}  // namespace

int recman_copy_from_server(const std::string& dsn, const std::string& schema, std::string* error,
                            int* files) {
    *files = 0;
    use_server(dsn, schema);
    if (pg_connect() != BS_SUCCESS) return *error = "cannot connect to the server", 1;
    if (pg_read_begin() != BS_SUCCESS) return *error = server_error("cannot read"), 1;
    std::string cat = pg.schema + "." + pg_ident(PG_CATALOGUE);
    PGresult* r = pg_run("copy_list", "SELECT name, block, id FROM " + cat + " ORDER BY id", {});
    if (pg_status(r)) {
        if (r) PQclear(r);
        return *error = "schema " + schema + " holds no data files", 1;
    }
    std::vector<Remote> remote;
    for (int i = 0; i < PQntuples(r); i++) {
        Remote m;
        m.name.assign(PQgetvalue(r, i, 0), PQgetlength(r, i, 0));
        m.id = pg_int8(r, i, 2);
        int len = PQgetlength(r, i, 1);
        if (len > RM_BLOCK_MAX ||
            rm_parse_block(reinterpret_cast<const uint8_t*>(PQgetvalue(r, i, 1)), len, &m.layout)) {
            PQclear(r);
            return *error = m.name + ": not a record manager file", 1;
        }
        // A file name that would leave the directory is never written.
        if (m.name.empty() || m.name.find('/') != std::string::npos || m.name[0] == '.') {
            PQclear(r);
            return *error = m.name + ": not a file name of this directory", 1;
        }
        remote.push_back(m);
    }
    PQclear(r);
    if (remote.empty()) return *error = "schema " + schema + " holds no data files", 1;
    for (const Remote& m : remote)
        if (access(m.name.c_str(), F_OK) == 0)
            return *error = m.name + " is here already; nothing was copied", 1;
    int result = 0;
    std::vector<std::string> written;
    for (const Remote& m : remote) {
        std::string tmp = m.name + TMP_SUFFIX;
        written.push_back(tmp);
        if ((result = copy_rows_down(m, tmp, error))) break;
    }
    pg_read_end();
    if (!result) {
        for (size_t i = 0; i < remote.size(); i++) {
            if (rename(written[i].c_str(), remote[i].name.c_str()) != 0) {
                *error = remote[i].name + ": cannot rename into place";
                result = 1;
                break;
            }
            ++*files;
        }
    }
    if (result)
        for (const std::string& w : written) unlink(w.c_str()), unlink((w + "-journal").c_str());
    return result;
}
