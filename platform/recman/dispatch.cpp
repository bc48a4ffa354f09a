// recman_call: the table of position blocks, the checks every operation
// shares, and the one engine of the process.
//
// Positioning rules, for every operation on a position block (every engine):
// - A successful Get makes the found record current on the key path given
//   and returns its key value in the key buffer; a failed Get (4, 9) leaves
//   the current record and the key path as they were.
// - Next and Previous go on from the current place on the key path; asked on
//   another key path they go on from the current record's value of that key.
// - Insert makes the new record current on key path key_num; Update keeps the
//   record current at its new place; Delete leaves no current record (Update,
//   Delete and Get Position give 8) but Next and Previous still go on from
//   where the deleted record stood.
#include <stdlib.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/recman/engine.h"

namespace {

// A position block holds this, the index of its cursor and the cursor's
// generation: a block copied or kept after its Close names no cursor.
const uint8_t PB_MAGIC[4] = {'R', 'M', 'p', 'b'};

struct Slot {
    RmCursor* c = nullptr;
    uint32_t gen = 0;
};

// At exit the blocks still open go with the process; their engine's files
// are closed by the engine itself.
struct Table : std::vector<Slot> {
    ~Table() {
        for (Slot& s : *this) delete s.c;
    }
} cursors;
uint32_t next_gen = 1;
RmEngineOps* engine = nullptr;
void (*wait_hook)() = nullptr;
bool waited = false;     // the current call has called wait_hook
bool alone = false;      // recman_tran_alone
std::string last_error;  // recman_last_error
bool lost_connection = false;

dev_t chosen_dev = 0;
ino_t chosen_ino = 0;
int open_blocks = 0;

// The process's engine: PostgreSQL when VANTOR_DATABASE names a server, else
// SQLite in the layout of the data directory, chosen at the first call there.
// A process that moves to another data directory (nothing open, no
// transaction) gets the engine of that one.
RmEngineOps* chosen() {
    static const bool server = [] {
        const char* dsn = getenv("VANTOR_DATABASE");
        return dsn && *dsn;
    }();
    if (server) {
        if (!engine) engine = rm_postgresql_engine();
        return engine;
    }
    if (engine && (open_blocks > 0 || engine->in_transaction())) return engine;
    struct stat sb;
    if (stat(".", &sb) != 0) sb = {};
    if (engine && sb.st_dev == chosen_dev && sb.st_ino == chosen_ino) return engine;
    if (engine) engine->stop();
    engine = rm_sqlite_engine_here();
    chosen_dev = sb.st_dev;
    chosen_ino = sb.st_ino;
    return engine;
}

Slot* slot_of(const uint8_t* pb) {
    if (!pb || memcmp(pb, PB_MAGIC, 4) != 0) return nullptr;
    uint32_t idx, gen;
    memcpy(&idx, pb + 4, 4);
    memcpy(&gen, pb + 8, 4);
    if (idx >= cursors.size()) return nullptr;
    Slot* s = &cursors[idx];
    return s->c && s->gen == gen ? s : nullptr;
}

void take_slot(uint8_t* pb, RmCursor* c) {
    uint32_t idx = 0;
    while (idx < cursors.size() && cursors[idx].c) idx++;
    if (idx == cursors.size()) cursors.emplace_back();
    Slot& s = cursors[idx];
    s.c = c;
    open_blocks++;
    s.gen = next_gen++;
    memset(pb, 0, POS_BLOCK_SIZE);
    memcpy(pb, PB_MAGIC, 4);
    memcpy(pb + 4, &idx, 4);
    memcpy(pb + 8, &s.gen, 4);
}

void close_slot(Slot* s, uint8_t* pb) {
    RmCursor* c = s->c;
    s->c = nullptr;
    open_blocks--;
    memset(pb, 0, POS_BLOCK_SIZE);
    engine->close(c);
}

int op_open(uint8_t* pb, const void* key_buf) {
    std::string name = rm_name_of(key_buf);
    if (name.empty()) return BS_FILE_NOT_FOUND;
    if (Slot* old = slot_of(pb)) close_slot(old, pb);  // opened again without a Close
    RmCursor* c = nullptr;
    int status = chosen()->open(name, &c);
    if (status) return status;
    take_slot(pb, c);
    return BS_SUCCESS;
}

int op_create(const void* data, const uint16_t* len, const void* key_buf) {
    std::string name = rm_name_of(key_buf);
    if (name.empty()) return BS_FILE_NOT_FOUND;
    RmLayout layout;
    int status = rm_parse_block(static_cast<const uint8_t*>(data), data ? *len : 0, &layout);
    if (status) return status;
    return chosen()->create(name, layout);
}

// The file's creation block as it was given to Create.
int op_stat(const RmCursor* c, void* data, uint16_t* len) {
    const RmLayout& sp = *c->layout;
    int room = data ? *len : 0;
    int n = sp.block_len < room ? sp.block_len : room;
    if (n > 0) memcpy(data, sp.block, n);
    *len = uint16_t(n);
    return n < sp.block_len ? BS_DATA_BUFFER_SHORT : BS_SUCCESS;
}

int op_get_position(const RmCursor* c, void* data, uint16_t* len) {
    int room = *len;
    *len = 0;
    if (!c->cur) return BS_INVALID_POSITIONING;
    if (!data || room < 4) return BS_DATA_BUFFER_SHORT;
    rm_put32(data, uint32_t(c->cur));
    *len = 4;
    return BS_SUCCESS;
}

}  // namespace

int recman_call(int op, uint8_t* pos_block, void* data_buf, uint16_t* data_len, void* key_buf,
                int key_num) {
    uint16_t no_len = 0;
    if (!data_len) data_len = &no_len;
    waited = false;
    bool key_only = false;
    if (op >= B_GET_EQUAL + B_KEY_ONLY && op <= B_GET_LAST + B_KEY_ONLY) {
        op -= B_KEY_ONLY;
        key_only = true;
    }
    if (op != B_CLOSE && op != B_ABORT_TRAN) rm_clear_error();
    RmEngineOps* e = chosen();
    switch (op) {
        case B_OPEN:
            return op_open(pos_block, key_buf);
        case B_CREATE:
            return op_create(data_buf, data_len, key_buf);
        case B_BEGIN_TRAN:
            return e->begin_tran();
        case B_END_TRAN:
            return e->end_tran();
        case B_ABORT_TRAN:
            return e->abort_tran();
        default:
            break;
    }
    bool known = op == B_CLOSE || op == B_INSERT || op == B_UPDATE || op == B_DELETE ||
                 (op >= B_GET_EQUAL && op <= B_GET_LAST) || op == B_GET_POSITION ||
                 op == B_GET_DIRECT || op == B_STAT || op == B_STEP_NEXT || op == B_STEP_FIRST;
    if (!known) return BS_INVALID_OP;
    Slot* s = slot_of(pos_block);
    if (!s) {
        if (op >= B_GET_EQUAL) *data_len = 0;
        return BS_FILE_NOT_OPEN;
    }
    RmCursor* c = s->c;
    if (op != B_GET_NEXT && op != B_GET_PREVIOUS) e->moved(c);
    switch (op) {
        case B_CLOSE:
            close_slot(s, pos_block);
            return BS_SUCCESS;
        case B_INSERT:
            return e->insert(c, data_buf, data_len, key_num);
        case B_UPDATE:
            return e->update(c, data_buf, data_len, key_num);
        case B_DELETE:
            return e->remove(c);
        case B_GET_POSITION:
            return op_get_position(c, data_buf, data_len);
        case B_STAT:
            return op_stat(c, data_buf, data_len);
        case B_GET_DIRECT:
            return e->get_direct(c, data_buf, data_len, key_buf, key_num);
        case B_STEP_FIRST:
            return e->step(c, 0, data_buf, data_len, key_buf, key_num);
        case B_STEP_NEXT:
            if (!c->cur) return *data_len = 0, BS_INVALID_POSITIONING;
            return e->step(c, c->cur, data_buf, data_len, key_buf, key_num);
        default:
            return e->get(c, op, key_only, data_buf, data_len, key_buf, key_num);
    }
}

bool snapshot_held = false;

void recman_idle() {
    if (!engine || (snapshot_held && engine->snapshots_wait())) return;
    engine->idle();
}

void recman_hold_snapshot(int on) {
    if (snapshot_held == (on != 0)) return;
    snapshot_held = on != 0;
    waited = false;
    chosen()->report(snapshot_held);
}

int recman_in_transaction() { return engine && engine->in_transaction(); }

void recman_wait_hook(void (*hook)()) { wait_hook = hook; }

void recman_tran_alone(int on) { alone = on != 0; }

const char* recman_last_error() { return last_error.c_str(); }

int recman_connection_lost() { return lost_connection; }

void rm_clear_error() {
    last_error.clear();
    lost_connection = false;
}

void rm_set_error(const char* text, bool lost) {
    std::string one;
    bool new_line = false;
    for (const char* p = text ? text : ""; *p; p++) {
        bool blank = *p == ' ' || *p == '\n' || *p == '\t' || *p == '\r';
        if (*p == '\n') new_line = true;
        if (blank) {
            if (!one.empty() && one.back() != ' ') one += ' ';
            continue;
        }
        // A line of its own that starts a sentence ends the one before it.
        if (new_line && isupper(static_cast<unsigned char>(*p)) && one.size() >= 2 &&
            isalpha(static_cast<unsigned char>(one[one.size() - 2])))
            one.insert(one.size() - 1, ".");
        new_line = false;
        one += *p;
    }
    while (!one.empty() && one.back() == ' ') one.pop_back();
    if (last_error.empty()) last_error = one;  // the first reason of a call is the cause
    if (lost) lost_connection = true;
}

bool rm_tran_alone() { return alone; }

void rm_waiting() {
    if (!wait_hook || waited) return;
    waited = true;
    wait_hook();
}

void rm_see(RmCursor* c, const uint8_t* rec, int n, int64_t ver, bool in_tran) {
    if (rec && n > 0)
        c->seen.assign(rec, rec + n);
    else
        c->seen.clear();
    c->seen_valid = true;
    c->seen_ver = ver;
    c->seen_in_tran = in_tran;
}

void rm_seen_by_others(const RmCursor* c, int64_t pos, const uint8_t* rec, int n, int64_t ver) {
    for (Slot& s : cursors) {
        RmCursor* o = s.c;
        if (!o || o == c || o->file != c->file || o->cur != pos) continue;
        if (rec)
            rm_see(o, rec, n, ver, c->seen_in_tran);
        else
            rm_unsee(o);
    }
}

void rm_tran_settled(bool kept) {
    for (Slot& s : cursors) {
        RmCursor* c = s.c;
        if (!c || !c->seen_in_tran) continue;
        if (!kept) rm_unsee(c);
        c->seen_in_tran = false;
    }
}
