// pg_recman_call: position blocks and the operations on records, on
// PostgreSQL. The positioning rules are those of the SQLite engine (ops.cpp).
#include <cstring>
#include <memory>
#include <vector>

#include "platform/recman/pg_internal.h"

namespace {

const uint8_t PB_MAGIC[4] = {'R', 'M', 'p', 'g'};

std::vector<std::unique_ptr<PgCursor>> cursors;
uint32_t next_gen = 1;

PgCursor* cursor_of(const uint8_t* pb) {
    if (!pb || memcmp(pb, PB_MAGIC, 4) != 0) return nullptr;
    uint32_t idx, gen;
    memcpy(&idx, pb + 4, 4);
    memcpy(&gen, pb + 8, 4);
    if (idx >= cursors.size()) return nullptr;
    PgCursor* c = cursors[idx].get();
    return c->used && c->gen == gen ? c : nullptr;
}

void new_cursor(uint8_t* pb, PgFile* f) {
    uint32_t idx = 0;
    while (idx < cursors.size() && cursors[idx]->used) idx++;
    if (idx == cursors.size()) cursors.push_back(std::make_unique<PgCursor>());
    PgCursor* c = cursors[idx].get();
    *c = PgCursor{};
    c->used = true;
    c->gen = next_gen++;
    c->file = f;
    memset(pb, 0, POS_BLOCK_SIZE);
    memcpy(pb, PB_MAGIC, 4);
    memcpy(pb + 4, &idx, 4);
    memcpy(pb + 8, &c->gen, 4);
}

void free_cursor(PgCursor* c, uint8_t* pb) {
    PgFile* f = c->file;
    uint32_t gen = c->gen;
    *c = PgCursor{};
    c->gen = gen;
    memset(pb, 0, POS_BLOCK_SIZE);
    pg_release(f);
}

bool key_ok(const PgCursor* c, int key_num) {
    return key_num >= 0 && key_num < c->file->layout.nkeys;
}

std::string id_of(const PgFile* f) { return std::to_string(f->id); }
std::string kcol(int k) { return "k" + std::to_string(k); }
std::string scol(const RmLayout& sp, int k) {
    return sp.key[k].dup ? "s" + std::to_string(k) : "0::int8";
}

void see(PgCursor* c, const uint8_t* rec, int n, int64_t ver) {
    if (rec && n > 0)
        c->seen.assign(rec, rec + n);
    else
        c->seen.clear();
    c->seen_ver = ver;
    c->seen_in_tran = pg.tran == PG_EXPLICIT;
}

// This process wrote record pos through c: its other position blocks on it
// have seen the new bytes (rec, n, version ver), or its deletion (rec null).
void seen_by_others(const PgCursor* c, int64_t pos, const uint8_t* rec, int n, int64_t ver) {
    for (auto& o : cursors) {
        if (!o->used || o.get() == c || o->file != c->file || o->cur != pos) continue;
        if (rec)
            see(o.get(), rec, n, ver);
        else
            o->seen_ver = 0;
    }
}

// Columns: pos, sK, ver, then data or kK.
std::string nav_sql(const PgFile* f, int k, int nav, bool key_only) {
    const RmLayout& sp = f->layout;
    bool dup = sp.key[k].dup;
    std::string kk = kcol(k), s = scol(sp, k);
    std::string sql = "SELECT pos, " + s + ", ver, " + (key_only ? kk : std::string("data")) +
                      " FROM " + f->table;
    std::string asc = dup ? " ORDER BY " + kk + ", " + s : " ORDER BY " + kk;
    std::string desc =
        dup ? " ORDER BY " + kk + " DESC, " + s + " DESC" : " ORDER BY " + kk + " DESC";
    switch (nav) {
        case NAV_FIRST:
            sql += asc;
            break;
        case NAV_LAST:
            sql += desc;
            break;
        case NAV_EQ:
            sql += " WHERE " + kk + " = $1" + asc;
            break;
        case NAV_GT:
            sql += " WHERE " + kk + " > $1" + asc;
            break;
        case NAV_GE:
            sql += " WHERE " + kk + " >= $1" + asc;
            break;
        case NAV_LT:
            sql += " WHERE " + kk + " < $1" + desc;
            break;
        case NAV_NEXT:
            sql += (dup ? " WHERE (" + kk + ", " + s + ") > ($1, $2)" : " WHERE " + kk + " > $1") +
                   asc;
            break;
        case NAV_PREV:
            sql += (dup ? " WHERE (" + kk + ", " + s + ") < ($1, $2)" : " WHERE " + kk + " < $1") +
                   desc;
            break;
        case NAV_DIRECT:
            sql += " WHERE pos = $1";
            break;
    }
    return sql + " LIMIT 1";
}

// Rows a Get Next or Get Previous reads at once inside a read snapshot: the
// calls after it are answered from them, as the snapshot cannot change.
const int READ_AHEAD = 64;

// A read inside Begin/End locks the record it finds until the transaction
// ends, as SQLite's transaction holds its files: a read, change and write of
// a record runs whole before another session's can read it.
bool locking_read() { return pg.tran == PG_EXPLICIT && !pg.tran_failed; }

PGresult* run_nav(const PgFile* f, int k, int nav, bool key_only, const std::vector<PgArg>& args,
                  bool ahead = false) {
    bool lock = locking_read();
    std::string name = "n" + id_of(f) + "_" + std::to_string(k) + "_" + std::to_string(nav) +
                       (key_only ? "k" : "d") + (lock ? "l" : "") + (ahead ? "a" : "");
    std::string sql = nav_sql(f, k, nav, key_only);
    if (ahead) sql = sql.substr(0, sql.size() - 1) + std::to_string(READ_AHEAD);
    return pg_run(name, sql + (lock ? " FOR UPDATE" : ""), args);
}

// The record's version and every key value (kK, sK ...), by position.
PGresult* run_row(const PgFile* f, int64_t pos) {
    const RmLayout& sp = f->layout;
    std::string sql = "SELECT ver";
    for (int k = 0; k < sp.nkeys; k++) sql += ", " + kcol(k) + ", " + scol(sp, k);
    sql += " FROM " + f->table + " WHERE pos = $1";
    return pg_run("r" + id_of(f), sql, {PgArg::int8(pos)});
}

// Makes a row (pos, sK, ver, then the record or the key value in col, n)
// current on key path `path`.
int take(PgCursor* c, int64_t pos, int64_t seq, int64_t ver, const uint8_t* col, int n, int path,
         bool key_only, void* data, uint16_t* len, int room, void* key_buf) {
    const RmLayout& sp = c->file->layout;
    const RmKey& key = sp.key[path];
    c->cur = pos;
    c->path = path;
    c->placed = true;
    c->place_seq = seq;
    if (key_only) {
        c->seen_ver = 0;
        if (n == key.len)
            memcpy(c->place_key, col, key.len);
        else
            memset(c->place_key, 0, key.len);
        if (key_buf) memcpy(key_buf, c->place_key, key.len);
        *len = 0;
        return BS_SUCCESS;
    }
    see(c, col, n, ver);
    if (n >= sp.min_len)
        rm_key_value(sp, path, col, c->place_key);
    else
        memset(c->place_key, 0, key.len);
    if (key_buf) memcpy(key_buf, c->place_key, key.len);
    if (!data) room = 0;
    if (n > room) {
        if (room > 0) memcpy(data, col, room);
        *len = uint16_t(room);
        return BS_DATA_BUFFER_SHORT;
    }
    if (n > 0) memcpy(data, col, n);
    *len = uint16_t(n);
    return BS_SUCCESS;
}

int take_row(PgCursor* c, PGresult* r, int row, int path, bool key_only, void* data, uint16_t* len,
             int room, void* key_buf) {
    return take(c, pg_int8(r, row, 0), pg_int8(r, row, 1), pg_int8(r, row, 2),
                reinterpret_cast<const uint8_t*>(PQgetvalue(r, row, 3)), PQgetlength(r, row, 3),
                path, key_only, data, len, room, key_buf);
}

int do_get(PgCursor* c, int op, bool key_only, void* data, uint16_t* len, void* key_buf,
           int key_num) {
    PgFile* f = c->file;
    int room = *len;
    *len = 0;
    if (!key_ok(c, key_num)) return BS_INVALID_KEY_NUMBER;
    const RmKey& key = f->layout.key[key_num];
    uint8_t want[KEY_BUF_SIZE];
    bool needs_key = op == B_GET_EQUAL || op == B_GET_GREATER || op == B_GET_GE ||
                     op == B_GET_LESS || op == B_GET_LE;
    if (needs_key) {
        if (!key_buf) return BS_INVALID_OP;
        memcpy(want, key_buf, key.len);
    }
    bool scan = op == B_GET_NEXT || op == B_GET_PREVIOUS;
    if (scan && !c->placed) return BS_INVALID_POSITIONING;
    int status = pg_read_begin();
    if (status) return status;
    int kind = op * 2 + key_only;
    if (scan && pg.tran == PG_READ && c->path == key_num && c->ahead_op == kind &&
        c->ahead_snap == pg.snapshot && c->ahead_at < c->ahead.size()) {
        const PgRow& row = c->ahead[c->ahead_at++];
        return take(c, row.pos, row.seq, row.ver, row.bytes.data(), int(row.bytes.size()), key_num,
                    key_only, data, len, room, key_buf);
    }
    bool ahead = scan && pg.tran == PG_READ;
    c->ahead.clear();
    c->ahead_op = -1;
    if (scan && c->path != key_num) {
        if (!c->cur) return BS_INVALID_POSITIONING;
        PGresult* r = run_row(f, c->cur);
        if ((status = pg_status(r))) return pg_failed(r);
        if (PQntuples(r) != 1) return PQclear(r), BS_INVALID_POSITIONING;
        int col = 1 + 2 * key_num;
        if (PQgetlength(r, 0, col) == key.len) memcpy(c->place_key, PQgetvalue(r, 0, col), key.len);
        c->place_seq = pg_int8(r, 0, col + 1);
        c->path = key_num;
        PQclear(r);
    }
    int nav = NAV_FIRST;
    std::vector<PgArg> args;
    switch (op) {
        case B_GET_NEXT:
        case B_GET_PREVIOUS:
            nav = op == B_GET_NEXT ? NAV_NEXT : NAV_PREV;
            args.push_back(PgArg::bytes(c->place_key, key.len));
            if (key.dup) args.push_back(PgArg::int8(c->place_seq));
            break;
        default:
            nav = rm_nav_of(op);
            break;
    }
    if (needs_key) args.push_back(PgArg::bytes(want, key.len));
    PGresult* r = run_nav(f, key_num, nav, key_only, args, ahead);
    if ((status = pg_status(r))) return pg_failed(r);
    if (PQntuples(r) == 0 && op == B_GET_LE) {
        PQclear(r);
        r = run_nav(f, key_num, NAV_LT, key_only, args);
        if ((status = pg_status(r))) return pg_failed(r);
    }
    if (PQntuples(r) == 0) {
        PQclear(r);
        return op == B_GET_EQUAL ? BS_KEY_NOT_FOUND : BS_END_OF_FILE;
    }
    status = take_row(c, r, 0, key_num, key_only, data, len, room, key_buf);
    if (ahead && PQntuples(r) > 1) {
        for (int i = 1; i < PQntuples(r); i++) {
            const uint8_t* v = reinterpret_cast<const uint8_t*>(PQgetvalue(r, i, 3));
            c->ahead.push_back({pg_int8(r, i, 0), pg_int8(r, i, 1), pg_int8(r, i, 2),
                                std::vector<uint8_t>(v, v + PQgetlength(r, i, 3))});
        }
        c->ahead_at = 0;
        c->ahead_snap = pg.snapshot;
        c->ahead_op = kind;
    }
    PQclear(r);
    return status;
}

int do_get_direct(PgCursor* c, void* data, uint16_t* len, void* key_buf, int key_num) {
    int room = *len;
    *len = 0;
    if (!key_ok(c, key_num)) return BS_INVALID_KEY_NUMBER;
    if (!data || room < 4) return BS_DATA_BUFFER_SHORT;
    uint32_t pos = rm_get32(data);
    if (pos == 0) return BS_INVALID_ADDRESS;
    int status = pg_read_begin();
    if (status) return status;
    PGresult* r = run_nav(c->file, key_num, NAV_DIRECT, false, {PgArg::int8(pos)});
    if ((status = pg_status(r))) return pg_failed(r);
    if (PQntuples(r) == 0) return PQclear(r), BS_INVALID_ADDRESS;
    status = take_row(c, r, 0, key_num, false, data, len, room, key_buf);
    PQclear(r);
    return status;
}

int do_stat(PgCursor* c, void* data, uint16_t* len) {
    const RmLayout& sp = c->file->layout;
    int room = data ? *len : 0;
    int n = sp.block_len < room ? sp.block_len : room;
    if (n > 0) memcpy(data, sp.block, n);
    *len = uint16_t(n);
    return n < sp.block_len ? BS_DATA_BUFFER_SHORT : BS_SUCCESS;
}

int do_get_position(PgCursor* c, void* data, uint16_t* len) {
    int room = *len;
    *len = 0;
    if (!c->cur) return BS_INVALID_POSITIONING;
    if (!data || room < 4) return BS_DATA_BUFFER_SHORT;
    rm_put32(data, uint32_t(c->cur));
    *len = 4;
    return BS_SUCCESS;
}

int do_insert(PgCursor* c, const void* data, uint16_t* len, int key_num) {
    PgFile* f = c->file;
    const RmLayout& sp = f->layout;
    if (!key_ok(c, key_num)) return BS_INVALID_KEY_NUMBER;
    int n = 0;
    int status = rm_record_length(sp, data, *len, &n);
    if (status) return status;
    const uint8_t* rec = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> keys(sp.keys_len);
    rm_all_keys(sp, rec, keys.data());
    if ((status = pg_write_begin())) return status;

    // A duplicate key's sequence number on insert is the record's position.
    std::string cols = "pos, ver", vals = "v, 1";
    std::vector<PgArg> args;
    for (int k = 0; k < sp.nkeys; k++) {
        args.push_back(PgArg::bytes(keys.data() + sp.key[k].off, sp.key[k].len));
        cols += ", " + kcol(k);
        vals += ", $" + std::to_string(args.size());
        if (sp.key[k].dup) cols += ", s" + std::to_string(k), vals += ", v";
    }
    args.push_back(PgArg::bytes(rec, n));
    std::string sql = "WITH n AS (SELECT nextval(" + f->seq + ") AS v) INSERT INTO " + f->table +
                      "(" + cols + ", data) SELECT " + vals + ", $" + std::to_string(args.size()) +
                      " FROM n ON CONFLICT DO NOTHING RETURNING pos";
    PGresult* r = pg_run("i" + id_of(f), sql, args);
    if ((status = pg_status(r))) return pg_failed(r);
    if (PQntuples(r) != 1) return PQclear(r), BS_DUPLICATE_KEY;
    int64_t pos = pg_int8(r, 0, 0);
    PQclear(r);
    c->cur = pos;
    c->path = key_num;
    c->placed = true;
    memcpy(c->place_key, keys.data() + sp.key[key_num].off, sp.key[key_num].len);
    c->place_seq = sp.key[key_num].dup ? pos : 0;
    see(c, rec, n, 1);
    return BS_SUCCESS;
}

// After an Update or Delete that met no row: 80 when c saw the record (it
// was changed or deleted since), 8 when it saw nothing and the record is gone.
int missed(const PgCursor* c, bool row_exists) {
    return c->seen_ver || row_exists ? BS_RECORD_CHANGED : BS_INVALID_POSITIONING;
}

int do_update(PgCursor* c, const void* data, uint16_t* len, int key_num) {
    PgFile* f = c->file;
    const RmLayout& sp = f->layout;
    if (!key_ok(c, key_num)) return BS_INVALID_KEY_NUMBER;
    if (!c->cur) return BS_INVALID_POSITIONING;
    int n = 0;
    int status = rm_record_length(sp, data, *len, &n);
    if (status) return status;
    const uint8_t* rec = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> nk(sp.keys_len), ok(sp.keys_len);
    rm_all_keys(sp, rec, nk.data());
    if ((status = pg_write_begin())) return status;

    // The keys it had: as this block saw it (the version check below makes
    // sure it is still so), or as it stands now.
    int64_t ver = c->seen_ver;
    if (ver && int(c->seen.size()) >= sp.min_len) {
        rm_all_keys(sp, c->seen.data(), ok.data());
    } else {
        PGresult* r = run_row(f, c->cur);
        if ((status = pg_status(r))) return pg_failed(r);
        if (PQntuples(r) != 1) return PQclear(r), missed(c, false);
        ver = pg_int8(r, 0, 0);
        for (int k = 0; k < sp.nkeys; k++)
            if (PQgetlength(r, 0, 1 + 2 * k) == sp.key[k].len)
                memcpy(ok.data() + sp.key[k].off, PQgetvalue(r, 0, 1 + 2 * k), sp.key[k].len);
        PQclear(r);
    }
    uint32_t mask = 0;
    for (int k = 0; k < sp.nkeys; k++) {
        const RmKey& key = sp.key[k];
        if (memcmp(ok.data() + key.off, nk.data() + key.off, key.len) == 0) continue;
        if (!key.modifiable) return BS_KEY_NOT_MODIFIABLE;
        mask |= 1u << k;
    }
    std::vector<PgArg> args = {PgArg::int8(c->cur), PgArg::int8(ver), PgArg::bytes(rec, n)};
    std::string sql = "UPDATE " + f->table + " SET ver = ver + 1, data = $3";
    std::string ret = " RETURNING ver";
    int ret_col = 0;  // the column of key_num's sequence number in RETURNING, 0 for none
    for (int k = 0, col = 1; k < sp.nkeys; k++) {
        if (sp.key[k].dup) {
            ret += ", s" + std::to_string(k);
            if (k == key_num) ret_col = col;
            col++;
        }
        if (!(mask & (1u << k))) continue;
        args.push_back(PgArg::bytes(nk.data() + sp.key[k].off, sp.key[k].len));
        sql += ", " + kcol(k) + " = $" + std::to_string(args.size());
        // A duplicate key whose value changes goes after the duplicates already there.
        if (sp.key[k].dup) sql += ", s" + std::to_string(k) + " = nextval(" + f->seq + ")";
    }
    sql += " WHERE pos = $1 AND ver = $2" + ret;
    // A new unique value may meet another record's: inside Begin/End that must
    // not end the server transaction, so the statement runs in a savepoint.
    bool savepoint = (mask & ~rm_dup_mask(sp)) && pg.tran == PG_EXPLICIT;
    if (savepoint && (status = pg_exec("SAVEPOINT rm_write"))) return pg_failed(nullptr), status;
    PGresult* r = pg_run("u" + id_of(f) + "_" + std::to_string(mask), sql, args);
    status = pg_status(r);
    if (savepoint && status == BS_DUPLICATE_KEY) {
        PQclear(r);
        if (pg_exec("ROLLBACK TO SAVEPOINT rm_write") || pg_exec("RELEASE SAVEPOINT rm_write"))
            return pg_failed(nullptr), BS_IO_ERROR;
        return BS_DUPLICATE_KEY;
    }
    if (status) return pg_failed(r);
    if (savepoint && pg_exec("RELEASE SAVEPOINT rm_write"))
        return PQclear(r), pg_failed(nullptr), BS_IO_ERROR;
    if (PQntuples(r) != 1) {
        PQclear(r);
        PGresult* e = run_row(f, c->cur);
        if ((status = pg_status(e))) return pg_failed(e);
        bool there = PQntuples(e) == 1;
        PQclear(e);
        return missed(c, there);
    }
    int64_t new_ver = pg_int8(r, 0, 0);
    int64_t seq = ret_col ? pg_int8(r, 0, ret_col) : 0;
    PQclear(r);
    c->path = key_num;
    c->placed = true;
    memcpy(c->place_key, nk.data() + sp.key[key_num].off, sp.key[key_num].len);
    c->place_seq = seq;
    see(c, rec, n, new_ver);
    seen_by_others(c, c->cur, rec, n, new_ver);
    return BS_SUCCESS;
}

int do_delete(PgCursor* c) {
    PgFile* f = c->file;
    if (!c->cur) return BS_INVALID_POSITIONING;
    int status = pg_write_begin();
    if (status) return status;
    PGresult* r =
        c->seen_ver
            ? pg_run("dv" + id_of(f), "DELETE FROM " + f->table + " WHERE pos = $1 AND ver = $2",
                     {PgArg::int8(c->cur), PgArg::int8(c->seen_ver)})
            : pg_run("d" + id_of(f), "DELETE FROM " + f->table + " WHERE pos = $1",
                     {PgArg::int8(c->cur)});
    if ((status = pg_status(r))) return pg_failed(r);
    bool gone = strcmp(PQcmdTuples(r), "1") == 0;
    PQclear(r);
    if (!gone) return missed(c, false);
    seen_by_others(c, c->cur, nullptr, 0, 0);
    c->cur = 0;
    c->seen_ver = 0;
    return BS_SUCCESS;
}

int do_open(uint8_t* pb, const void* key_buf) {
    std::string name = rm_name_of(key_buf);
    if (name.empty()) return BS_FILE_NOT_FOUND;
    if (PgCursor* old = cursor_of(pb)) free_cursor(old, pb);
    PgFile* f = nullptr;
    int status = pg_open_file(name, &f);
    if (status) return status;
    new_cursor(pb, f);
    return BS_SUCCESS;
}

int do_create(const void* data, uint16_t* len, const void* key_buf) {
    std::string name = rm_name_of(key_buf);
    if (name.empty()) return BS_FILE_NOT_FOUND;
    RmLayout layout;
    int status = rm_parse_block(static_cast<const uint8_t*>(data), data ? *len : 0, &layout);
    if (status) return status;
    status = pg_connect();
    if (status) return status;
    return pg_create_file(name, layout);
}

}  // namespace

int pg_recman_call(int op, uint8_t* pos_block, void* data_buf, uint16_t* data_len, void* key_buf,
                   int key_num) {
    uint16_t no_len = 0;
    if (!data_len) data_len = &no_len;
    pg.waited = false;
    bool key_only = false;
    if (op >= B_GET_EQUAL + B_KEY_ONLY && op <= B_GET_LAST + B_KEY_ONLY) {
        op -= B_KEY_ONLY;
        key_only = true;
    }
    switch (op) {
        case B_OPEN:
            return do_open(pos_block, key_buf);
        case B_CREATE:
            return do_create(data_buf, data_len, key_buf);
        case B_BEGIN_TRAN:
            return pg_begin_tran();
        case B_END_TRAN:
            return pg_end_tran();
        case B_ABORT_TRAN:
            return pg_abort_tran();
        default:
            break;
    }
    bool known = op == B_CLOSE || op == B_INSERT || op == B_UPDATE || op == B_DELETE ||
                 (op >= B_GET_EQUAL && op <= B_GET_LAST) || op == B_GET_POSITION ||
                 op == B_GET_DIRECT || op == B_STAT;
    if (!known) return BS_INVALID_OP;
    PgCursor* c = cursor_of(pos_block);
    if (!c) {
        if (op >= B_GET_EQUAL) *data_len = 0;
        return BS_FILE_NOT_OPEN;
    }
    // Anything else done through the block moves it off its read-ahead rows.
    if (op != B_GET_NEXT && op != B_GET_PREVIOUS) c->ahead.clear(), c->ahead_op = -1;
    switch (op) {
        case B_CLOSE:
            free_cursor(c, pos_block);
            return BS_SUCCESS;
        case B_INSERT:
            return do_insert(c, data_buf, data_len, key_num);
        case B_UPDATE:
            return do_update(c, data_buf, data_len, key_num);
        case B_DELETE:
            return do_delete(c);
        case B_GET_POSITION:
            return do_get_position(c, data_buf, data_len);
        case B_STAT:
            return do_stat(c, data_buf, data_len);
        case B_GET_DIRECT:
            return do_get_direct(c, data_buf, data_len, key_buf, key_num);
        default:
            return do_get(c, op, key_only, data_buf, data_len, key_buf, key_num);
    }
}

void pg_tran_settled(bool kept) {
    for (auto& c : cursors) {
        if (!c->seen_in_tran) continue;
        if (!kept) c->seen_ver = 0;
        c->seen_in_tran = false;
    }
}
