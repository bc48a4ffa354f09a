// The PostgreSQL engine's operations on records (the positioning rules are
// recman_call's, dispatch.cpp).
#include <cstring>
#include <vector>

#include "platform/recman/pg_internal.h"

namespace {

// Every operation that takes a key number calls this before it indexes layout.key, so only
// 0..nkeys-1 gets through; anything else is answered with status 6.
bool key_ok(const PgCursor* c, int key_num) { return key_num >= 0 && key_num < c->f->layout.nkeys; }

std::string id_of(const PgFile* f) { return std::to_string(f->id); }
std::string kcol(int k) { return "k" + std::to_string(k); }
// A key without duplicates has no sK column, so a literal zero of the same type stands in. This
// keeps the result columns at fixed places, and readers of the sequence number need no special
// case.
std::string scol(const RmLayout& sp, int k) {
    return sp.key[k].dup ? "s" + std::to_string(k) : "0::int8";
}

// Records the bytes and version the cursor has now read, along with whether that happened inside
// Begin/End. op_update and op_delete later compare against this version.
void see(PgCursor* c, const uint8_t* rec, int n, int64_t ver) {
    rm_see(c, rec, n, ver, pg.tran == PG_EXPLICIT);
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
        // On a key with duplicates this passes over all records of the given value and lands on
        // the first duplicate of the next higher one.
        case NAV_GT:
            sql += " WHERE " + kk + " > $1" + asc;
            break;
        case NAV_GE:
            sql += " WHERE " + kk + " >= $1" + asc;
            break;
        // The descending order picks the nearest smaller value and, among its duplicates, the last
        // one.
        case NAV_LT:
            sql += " WHERE " + kk + " < $1" + desc;
            break;
        // The pair compares the value first and then the sequence number. From (A, 7) it finds (A,
        // 9) before any B; comparing the value alone would skip the remaining duplicates of A.
        // Only the duplicate form has a $2, so the caller must pass exactly as many arguments.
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
        // The nearest higher position is sought, not the number plus one, because positions have
        // gaps after deletes and after inserts that met a duplicate.
        case NAV_STEP:
            sql += " WHERE pos > $1 ORDER BY pos";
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
    // The name carries everything that alters the SQL text: file, key, movement, key-only or data,
    // locking, read-ahead. A new variation of the text needs its own mark here, or two different
    // statements would share a name.
    std::string name = "n" + id_of(f) + "_" + std::to_string(k) + "_" + std::to_string(nav) +
                       (key_only ? "k" : "d") + (lock ? "l" : "") + (ahead ? "a" : "");
    std::string sql = nav_sql(f, k, nav, key_only);
    // Replaces the final "1" of "LIMIT 1", giving "LIMIT 64".
    if (ahead) sql = sql.substr(0, sql.size() - 1) + std::to_string(READ_AHEAD);
    return pg_run(name, sql + (lock ? " FOR UPDATE" : ""), args);
}

// The record's version and every key value (kK, sK ...), by position.
PGresult* run_row(const PgFile* f, int64_t pos) {
    const RmLayout& sp = f->layout;
    std::string sql = "SELECT ver";
    // Column 0 is the version, key k is at 1 + 2k and its sequence number at 2 + 2k; key 2 is
    // therefore in columns 5 and 6. op_get and op_update compute these places themselves.
    for (int k = 0; k < sp.nkeys; k++) sql += ", " + kcol(k) + ", " + scol(sp, k);
    sql += " FROM " + f->table + " WHERE pos = $1";
    return pg_run("r" + id_of(f), sql, {PgArg::int8(pos)});
}

// Makes a row (pos, sK, ver, then the record or the key value in col, n)
// current on key path `path`.
int take(PgCursor* c, int64_t pos, int64_t seq, int64_t ver, const uint8_t* col, int n, int path,
         bool key_only, void* data, uint16_t* len, int room, void* key_buf) {
    const RmLayout& sp = c->f->layout;
    const RmKey& key = sp.key[path];
    // The position is taken up before any length check, so a read that ends in status 22 has still
    // moved the cursor.
    c->cur = pos;
    c->path = path;
    c->placed = true;
    c->place_seq = seq;
    if (key_only) {
        // No record bytes came with this row, so an image seen earlier must not stand for it. A
        // later update then fetches the row's keys and version itself.
        rm_unsee(c);
        // A value of another length than the key's is not copied, as place_key is always read at
        // key.len bytes; zeros take its place.
        if (n == key.len)
            memcpy(c->place_key, col, key.len);
        else
            memset(c->place_key, 0, key.len);
        if (key_buf) memcpy(key_buf, c->place_key, key.len);
        *len = 0;
        return BS_SUCCESS;
    }
    see(c, col, n, ver);
    // A record shorter than min_len does not reach the end of every key segment, so no key is cut
    // from it.
    if (n >= sp.min_len)
        rm_key_value(sp, path, col, c->place_key);
    else
        memset(c->place_key, 0, key.len);
    if (key_buf) memcpy(key_buf, c->place_key, key.len);
    // A null buffer counts as one of no bytes: any non-empty record then gives 22 with length 0,
    // while the position and key value are still set.
    if (!data) room = 0;
    // With a 100-byte record and room for 40, the first 40 bytes are copied, the length becomes 40
    // and the status is 22. The cursor has already seen the whole record, so a following update
    // can still work out the old keys.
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
    // Column 3 is passed as a pointer into r, so the result may be cleared only after this
    // returns.
    return take(c, pg_int8(r, row, 0), pg_int8(r, row, 1), pg_int8(r, row, 2),
                reinterpret_cast<const uint8_t*>(PQgetvalue(r, row, 3)), PQgetlength(r, row, 3),
                path, key_only, data, len, room, key_buf);
}

int op_get(PgCursor* c, int op, bool key_only, void* data, uint16_t* len, void* key_buf,
           int key_num) {
    PgFile* f = c->f;
    // The buffer size is kept before the length word is zeroed; from here every early return
    // reports no bytes.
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
    // The test is on placed, not on cur: after a delete cur is 0, but the key value and sequence
    // number remain, so Get Next still goes on from where the deleted record stood.
    if (scan && !c->placed) return BS_INVALID_POSITIONING;
    // This must come before the read-ahead test, which compares the state and snapshot that hold
    // for this call.
    int status = pg_read_begin();
    if (status) return status;
    // Tells apart the four kinds of scan: Get Next is 12 with data and 13 key-only, Get Previous
    // 14 and 15. The -1 in ahead_op matches none of them.
    int kind = op * 2 + key_only;
    // Kept rows answer the call only if direction, form, key path and snapshot are all those they
    // were read with; otherwise they are dropped below and the server is asked.
    if (scan && pg.tran == PG_READ && c->path == key_num && c->ahead_op == kind &&
        c->ahead_snap == pg.snapshot && c->ahead_at < c->ahead.size()) {
        const PgRow& row = c->ahead[c->ahead_at++];
        return take(c, row.pos, row.seq, row.ver, row.bytes.data(), int(row.bytes.size()), key_num,
                    key_only, data, len, room, key_buf);
    }
    // Inside Begin/End there is no read-ahead: the transaction's own writes could change the rows
    // that follow, and each record found has to be locked by its own read.
    bool ahead = scan && pg.tran == PG_READ;
    // Dropped before the query runs, so a failure or an empty result leaves no old rows to answer
    // a later call.
    c->ahead.clear();
    c->ahead_op = -1;
    // Changing the key path in a scan needs the current record's place on the new path, so its
    // value and sequence number there are fetched first. With the record deleted there is nothing
    // to carry over, and the answer is 8.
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
            // Goes with the $2 that nav_sql writes only for a key with duplicates.
            if (key.dup) args.push_back(PgArg::int8(c->place_seq));
            break;
        default:
            nav = rm_nav_of(op);
            break;
    }
    if (needs_key) args.push_back(PgArg::bytes(want, key.len));
    PGresult* r = run_nav(f, key_num, nav, key_only, args, ahead);
    if ((status = pg_status(r))) return pg_failed(r);
    // When the first query of a Get Less Or Equal finds no row, the nearest smaller value is
    // sought with the same argument: among keys 10 and 20, a search for 15 ends on 10.
    if (PQntuples(r) == 0 && op == B_GET_LE) {
        PQclear(r);
        r = run_nav(f, key_num, NAV_LT, key_only, args);
        if ((status = pg_status(r))) return pg_failed(r);
    }
    // The cursor keeps its current record here. Only Get Equal says 4; running out of records in
    // the other Gets is 9.
    if (PQntuples(r) == 0) {
        PQclear(r);
        return op == B_GET_EQUAL ? BS_KEY_NOT_FOUND : BS_END_OF_FILE;
    }
    status = take_row(c, r, 0, key_num, key_only, data, len, room, key_buf);
    // Row 0 has gone to the caller. The rest are copied, since r is cleared below; a full batch of
    // 64 leaves 63 rows, so the next 63 calls of this kind need no query.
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

int op_get_direct(PgCursor* c, void* data, uint16_t* len, void* key_buf, int key_num) {
    int room = *len;
    *len = 0;
    if (!key_ok(c, key_num)) return BS_INVALID_KEY_NUMBER;
    if (!data || room < 4) return BS_DATA_BUFFER_SHORT;
    // The buffer serves both ways, so the position has to be read before take_row writes the
    // record over it.
    uint32_t pos = rm_get32(data);
    if (pos == 0) return BS_INVALID_ADDRESS;
    int status = pg_read_begin();
    if (status) return status;
    // The record is found by position alone; key_num only decides on which key path it becomes
    // current, and so where a later Get Next goes on.
    PGresult* r = run_nav(c->f, key_num, NAV_DIRECT, false, {PgArg::int8(pos)});
    if ((status = pg_status(r))) return pg_failed(r);
    if (PQntuples(r) == 0) return PQclear(r), BS_INVALID_ADDRESS;
    status = take_row(c, r, 0, key_num, false, data, len, room, key_buf);
    PQclear(r);
    return status;
}

// Reads the record with the lowest position above after, which need not itself exist any more.
// That record becomes current on key path key_num, and a null or short buffer is treated as in
// take.
int op_step(PgCursor* c, int64_t after, void* data, uint16_t* len, void* key_buf, int key_num) {
    int room = *len;
    *len = 0;
    if (!key_ok(c, key_num)) return BS_INVALID_KEY_NUMBER;
    int status = pg_read_begin();
    if (status) return status;
    PGresult* r = run_nav(c->f, key_num, NAV_STEP, false, {PgArg::int8(after)});
    if ((status = pg_status(r))) return pg_failed(r);
    if (PQntuples(r) == 0) return PQclear(r), BS_END_OF_FILE;
    status = take_row(c, r, 0, key_num, false, data, len, room, key_buf);
    PQclear(r);
    return status;
}

int op_insert(PgCursor* c, const void* data, uint16_t* len, int key_num) {
    PgFile* f = c->f;
    const RmLayout& sp = f->layout;
    if (!key_ok(c, key_num)) return BS_INVALID_KEY_NUMBER;
    int n = 0;
    // Length and keys are settled before the write begins, so a record that is refused starts no
    // write transaction.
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
    // With key 0 unique and key 1 allowing duplicates, the columns are pos, ver, k0, k1, s1, data
    // and the values v, 1, $1, $2, v, $3. The WITH draws the number once, so pos and every sK
    // share it. ON CONFLICT DO NOTHING turns a duplicate into an empty result; an error would
    // abort the surrounding server transaction.
    std::string sql = "WITH n AS (SELECT nextval(" + f->seq + ") AS v) INSERT INTO " + f->table +
                      "(" + cols + ", data) SELECT " + vals + ", $" + std::to_string(args.size()) +
                      " FROM n ON CONFLICT DO NOTHING RETURNING pos";
    PGresult* r = pg_run("i" + id_of(f), sql, args);
    if ((status = pg_status(r))) return pg_failed(r);
    // No row came back, so a unique value was already there. The cursor is untouched and keeps its
    // former record.
    if (PQntuples(r) != 1) return PQclear(r), BS_DUPLICATE_KEY;
    int64_t pos = pg_int8(r, 0, 0);
    PQclear(r);
    c->cur = pos;
    c->path = key_num;
    c->placed = true;
    memcpy(c->place_key, keys.data() + sp.key[key_num].off, sp.key[key_num].len);
    // Matches what a later read of this row returns: the position for a duplicate key, the literal
    // zero of scol for a unique one.
    c->place_seq = sp.key[key_num].dup ? pos : 0;
    see(c, rec, n, 1);
    return BS_SUCCESS;
}

// After an Update or Delete that met no row: 80 when c saw the record (it
// was changed or deleted since), 8 when it saw nothing and the record is gone.
int missed(const PgCursor* c, bool row_exists) {
    // A row that exists although this cursor saw nothing also gives 80: it changed between
    // op_update's own look at it and the statement.
    return c->seen_ver || row_exists ? BS_RECORD_CHANGED : BS_INVALID_POSITIONING;
}

int op_update(PgCursor* c, const void* data, uint16_t* len, int key_num) {
    PgFile* f = c->f;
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
    // The image already seen saves a query, provided it is long enough to hold every key.
    // Otherwise the row is read now, and its present version becomes the one the UPDATE must meet.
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
    // Bit k is set when key k changes value; changes to keys 0 and 2 give 5. A changed key without
    // the modifiable flag ends the update before any row is written.
    uint32_t mask = 0;
    for (int k = 0; k < sp.nkeys; k++) {
        const RmKey& key = sp.key[k];
        if (memcmp(ok.data() + key.off, nk.data() + key.off, key.len) == 0) continue;
        if (!key.modifiable) return BS_KEY_NOT_MODIFIABLE;
        mask |= 1u << k;
    }
    // These are $1 to $3; changed keys follow from $4. With mask 5, k0 is $4 and k2 is $5.
    std::vector<PgArg> args = {PgArg::int8(c->cur), PgArg::int8(ver), PgArg::bytes(rec, n)};
    std::string sql = "UPDATE " + f->table + " SET ver = ver + 1, data = $3";
    std::string ret = " RETURNING ver";
    int ret_col = 0;  // the column of key_num's sequence number in RETURNING, 0 for none
    // RETURNING holds ver in column 0 and then one column for each duplicate key, changed or not,
    // so col is counted before unchanged keys are skipped. With duplicate keys 1 and 3 and key_num
    // 3, the list is ver, s1, s3 and ret_col is 2.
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
    // The version test detects a change made in between: if this cursor saw version 3 and the row
    // now has 4, no row matches and nothing is overwritten.
    sql += " WHERE pos = $1 AND ver = $2" + ret;
    // A new unique value may meet another record's: inside Begin/End that must
    // not end the server transaction, so the statement runs in a savepoint.
    bool savepoint = (mask & ~rm_dup_mask(sp)) && pg.tran == PG_EXPLICIT;
    if (savepoint && (status = pg_exec("SAVEPOINT rm_write"))) return pg_failed(nullptr), status;
    // The mask is part of the name because it decides which key columns the statement sets.
    PGresult* r = pg_run("u" + id_of(f) + "_" + std::to_string(mask), sql, args);
    status = pg_status(r);
    if (savepoint && status == BS_DUPLICATE_KEY) {
        PQclear(r);
        // Rolling back undoes the failed statement but leaves the savepoint standing, so it is
        // released too. The transaction's earlier writes remain and it can go on.
        if (pg_exec("ROLLBACK TO SAVEPOINT rm_write") || pg_exec("RELEASE SAVEPOINT rm_write"))
            return pg_failed(nullptr), BS_IO_ERROR;
        return BS_DUPLICATE_KEY;
    }
    if (status) return pg_failed(r);
    if (savepoint && pg_exec("RELEASE SAVEPOINT rm_write"))
        return PQclear(r), pg_failed(nullptr), BS_IO_ERROR;
    // The UPDATE alone cannot tell a changed row from a deleted one, so the row is looked up again
    // to choose the status.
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
    // The cursor's place follows the new key value, so the next Get Next goes on from where the
    // record now stands in key order.
    c->path = key_num;
    c->placed = true;
    memcpy(c->place_key, nk.data() + sp.key[key_num].off, sp.key[key_num].len);
    c->place_seq = seq;
    see(c, rec, n, new_ver);
    // Passes on the new image and version, as a version held from before this write would no
    // longer match the row.
    rm_seen_by_others(c, c->cur, rec, n, new_ver);
    return BS_SUCCESS;
}

int op_delete(PgCursor* c) {
    PgFile* f = c->f;
    if (!c->cur) return BS_INVALID_POSITIONING;
    int status = pg_write_begin();
    if (status) return status;
    // A cursor that saw the record deletes it only at that version; one that has just its
    // position, as after a key-only Get, deletes whatever stands there. The two texts need two
    // statement names.
    PGresult* r =
        c->seen_ver
            ? pg_run("dv" + id_of(f), "DELETE FROM " + f->table + " WHERE pos = $1 AND ver = $2",
                     {PgArg::int8(c->cur), PgArg::int8(c->seen_ver)})
            : pg_run("d" + id_of(f), "DELETE FROM " + f->table + " WHERE pos = $1",
                     {PgArg::int8(c->cur)});
    if ((status = pg_status(r))) return pg_failed(r);
    // PQcmdTuples gives the number of deleted rows as text, "1" or "0" here.
    bool gone = strcmp(PQcmdTuples(r), "1") == 0;
    PQclear(r);
    if (!gone) return missed(c, false);
    rm_seen_by_others(c, c->cur, nullptr, 0, 0);
    // Only the current record is cleared. A second Delete or an Update now gives 8, while the
    // place on the key path stays for a scan to continue.
    c->cur = 0;
    rm_unsee(c);
    return BS_SUCCESS;
}

int op_open(const std::string& name, RmCursor** out) {
    PgFile* f = nullptr;
    int status = pg_open_file(name, &f);
    if (status) return status;
    // Made only once the file is open, so a failed open allocates no cursor and leaves *out unset.
    // The cursor's layout points into f, which must therefore outlive it.
    auto* c = new PgCursor;
    c->f = f;
    c->file = f;
    c->layout = &f->layout;
    *out = c;
    return BS_SUCCESS;
}

int op_create(const std::string& name, const RmLayout& layout) {
    int status = pg_connect();
    if (status) return status;
    return pg_create_file(name, layout);
}

// Adapts the functions above to the engine interface. Each call gets its cursor back through pc,
// and no state is held here: it is in the cursors, their files and pg.
class Postgres : public RmEngineOps {
   public:
    int open(const std::string& name, RmCursor** out) override { return op_open(name, out); }
    void close(RmCursor* c) override {
        // The file is fetched before the cursor is deleted and released after it, as the cursor
        // points into the file to the end.
        PgFile* f = pc(c)->f;
        delete pc(c);
        pg_release(f);
    }
    int create(const std::string& name, const RmLayout& layout) override {
        return op_create(name, layout);
    }
    int insert(RmCursor* c, const void* data, uint16_t* len, int key_num) override {
        return op_insert(pc(c), data, len, key_num);
    }
    int update(RmCursor* c, const void* data, uint16_t* len, int key_num) override {
        return op_update(pc(c), data, len, key_num);
    }
    int remove(RmCursor* c) override { return op_delete(pc(c)); }
    int get(RmCursor* c, int op, bool key_only, void* data, uint16_t* len, void* key_buf,
            int key_num) override {
        return op_get(pc(c), op, key_only, data, len, key_buf, key_num);
    }
    int get_direct(RmCursor* c, void* data, uint16_t* len, void* key_buf, int key_num) override {
        return op_get_direct(pc(c), data, len, key_buf, key_num);
    }
    int step(RmCursor* c, int64_t after, void* data, uint16_t* len, void* key_buf,
             int key_num) override {
        return op_step(pc(c), after, data, len, key_buf, key_num);
    }
    // Anything else done through the block moves it off its read-ahead rows.
    void moved(RmCursor* c) override {
        pc(c)->ahead.clear();
        pc(c)->ahead_op = -1;
    }
    int begin_tran() override { return pg_begin_tran(rm_tran_alone()); }
    int end_tran() override { return pg_end_tran(); }
    int abort_tran() override { return pg_abort_tran(); }
    void idle() override { pg_read_end(); }
    bool in_transaction() override { return pg.tran == PG_EXPLICIT; }

   private:
    // The unchecked cast relies on every cursor given to this engine having come from its own
    // open, which makes only PgCursor objects.
    static PgCursor* pc(RmCursor* c) { return static_cast<PgCursor*>(c); }
};

}  // namespace

RmEngineOps* rm_postgresql_engine() {
    // Built on the first call and shared by all later ones. The pointer stays owned by this
    // function, so callers must not delete it.
    static Postgres engine;
    return &engine;
}
