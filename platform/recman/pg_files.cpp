// The PostgreSQL engine's files: the catalogue, the table of each data file,
// Open and Create.
#include <cstring>

#include "platform/recman/pg_internal.h"

namespace {

// Serialises the Creates of every session on the server.
const char* CREATE_LOCK = "SELECT pg_advisory_xact_lock(7405931)";

std::string catalogue() { return pg.schema + "." + pg_ident(PG_CATALOGUE); }

// Doubles each single quote, so a quoted identifier can stand inside an SQL string: o'b becomes
// 'o''b'.
std::string literal(const std::string& s) {
    std::string q = "'";
    for (char ch : s) {
        if (ch == '\'') q += '\'';
        q += ch;
    }
    return q + "'";
}

// Whether the relation exists; status.
int exists(const std::string& qualified, bool* yes) {
    // to_regclass gives NULL for a missing relation instead of an error, so asking does not abort
    // the transaction around it.
    PGresult* r =
        pg_run("regclass", "SELECT to_regclass($1) IS NOT NULL", {PgArg::text(qualified)});
    int status = pg_status(r);
    // Results come in binary, where a boolean is a single byte, 1 for true.
    if (status == BS_SUCCESS) *yes = PQntuples(r) == 1 && PQgetvalue(r, 0, 0)[0] == 1;
    // pg_failed clears the result itself, and may already have rolled back a Begin/End; *yes is
    // left unset.
    if (status) return pg_failed(r);
    PQclear(r);
    return BS_SUCCESS;
}

// Returns several statements in one string, which suits pg_exec but not pg_run, as a prepared
// statement holds just one. With key 0 unique and key 1 duplicate the columns are pos, ver, k0,
// k1, s1, data.
std::string table_sql(const std::string& table, const std::string& seq, const RmLayout& sp) {
    std::string sql = "CREATE SEQUENCE " + seq + " MINVALUE 1 MAXVALUE 4294967295 NO CYCLE;\n";
    sql += "CREATE TABLE " + table + "(pos bigint PRIMARY KEY, ver bigint NOT NULL";
    for (int k = 0; k < sp.nkeys; k++) {
        std::string n = std::to_string(k);
        sql += ", k" + n + " bytea NOT NULL";
        if (sp.key[k].dup) sql += ", s" + n + " bigint NOT NULL";
    }
    sql += ", data bytea NOT NULL);\n";
    // Ownership ties the sequence to the table, so a later DROP TABLE removes both.
    sql += "ALTER SEQUENCE " + seq + " OWNED BY " + table + ".pos;\n";
    for (int k = 0; k < sp.nkeys; k++) {
        std::string n = std::to_string(k);
        if (sp.key[k].dup)
            sql += "CREATE INDEX ON " + table + "(k" + n + ", s" + n + ");\n";
        else
            sql += "CREATE UNIQUE INDEX ON " + table + "(k" + n + ");\n";
    }
    return sql;
}

// Needs id and name set first, as both names are derived from them.
void fill_names(PgFile* f) {
    std::string t = pg_table_name(f->id, f->name);
    f->table = pg.schema + "." + pg_ident(t);
    f->seq = literal(pg.schema + "." + pg_ident(t + "_n"));
}

// The Create's work inside a transaction; status.
int create_in(const std::string& name, const RmLayout& layout) {
    // Taken before anything is looked up, so two Creates cannot both find the schema or the
    // catalogue missing and both make it. The server frees it when the transaction ends, so the
    // caller must have begun one.
    int status = pg_exec(CREATE_LOCK);
    if (status) return status;
    PGresult* r = pg_run("nsp", "SELECT 1 FROM pg_namespace WHERE nspname = $1",
                         {PgArg::text(pg.schema_name)});
    // The comma clears the result and then returns the status already taken from it. The rollback
    // is left to pg_create_file.
    if ((status = pg_status(r))) return PQclear(r), status;
    bool have_schema = PQntuples(r) == 1;
    PQclear(r);
    if (!have_schema && (status = pg_exec("CREATE SCHEMA " + pg.schema))) return status;
    bool have_cat = false;
    if ((status = exists(catalogue(), &have_cat))) return status;
    if (!have_cat &&
        (status = pg_exec("CREATE TABLE " + catalogue() +
                          "(id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, name text NOT NULL "
                          "UNIQUE, magic text NOT NULL, version integer NOT NULL, block bytea NOT "
                          "NULL, tbl text NOT NULL DEFAULT '')")))
        return status;

    r = pg_run("cat_old", "SELECT id, block FROM " + catalogue() + " WHERE name = $1",
               {PgArg::text(name)});
    if ((status = pg_status(r))) return PQclear(r), status;
    PgFile old;
    bool had = PQntuples(r) == 1;
    bool same = false;
    if (had) {
        old.id = pg_int8(r, 0, 0);
        old.name = name;
        fill_names(&old);
        // Both sides are blocks cut to block_len by rm_parse_block, so unused bytes after the last
        // segment in the program's block do not make the layouts differ.
        same = PQgetlength(r, 0, 1) == layout.block_len &&
               memcmp(PQgetvalue(r, 0, 1), layout.block, layout.block_len) == 0;
    }
    PQclear(r);
    if (had) {
        bool table = false;
        if ((status = exists(old.table, &table))) return status;
        // The same layout keeps its table, emptied: other sessions' statements stay good.
        if (same && table) return pg_exec("DELETE FROM " + old.table);
        // A changed layout needs other columns or indexes, so the table goes, and its catalogue
        // row after it; the insert below then gives a new id and with it a new table name.
        if (table && (status = pg_exec("DROP TABLE " + old.table))) return status;
        r = pg_run("cat_drop", "DELETE FROM " + catalogue() + " WHERE id = $1",
                   {PgArg::int8(old.id)});
        if ((status = pg_status(r))) return PQclear(r), status;
        PQclear(r);
    }
    // The table name contains the id the server generates here, so tbl can only be filled by a
    // second statement. The version is bound as a 64-bit value, hence the double cast to the
    // integer column.
    r = pg_run(
        "cat_add",
        "INSERT INTO " + catalogue() +
            "(name, magic, version, block) VALUES($1, $2, $3::int8::integer, $4) RETURNING id",
        {PgArg::text(name), PgArg::text(RM_MAGIC), PgArg::int8(RM_VERSION),
         PgArg::bytes(layout.block, layout.block_len)});
    if ((status = pg_status(r))) return PQclear(r), status;
    PgFile f;
    f.id = pg_int8(r, 0, 0);
    f.name = name;
    PQclear(r);
    fill_names(&f);
    r = pg_run("cat_tbl", "UPDATE " + catalogue() + " SET tbl = $2 WHERE id = $1",
               {PgArg::int8(f.id), PgArg::text(pg_table_name(f.id, name))});
    if ((status = pg_status(r))) return PQclear(r), status;
    PQclear(r);
    // CREATE SEQUENCE takes an identifier, while f.seq is a string literal for nextval, so the
    // name is built again without the outer quotes.
    std::string seq = pg.schema + "." + pg_ident(pg_table_name(f.id, name) + "_n");
    return pg_exec(table_sql(f.table, seq, layout));
}

}  // namespace

std::string pg_table_name(int64_t id, const std::string& name) { return rm_table_name(id, name); }

int pg_open_file(const std::string& name, PgFile** out) {
    int status = pg_connect();
    if (status) return status;
    int open = 0;
    for (PgFile* f : pg.files) {
        // A file already open is shared: each Open adds a reference that one pg_release gives
        // back, and the catalogue is not read again.
        if (f->name == name) {
            f->refs++;
            *out = f;
            return BS_SUCCESS;
        }
        open++;
    }
    // The limit counts distinct files, not Opens, so reaching it does not stop another Open of a
    // file already in the list.
    if (open >= RM_MAX_OPEN_FILES) return BS_FILE_TABLE_FULL;
    bool have_cat = false;
    if ((status = exists(catalogue(), &have_cat))) return status;
    if (!have_cat) return BS_FILE_NOT_FOUND;
    // version is cast because pg_int8 reads only 8-byte values and would return 0 for a 4-byte
    // integer.
    PGresult* r =
        pg_run("cat_get",
               "SELECT id, magic, version::int8, block FROM " + catalogue() + " WHERE name = $1",
               {PgArg::text(name)});
    if ((status = pg_status(r))) return pg_failed(r);
    if (PQntuples(r) != 1) {
        PQclear(r);
        return BS_FILE_NOT_FOUND;
    }
    auto* f = new PgFile;
    f->id = pg_int8(r, 0, 0);
    f->name = name;
    std::string magic(PQgetvalue(r, 0, 1), PQgetlength(r, 0, 1));
    int len = PQgetlength(r, 0, 3);
    // The block is parsed last, once magic, version and size agree; whatever error the parser
    // gives is reported as BS_NOT_RECMAN_FILE.
    if (magic != RM_MAGIC || pg_int8(r, 0, 2) != RM_VERSION || len > RM_BLOCK_MAX ||
        rm_parse_block(reinterpret_cast<const uint8_t*>(PQgetvalue(r, 0, 3)), len, &f->layout))
        status = BS_NOT_RECMAN_FILE;
    PQclear(r);
    fill_names(f);
    bool table = false;
    if (status == BS_SUCCESS) status = exists(f->table, &table);
    if (status == BS_SUCCESS && !table) status = BS_NOT_RECMAN_FILE;
    // f is not in pg.files yet, so it is deleted here directly, and the connection closes unless
    // another file or a Begin/End still needs it.
    if (status) {
        delete f;
        pg_disconnect_if_unused();
        return status;
    }
    f->refs = 1;
    pg.files.push_back(f);
    *out = f;
    return BS_SUCCESS;
}

// After the last reference f is deleted, so no position block may still point to it.
void pg_release(PgFile* f) {
    if (--f->refs > 0) return;
    for (size_t i = 0; i < pg.files.size(); i++)
        if (pg.files[i] == f) pg.files.erase(pg.files.begin() + long(i));
    delete f;
    pg_disconnect_if_unused();
}

int pg_create_file(const std::string& name, const RmLayout& layout) {
    // Create empties or drops an existing table, so it is refused while this process has the file
    // open.
    for (PgFile* f : pg.files)
        if (f->name == name) return BS_FILE_IN_USE;
    int status = pg_write_begin();
    if (status) return status;
    // Inside Begin/End the Create belongs to the program's transaction, and an Abort undoes it
    // with the rest.
    if (pg.tran == PG_EXPLICIT) {
        status = create_in(name, layout);
        // A lost connection or pg_failed may already have failed the transaction; the test keeps
        // the rollback and rm_tran_settled from running twice.
        if (status && !pg.tran_failed) {
            pg.tran_failed = true;
            if (pg.conn) pg_exec("ROLLBACK");
            rm_tran_settled(false);
        }
        return status;
    }
    // pg.tran stays PG_NONE during this private transaction, so pg_failed does not roll it back
    // and the code below must end it.
    status = pg_exec("BEGIN");
    if (status == BS_SUCCESS) status = create_in(name, layout);
    if (status == BS_SUCCESS)
        status = pg_exec("COMMIT");
    else if (pg.conn)
        pg_exec("ROLLBACK");
    pg_disconnect_if_unused();
    return status;
}
