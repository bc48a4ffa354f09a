// The records a write transaction on the company database has read or
// written. A save reads the same item and stock card several times and
// checks each record it rewrites against the stored one; under the
// database's write lock the stored record can only be what this transaction
// last read or wrote, so those reads need no statement.
#include <cstring>

#include "platform/recman/sqlite_engine.h"

namespace {

// Enough for the records of a save; a transaction that touches more (End of
// period) keeps the first ones only, at no cost for the rest.
const int ROWS_MAX = 1024;

// The map's key for unique key `key`'s value, in a string kept from one call
// to the next (no allocation for a lookup).
const std::string& key_of(int key, const uint8_t* value, int len) {
    static std::string k;
    k.assign(1, char(key));
    k.append(reinterpret_cast<const char*>(value), size_t(len));
    return k;
}

// Adds or removes the unique keys' entries of record pos (data, n bytes).
void index_row(RmFile* f, int64_t pos, const std::vector<uint8_t>& data, bool add) {
    const RmLayout& sp = f->layout;
    if (int(data.size()) < sp.min_len) return;
    uint8_t value[KEY_BUF_SIZE];
    for (int k = 0; k < sp.nkeys; k++) {
        if (sp.key[k].dup) continue;
        rm_key_value(sp, k, data.data(), value);
        const std::string& key = key_of(k, value, sp.key[k].len);
        if (add) {
            f->rows.by_key[key] = pos;
            continue;
        }
        auto it = f->rows.by_key.find(key);
        if (it != f->rows.by_key.end() && it->second == pos) f->rows.by_key.erase(it);
    }
}

}  // namespace

bool rm_rows_on() {
    return rm.company && rm.tran == TR_EXPLICIT && !rm.tran_failed &&
           !sqlite3_get_autocommit(rm.db);
}

const RmRow* rm_row(RmFile* f, int64_t pos) {
    if (!rm_rows_on()) return nullptr;
    auto it = f->rows.by_pos.find(pos);
    return it == f->rows.by_pos.end() ? nullptr : &it->second;
}

int64_t rm_row_by_key(RmFile* f, int key, const uint8_t* value) {
    if (!rm_rows_on() || f->rows.by_key.empty()) return 0;
    auto it = f->rows.by_key.find(key_of(key, value, f->layout.key[key].len));
    return it == f->rows.by_key.end() ? 0 : it->second;
}

void rm_row_put(RmFile* f, int64_t pos, const uint8_t* data, int n, const int64_t* seq,
                uint32_t known) {
    if (!rm_rows_on()) return;
    auto it = f->rows.by_pos.find(pos);
    if (it == f->rows.by_pos.end()) {
        if (rm.rows_kept >= ROWS_MAX) return;
        it = f->rows.by_pos.emplace(pos, RmRow{}).first;
        rm.rows_kept++;
    } else {
        index_row(f, pos, it->second.data, false);
    }
    RmRow& row = it->second;
    row.data.assign(data, data + n);
    row.seq_known = known;
    for (int k = 0; k < f->layout.nkeys; k++) row.seq[k] = known & (1u << k) ? seq[k] : 0;
    index_row(f, pos, row.data, true);
}

void rm_row_drop(RmFile* f, int64_t pos) {
    auto it = f->rows.by_pos.find(pos);
    if (it == f->rows.by_pos.end()) return;
    index_row(f, pos, it->second.data, false);
    f->rows.by_pos.erase(it);
    rm.rows_kept--;
}

void rm_rows_forget() {
    if (rm.rows_kept == 0) return;
    for (RmFile* f : rm.files) {
        if (!f) continue;
        f->rows.by_pos.clear();
        f->rows.by_key.clear();
    }
    rm.rows_kept = 0;
}
