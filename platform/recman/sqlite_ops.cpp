// The SQLite engine's operations on records (the positioning rules are
// recman_call's, dispatch.cpp).
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/recman/sqlite_engine.h"

namespace {

// Attempts at a write that met a transient condition: about ten seconds.
const int WRITE_ATTEMPTS = 500;

bool key_ok(const SqCursor* c, int key_num) { return key_num >= 0 && key_num < c->f->layout.nkeys; }

// Room for a record's key values, kept from one write to the next (the
// engine runs on one thread): a save makes hundreds of writes.
uint8_t* key_room(std::vector<uint8_t>& room, int len) {
    if (room.size() < size_t(len)) room.resize(size_t(len));
    return room.data();
}
std::vector<uint8_t> new_keys_room, old_keys_room;

void see(SqCursor* c, const uint8_t* rec, int n) { rm_see(c, rec, n, 0, rm.tran == TR_EXPLICIT); }

// The stored record under st (a stepped ST_ROW_KEYS with result rc) against
// what c last saw: 0 when unchanged or when c saw nothing, 80 when another
// process changed or deleted it, 8 when it is gone and c saw nothing.
// The stored record (data, n bytes) against what c last saw: 0 when
// unchanged or when c saw nothing, else 80.
int same_as_seen(const SqCursor* c, const void* data, size_t n) {
    if (!c->seen_valid) return BS_SUCCESS;
    if (n != c->seen.size() || (n && memcmp(data, c->seen.data(), n) != 0))
        return BS_RECORD_CHANGED;
    return BS_SUCCESS;
}

int check_unchanged(const SqCursor* c, sqlite3_stmt* st, int rc) {
    if (rc == SQLITE_DONE) return c->seen_valid ? BS_RECORD_CHANGED : BS_INVALID_POSITIONING;
    if (rc != SQLITE_ROW) return rm_status(rc);
    int col = 2 * c->f->layout.nkeys;
    return same_as_seen(c, sqlite3_column_blob(st, col), size_t(sqlite3_column_bytes(st, col)));
}

// Makes record pos (its sequence number seq on key path `path`; col, n
// bytes: its data, or its key value when key_only) current on that path.
int take(SqCursor* c, int64_t pos, int64_t seq, int path, bool key_only, const uint8_t* col, int n,
         void* data, uint16_t* len, int room, void* key_buf) {
    const RmLayout& sp = c->f->layout;
    const RmKey& key = sp.key[path];
    c->cur = pos;
    c->path = path;
    c->placed = true;
    c->place_seq = seq;
    if (key_only) {
        rm_unsee(c);
        if (col && n == key.len)
            memcpy(c->place_key, col, key.len);
        else
            memset(c->place_key, 0, key.len);
        if (key_buf) memcpy(key_buf, c->place_key, key.len);
        *len = 0;
        return BS_SUCCESS;
    }
    see(c, col, n);
    // The key value comes from the record's bytes, as they were stored.
    if (col && n >= sp.min_len)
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

// Makes the row under st (pos, sK, data or kK) current on key path `path`.
int take_row(SqCursor* c, sqlite3_stmt* st, int path, bool key_only, void* data, uint16_t* len,
             int room, void* key_buf) {
    return take(c, sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), path, key_only,
                static_cast<const uint8_t*>(sqlite3_column_blob(st, 2)),
                sqlite3_column_bytes(st, 2), data, len, room, key_buf);
}

// The record under st (pos, sK of key path `path`, data), now known to the
// write transaction.
void keep_row(RmFile* f, sqlite3_stmt* st, int path) {
    int64_t seq[RM_MAX_KEYS];
    seq[path] = sqlite3_column_int64(st, 1);
    uint32_t known = f->layout.key[path].dup ? 1u << path : 0;
    rm_row_put(f, sqlite3_column_int64(st, 0),
               static_cast<const uint8_t*>(sqlite3_column_blob(st, 2)), sqlite3_column_bytes(st, 2),
               seq, known);
}

// Makes a record the write transaction knows current on key path `path`;
// false when its sequence number on that path is not known.
bool take_known(SqCursor* c, int64_t pos, const RmRow& row, int path, void* data, uint16_t* len,
                int room, void* key_buf, int* status) {
    bool dup = c->f->layout.key[path].dup;
    if (dup && !(row.seq_known & (1u << path))) return false;
    *status = take(c, pos, dup ? row.seq[path] : 0, path, false, row.data.data(),
                   int(row.data.size()), data, len, room, key_buf);
    return true;
}

// Steps a read; SQLITE_BUSY that rm_read_retry cannot cure comes back as is.
int read_step(sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) rm.read_fresh = false;
    return rc;
}

// Puts the cursor's place on key path key_num, from its current record.
int rebase(SqCursor* c, int key_num) {
    RmFile* f = c->f;
    sqlite3_stmt* st = rm_file_stmt(f, ST_ROW_KEYS);
    if (!st) return rm_prepare_rc();
    rm_use(f, st);
    sqlite3_bind_int64(st, 1, c->cur);
    int rc = read_step(st);
    if (rc == SQLITE_ROW) {
        const void* k = sqlite3_column_blob(st, 2 * key_num);
        int klen = f->layout.key[key_num].len;
        if (k && sqlite3_column_bytes(st, 2 * key_num) == klen) memcpy(c->place_key, k, klen);
        c->place_seq = sqlite3_column_int64(st, 2 * key_num + 1);
        c->path = key_num;
    }
    sqlite3_reset(st);
    return rc;
}

int op_get(SqCursor* c, int op, bool key_only, void* data, uint16_t* len, void* key_buf,
           int key_num) {
    RmFile* f = c->f;
    const SqCursor* me = c;
    bool was_live = c->live;
    c->live = false;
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
    // A unique key's value whose record the write transaction knows.
    bool by_key = op == B_GET_EQUAL && !key_only && !key.dup;
    if (by_key) {
        int64_t pos = rm_row_by_key(f, key_num, want);
        const RmRow* row = pos ? rm_row(f, pos) : nullptr;
        int status = BS_SUCCESS;
        if (row && take_known(c, pos, *row, key_num, data, len, room, key_buf, &status))
            return status;
    }
    int status = rm_read_begin();
    if (status) return status;

    for (;;) {
        int rc = SQLITE_OK;
        sqlite3_stmt* st = nullptr;
        if (scan) {
            if (c->path != key_num) {
                if (!c->cur) return BS_INVALID_POSITIONING;
                rc = rebase(c, key_num);
                if (rc == SQLITE_DONE) return BS_INVALID_POSITIONING;
                if (rc != SQLITE_ROW) {
                    if (rm_read_retry(rc)) continue;
                    return rm_status(rc);
                }
                was_live = false;
            }
            bool next = op == B_GET_NEXT;
            sqlite3_stmt* later = rm_nav_stmt(f, key_num, next ? NAV_NEXT : NAV_PREV, key_only);
            sqlite3_stmt* dups =
                key.dup ? rm_nav_stmt(f, key_num, next ? NAV_NEXT_DUP : NAV_PREV_DUP, key_only)
                        : nullptr;
            if (!later || (key.dup && !dups)) {
                if (rm_read_retry(rm_prepare_rc())) continue;
                return rm_status(rm_prepare_rc());
            }
            if (was_live && f->live_owner == me && f->live &&
                (f->live == later || f->live == dups)) {
                st = f->live;  // still standing on the current record: step on
                rc = read_step(st);
            } else {
                rm_drop_live(f);
                st = dups ? dups : later;
                rm_use(f, st);
                // Bound as copies: place_key moves on while the statement steps.
                sqlite3_bind_blob(st, 1, c->place_key, key.len, SQLITE_TRANSIENT);
                if (st == dups) sqlite3_bind_int64(st, 2, c->place_seq);
                rc = read_step(st);
            }
            if (rc == SQLITE_DONE && st == dups) {
                // The duplicates of this value have run out: the next values.
                rm_use(f, st);
                st = later;
                rm_use(f, st);
                sqlite3_bind_blob(st, 1, c->place_key, key.len, SQLITE_TRANSIENT);
                rc = read_step(st);
            }
        } else {
            int nav = rm_nav_of(op);
            st = rm_nav_stmt(f, key_num, nav, key_only);
            if (!st) {
                if (rm_read_retry(rm_prepare_rc())) continue;
                return rm_status(rm_prepare_rc());
            }
            rm_use(f, st);
            if (needs_key) sqlite3_bind_blob(st, 1, want, key.len, SQLITE_STATIC);
            rc = read_step(st);
            if (rc == SQLITE_DONE && op == B_GET_LE) {
                sqlite3_reset(st);
                st = rm_nav_stmt(f, key_num, NAV_LT, key_only);
                if (!st) return rm_status(rm_prepare_rc());
                rm_use(f, st);
                sqlite3_bind_blob(st, 1, want, key.len, SQLITE_STATIC);
                rc = read_step(st);
            }
        }
        if (rc == SQLITE_ROW) {
            status = take_row(c, st, key_num, key_only, data, len, room, key_buf);
            if (scan) {
                if (f->live != st) rm_drop_live(f);
                f->live = st;  // left on its row: the next Get Next only steps
                f->live_owner = me;
                c->live = true;
            } else {
                if (by_key) keep_row(f, st, key_num);
                sqlite3_reset(st);
            }
            return status;
        }
        sqlite3_reset(st);
        if (scan && f->live == st) rm_drop_live(f);
        if (rc == SQLITE_DONE) return op == B_GET_EQUAL ? BS_KEY_NOT_FOUND : BS_END_OF_FILE;
        if (rm_read_retry(rc)) {
            was_live = false;
            continue;
        }
        return rm_status(rc);
    }
}

namespace {

// The row a position statement (NAV_DIRECT: that position; NAV_STEP: the
// first after it) finds, read in the read transaction; none is `none`.
int read_at_position(SqCursor* c, int nav, int64_t pos, int none, void* data, uint16_t* len,
                     int room, void* key_buf, int key_num) {
    RmFile* f = c->f;
    if (nav == NAV_DIRECT) {
        const RmRow* row = rm_row(f, pos);
        int status = BS_SUCCESS;
        if (row && take_known(c, pos, *row, key_num, data, len, room, key_buf, &status))
            return status;
    }
    int status = rm_read_begin();
    if (status) return status;
    for (;;) {
        sqlite3_stmt* st = rm_nav_stmt(f, key_num, nav, false);
        if (!st) {
            if (rm_read_retry(rm_prepare_rc())) continue;
            return rm_status(rm_prepare_rc());
        }
        rm_use(f, st);
        sqlite3_bind_int64(st, 1, pos);
        int rc = read_step(st);
        if (rc == SQLITE_ROW) {
            status = take_row(c, st, key_num, false, data, len, room, key_buf);
            if (nav == NAV_DIRECT) keep_row(f, st, key_num);
            sqlite3_reset(st);
            return status;
        }
        sqlite3_reset(st);
        if (rc == SQLITE_DONE) return none;
        if (rm_read_retry(rc)) continue;
        return rm_status(rc);
    }
}

}  // namespace

int op_get_direct(SqCursor* c, void* data, uint16_t* len, void* key_buf, int key_num) {
    c->live = false;
    int room = *len;
    *len = 0;
    if (!key_ok(c, key_num)) return BS_INVALID_KEY_NUMBER;
    if (!data || room < 4) return BS_DATA_BUFFER_SHORT;
    uint32_t pos = rm_get32(data);
    if (pos == 0) return BS_INVALID_ADDRESS;
    return read_at_position(c, NAV_DIRECT, pos, BS_INVALID_ADDRESS, data, len, room, key_buf,
                            key_num);
}

int op_step(SqCursor* c, int64_t after, void* data, uint16_t* len, void* key_buf, int key_num) {
    c->live = false;
    int room = *len;
    *len = 0;
    if (!key_ok(c, key_num)) return BS_INVALID_KEY_NUMBER;
    return read_at_position(c, NAV_STEP, after, BS_END_OF_FILE, data, len, room, key_buf, key_num);
}

int op_insert(SqCursor* c, const void* data, uint16_t* len, int key_num) {
    RmFile* f = c->f;
    const RmLayout& sp = f->layout;
    c->live = false;
    if (!key_ok(c, key_num)) return BS_INVALID_KEY_NUMBER;
    int n = 0;
    int status = rm_record_length(sp, data, *len, &n);
    if (status) return status;
    const uint8_t* rec = static_cast<const uint8_t*>(data);
    uint8_t* keys = key_room(new_keys_room, sp.keys_len);
    rm_all_keys(sp, rec, keys);

    status = rm_write_begin(f);
    if (status) return status;
    rm_drop_live(f);
    status = rm_counters(f);
    int64_t pos = 0, seq = 0;
    if (status == BS_SUCCESS) {
        if (f->next_pos > int64_t(UINT32_MAX)) status = BS_DISK_FULL;  // positions are 32 bits
    }
    if (status == BS_SUCCESS) {
        pos = f->next_pos++;
        if (rm_dup_mask(sp)) seq = f->next_seq++;
        f->counters_dirty = true;
        sqlite3_stmt* st = rm_file_stmt(f, ST_INSERT);
        if (!st) {
            status = rm_status(rm_prepare_rc());
        } else {
            rm_use(f, st);
            int p = 1;
            sqlite3_bind_int64(st, p++, pos);
            for (int k = 0; k < sp.nkeys; k++) {
                sqlite3_bind_blob(st, p++, keys + sp.key[k].off, sp.key[k].len, SQLITE_STATIC);
                if (sp.key[k].dup) sqlite3_bind_int64(st, p++, seq);
            }
            sqlite3_bind_blob(st, p, rec, n, SQLITE_STATIC);
            int rc = sqlite3_step(st);
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            if (rc != SQLITE_DONE) status = rm_status(rc);
        }
    }
    status = rm_write_end(status);
    if (status != BS_SUCCESS) return status;
    int64_t seqs[RM_MAX_KEYS];
    for (int k = 0; k < sp.nkeys; k++) seqs[k] = seq;
    rm_row_put(f, pos, rec, n, seqs, rm_dup_mask(sp));
    c->cur = pos;
    c->path = key_num;
    c->placed = true;
    memcpy(c->place_key, keys + sp.key[key_num].off, sp.key[key_num].len);
    c->place_seq = sp.key[key_num].dup ? seq : 0;
    see(c, rec, n);
    return BS_SUCCESS;
}

int op_update(SqCursor* c, const void* data, uint16_t* len, int key_num) {
    RmFile* f = c->f;
    const RmLayout& sp = f->layout;
    c->live = false;
    if (!key_ok(c, key_num)) return BS_INVALID_KEY_NUMBER;
    if (!c->cur) return BS_INVALID_POSITIONING;
    int n = 0;
    int status = rm_record_length(sp, data, *len, &n);
    if (status) return status;
    const uint8_t* rec = static_cast<const uint8_t*>(data);
    uint8_t* nk = key_room(new_keys_room, sp.keys_len);
    uint8_t* ok = key_room(old_keys_room, sp.keys_len);
    int64_t oseq[RM_MAX_KEYS] = {};
    rm_all_keys(sp, rec, nk);

    status = rm_write_begin(f);
    if (status) return status;
    rm_drop_live(f);
    // The record's keys as they stand now, under the write lock: as the
    // transaction last read or wrote it, or from the file.
    uint32_t seq_known = rm_dup_mask(sp);
    const RmRow* row = rm_row(f, c->cur);
    if (row && sp.key[key_num].dup && !(row->seq_known & (1u << key_num))) row = nullptr;
    sqlite3_stmt* st = nullptr;
    if (row) {
        status = same_as_seen(c, row->data.data(), row->data.size());
        rm_all_keys(sp, row->data.data(), ok);
        for (int k = 0; k < sp.nkeys; k++) oseq[k] = row->seq[k];
        seq_known = row->seq_known;
    } else {
        st = rm_file_stmt(f, ST_ROW_KEYS);
        if (!st) status = rm_status(rm_prepare_rc());
        memset(ok, 0, size_t(sp.keys_len));
    }
    if (st && status == BS_SUCCESS) {
        rm_use(f, st);
        sqlite3_bind_int64(st, 1, c->cur);
        int rc = sqlite3_step(st);
        status = check_unchanged(c, st, rc);
        if (status == BS_SUCCESS) {
            for (int k = 0; k < sp.nkeys; k++) {
                const void* v = sqlite3_column_blob(st, 2 * k);
                if (v && sqlite3_column_bytes(st, 2 * k) == sp.key[k].len)
                    memcpy(ok + sp.key[k].off, v, sp.key[k].len);
                oseq[k] = sqlite3_column_int64(st, 2 * k + 1);
            }
        }
        sqlite3_reset(st);
    }
    uint32_t mask = 0;
    for (int k = 0; k < sp.nkeys && status == BS_SUCCESS; k++) {
        const RmKey& key = sp.key[k];
        if (memcmp(ok + key.off, nk + key.off, key.len) == 0) continue;
        if (!key.modifiable) status = BS_KEY_NOT_MODIFIABLE;
        mask |= 1u << k;
    }
    // A duplicate key whose value changes goes after the duplicates already there.
    int64_t new_seq = 0;
    if (status == BS_SUCCESS && (mask & rm_dup_mask(sp))) {
        status = rm_counters(f);
        if (status == BS_SUCCESS) {
            new_seq = f->next_seq++;
            f->counters_dirty = true;
        }
    }
    if (status == BS_SUCCESS) {
        st = rm_update_stmt(f, mask);
        if (!st) status = rm_status(rm_prepare_rc());
    }
    if (status == BS_SUCCESS) {
        rm_use(f, st);
        int p = 1;
        sqlite3_bind_blob(st, p++, rec, n, SQLITE_STATIC);
        for (int k = 0; k < sp.nkeys; k++) {
            if (!(mask & (1u << k))) continue;
            sqlite3_bind_blob(st, p++, nk + sp.key[k].off, sp.key[k].len, SQLITE_STATIC);
            if (sp.key[k].dup) sqlite3_bind_int64(st, p++, new_seq);
        }
        sqlite3_bind_int64(st, p, c->cur);
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc != SQLITE_DONE) status = rm_status(rc);
    }
    status = rm_write_end(status);
    if (status != BS_SUCCESS) return status;
    for (int k = 0; k < sp.nkeys; k++)
        if (mask & (1u << k)) oseq[k] = new_seq, seq_known |= 1u << k;
    rm_row_put(f, c->cur, rec, n, oseq, seq_known & rm_dup_mask(sp));
    c->path = key_num;
    c->placed = true;
    memcpy(c->place_key, nk + sp.key[key_num].off, sp.key[key_num].len);
    c->place_seq = !sp.key[key_num].dup ? 0 : oseq[key_num];
    see(c, rec, n);
    rm_seen_by_others(c, c->cur, rec, n, 0);
    return BS_SUCCESS;
}

int op_delete(SqCursor* c) {
    RmFile* f = c->f;
    c->live = false;
    if (!c->cur) return BS_INVALID_POSITIONING;
    int status = rm_write_begin(f);
    if (status) return status;
    rm_drop_live(f);
    const RmRow* row = c->seen_valid ? rm_row(f, c->cur) : nullptr;
    if (row) {
        status = same_as_seen(c, row->data.data(), row->data.size());
    } else if (c->seen_valid) {
        sqlite3_stmt* keys = rm_file_stmt(f, ST_ROW_KEYS);
        status = keys ? BS_SUCCESS : rm_status(rm_prepare_rc());
        if (keys) {
            rm_use(f, keys);
            sqlite3_bind_int64(keys, 1, c->cur);
            status = check_unchanged(c, keys, sqlite3_step(keys));
            sqlite3_reset(keys);
        }
    }
    sqlite3_stmt* st = status == BS_SUCCESS ? rm_file_stmt(f, ST_DELETE) : nullptr;
    if (status == BS_SUCCESS && !st) status = rm_status(rm_prepare_rc());
    if (st) {
        rm_use(f, st);
        sqlite3_bind_int64(st, 1, c->cur);
        int rc = sqlite3_step(st);
        int changed = sqlite3_changes(rm.db);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            status = rm_status(rc);
        else if (changed == 0)
            status = BS_INVALID_POSITIONING;
    }
    status = rm_write_end(status);
    if (status != BS_SUCCESS) return status;
    rm_row_drop(f, c->cur);
    rm_seen_by_others(c, c->cur, nullptr, 0, 0);
    c->cur = 0;
    rm_unsee(c);
    return BS_SUCCESS;
}

int op_open(const std::string& name, RmCursor** out) {
    RmFile* f = nullptr;
    int status = rm_attach(name.c_str(), &f);
    if (status) return status;
    auto* c = new SqCursor;
    c->f = f;
    c->file = f;
    c->layout = &f->layout;
    *out = c;
    return BS_SUCCESS;
}

void op_close(SqCursor* c) {
    RmFile* f = c->f;
    if (f->live_owner == c) rm_drop_live(f);
    delete c;
    rm_release(f);
}

int op_create(const std::string& name, const RmLayout& layout) {
    if (rm.company) return rm_company_create(name.c_str(), layout);
    int status = rm_engine_start(true);
    if (status) return status;
    struct stat sb;
    if (stat(name.c_str(), &sb) == 0)
        for (RmFile* f : rm.files)
            if (f && f->dev == sb.st_dev && f->ino == sb.st_ino) return BS_FILE_IN_USE;
    // A Create is a writer too; inside Begin/End the transaction holds the lock.
    bool took = !rm.dir_locked;
    status = rm_dir_lock();
    if (status == BS_SUCCESS) status = rm_create_file(name.c_str(), layout);
    if (took) rm_dir_unlock();
    rm_engine_stop_if_unused();
    return status;
}

int write_once(int op, SqCursor* c, const void* data, uint16_t* len, int key_num) {
    switch (op) {
        case B_INSERT:
            return op_insert(c, data, len, key_num);
        case B_UPDATE:
            return op_update(c, data, len, key_num);
        default:
            return op_delete(c);
    }
}

// A write on its own that met a lock SQLite would not wait for (it would
// deadlock) or a schema another process kept changing has been rolled back
// whole: it runs again after a pause, as a wait for any other lock would.
// Inside Begin/End the caller's transaction decides.
int write_call(int op, SqCursor* c, const void* data, uint16_t* len, int key_num) {
    uint16_t given = *len;
    for (int attempt = 0;; attempt++) {
        rm.transient = false;
        int status = write_once(op, c, data, len, key_num);
        if (status == BS_SUCCESS || !rm.transient || rm.tran == TR_EXPLICIT ||
            attempt >= WRITE_ATTEMPTS)
            return status;
        if (attempt == 1) rm_waiting();
        usleep(attempt < 8 ? 1000 << attempt / 2 : 20000);
        *len = given;
    }
}

// Both layouts, on the process's one connection: the engine that last
// opened it decides which layout it is (the dispatcher changes engine only
// once the connection is closed).
class Sqlite : public RmEngineOps {
   public:
    explicit Sqlite(bool company) : company_(company) {}
    int open(const std::string& name, RmCursor** out) override {
        use();
        return op_open(name, out);
    }
    void close(RmCursor* c) override { op_close(sq(c)); }
    int create(const std::string& name, const RmLayout& layout) override {
        use();
        return op_create(name, layout);
    }
    int insert(RmCursor* c, const void* data, uint16_t* len, int key_num) override {
        return write_call(B_INSERT, sq(c), data, len, key_num);
    }
    int update(RmCursor* c, const void* data, uint16_t* len, int key_num) override {
        return write_call(B_UPDATE, sq(c), data, len, key_num);
    }
    int remove(RmCursor* c) override {
        uint16_t len = 0;
        return write_call(B_DELETE, sq(c), nullptr, &len, 0);
    }
    int get(RmCursor* c, int op, bool key_only, void* data, uint16_t* len, void* key_buf,
            int key_num) override {
        return op_get(sq(c), op, key_only, data, len, key_buf, key_num);
    }
    int get_direct(RmCursor* c, void* data, uint16_t* len, void* key_buf, int key_num) override {
        return op_get_direct(sq(c), data, len, key_buf, key_num);
    }
    int step(RmCursor* c, int64_t after, void* data, uint16_t* len, void* key_buf,
             int key_num) override {
        return op_step(sq(c), after, data, len, key_buf, key_num);
    }
    int begin_tran() override {
        use();
        // One of the period operations waits for the reports in progress.
        bool period = !company_ && rm_tran_alone();
        int status = period ? rm_period_lock(true) : BS_SUCCESS;
        if (status) return status;
        status = rm_begin_tran();
        if (status && period) rm_period_unlock(true);
        if (!status && rm_tran_alone()) rm_alone_settings(true);
        return status;
    }
    int end_tran() override {
        int status = rm_end_tran();
        if (rm.tran != TR_EXPLICIT) {
            rm_period_unlock(true);
            rm_alone_settings(false);
        }
        return status;
    }
    int abort_tran() override {
        int status = rm_abort_tran();
        if (rm.tran != TR_EXPLICIT) {
            rm_period_unlock(true);
            rm_alone_settings(false);
        }
        return status;
    }
    // In this layout a report waits for the period operations instead of
    // keeping a snapshot (reports of the company database need neither).
    void report(bool on) override {
        if (company_) return;
        if (on)
            rm_period_lock(false);
        else
            rm_period_unlock(false);
    }
    void idle() override {
        if (rm.db) rm_read_end();
    }
    bool in_transaction() override { return rm.tran == TR_EXPLICIT; }
    bool snapshots_wait() override { return company_; }
    void stop() override {
        if (!rm.db) return;
        rm_read_end();
        rm_engine_stop_if_unused();
    }

   private:
    bool company_;
    void use() const {
        if (!rm.db) rm.company = company_;
    }
    static SqCursor* sq(RmCursor* c) { return static_cast<SqCursor*>(c); }
};

}  // namespace

RmEngineOps* rm_sqlite_engine_here() {
    static Sqlite files(false), company(true);
    return rm_company_layout_here() ? &company : &files;
}
