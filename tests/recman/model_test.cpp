// Random runs of every operation against the record manager and against a
// small in-memory model of it, compared step by step: statuses, returned
// records and lengths, key buffers and positions.
//
// The file: variable-length records of 6..40 bytes and four keys:
//   0  bytes 1-2, unique, modifiable (36 values, so inserts meet duplicates)
//   1  byte 3, duplicates, modifiable
//   2  byte 4 + byte 3 (two segments), duplicates, modifiable
//   3  byte 5, duplicates, not modifiable
// Two position blocks work on it at once.
#include <algorithm>
#include <map>
#include <optional>
#include <random>

#include "tests/recman/engines.h"

namespace {

// Each step draws an operation, applies it to the model first to get the expected outcome, then
// makes the real call and compares the two. The model is deliberately plain: records sit in a map
// by position, and each lookup scans all of them, so there is no index that could go wrong in the
// same way as the real one. Two cursors share the records, the counters and the one transaction,
// so each must cope with what the other changed. Where a server hands out positions, the model
// takes over the real number after an insert. At the end the whole file is read back in key order.
const int NKEYS = 4;
// These tables and key_of() restate the key flags and segments given to make_block() in run();
// change one and the others must follow.
const bool DUP[NKEYS] = {false, true, true, true};
const bool MODIFIABLE[NKEYS] = {true, true, true, false};
const int KEY_LEN[NKEYS] = {2, 1, 2, 1};

// Key numbers follow the creation block, whose byte positions count from 1 while substr counts
// from 0. For the record "ABcp1Z" the keys are "AB", "c", "pc" and "1"; key 2 puts byte 4 ahead of
// byte 3.
std::string key_of(const std::string& rec, int k) {
    switch (k) {
        case 0:
            return rec.substr(0, 2);
        case 1:
            return rec.substr(2, 1);
        case 2:
            return rec.substr(3, 1) + rec.substr(2, 1);
        default:
            return rec.substr(4, 1);
    }
}

// seq orders records with equal keys, separately for each key, because an update renews it only
// for the keys it changed.
struct MRec {
    std::string data;
    int64_t seq[NKEYS];
};

// A cursor holds two things that can part: cur, the record that updates and deletes work on (0 for
// none), and the place on key path from which Next and Previous go on. The place is a copy of key
// and sequence number, so it outlives the record it was taken from.
struct MCursor {
    uint32_t cur = 0;
    int path = -1;
    bool placed = false;
    std::string place_key;
    int64_t place_seq = 0;
};

struct Result {
    int status;
    std::string data;  // returned bytes
    std::string key;   // key buffer, when a Get succeeded
    uint32_t pos;      // Get Position
};

struct Model {
    std::map<uint32_t, MRec> recs;
    uint32_t next_pos = 1;
    int64_t next_seq = 1;
    MCursor cur[2];
    bool in_tran = false;
    std::map<uint32_t, MRec> saved;
    uint32_t saved_pos = 0;
    int64_t saved_seq = 0;
    // Whether an Abort gives back the positions and sequence numbers it took
    // (SQLite's counters are rows of the file; a PostgreSQL sequence never goes back).
    bool counters_roll_back = true;

    using Spot = std::pair<std::string, int64_t>;
    // Pairs compare by key, then by sequence number, which gives the index order. A unique key
    // needs no tie-break, so its second half stays 0.
    Spot spot(const MRec& r, int k) const { return {key_of(r.data, k), DUP[k] ? r.seq[k] : 0}; }

    // The record on key k chosen by `better` among those passing `ok`.
    template <class Ok, class Better>
    std::optional<uint32_t> pick(int k, Ok ok, Better better) const {
        // A full scan keeps the best spot so far. No two records share a spot on one key, so the
        // answer does not depend on the order of the scan.
        std::optional<uint32_t> best;
        for (auto& [pos, r] : recs) {
            Spot s = spot(r, k);
            if (!ok(s)) continue;
            if (!best || better(s, spot(recs.at(*best), k))) best = pos;
        }
        return best;
    }

    // The cursor moves before the length is checked, so a read into too small a buffer still makes
    // the record current. With a 10-byte record and room for 4, the status is
    // BS_DATA_BUFFER_SHORT, four bytes come back and the next Get Next goes on from this record. A
    // key-only read ignores room and must return no data at all.
    Result take(MCursor& c, uint32_t pos, int k, bool key_only, int room) {
        const MRec& r = recs.at(pos);
        c.cur = pos;
        c.path = k;
        c.placed = true;
        c.place_key = key_of(r.data, k);
        c.place_seq = DUP[k] ? r.seq[k] : 0;
        Result res{0, "", c.place_key, 0};
        if (key_only) return res;
        if (int(r.data.size()) > room) {
            res.status = BS_DATA_BUFFER_SHORT;
            res.data = r.data.substr(0, room);
        } else {
            res.data = r.data;
        }
        return res;
    }

    // A search that finds nothing leaves the current record as it was. Only Get Equal answers
    // BS_KEY_NOT_FOUND; the other searches end in BS_END_OF_FILE.
    Result get(int ci, int op, bool key_only, const std::string& want, int k, int room) {
        MCursor& c = cur[ci];
        auto lt = [](const Spot& a, const Spot& b) { return a < b; };
        auto gt = [](const Spot& a, const Spot& b) { return a > b; };
        std::optional<uint32_t> found;
        switch (op) {
            case B_GET_FIRST:
                found = pick(
                    k, [](const Spot&) { return true; }, lt);
                break;
            case B_GET_LAST:
                found = pick(
                    k, [](const Spot&) { return true; }, gt);
                break;
            case B_GET_EQUAL:
                found = pick(
                    k, [&](const Spot& s) { return s.first == want; }, lt);
                if (!found) return {BS_KEY_NOT_FOUND, "", "", 0};
                break;
            case B_GET_GREATER:
                found = pick(
                    k, [&](const Spot& s) { return s.first > want; }, lt);
                break;
            case B_GET_GE:
                found = pick(
                    k, [&](const Spot& s) { return s.first >= want; }, lt);
                break;
            case B_GET_LESS:
                found = pick(
                    k, [&](const Spot& s) { return s.first < want; }, gt);
                break;
            case B_GET_LE:
                // An exact match gives the oldest of its duplicates, but a fall back to a lower
                // key gives the newest. With "a" stored at sequence 1 and 4 and "c" at 2 and 7,
                // asking for "c" finds 2, and asking for "b" finds "a" at 4.
                found = pick(
                    k, [&](const Spot& s) { return s.first == want; }, lt);
                if (!found)
                    found = pick(
                        k, [&](const Spot& s) { return s.first < want; }, gt);
                break;
            case B_GET_NEXT:
            case B_GET_PREVIOUS: {
                if (!c.placed) return {BS_INVALID_POSITIONING, "", "", 0};
                // Walking on another key than the last one starts from the current record's spot
                // on the new key, so that record must still exist. On the same key the stored
                // place is enough, and a walk goes on past a deleted record. The switch is kept
                // even if the search then meets the end of the file.
                if (c.path != k) {
                    if (!c.cur) return {BS_INVALID_POSITIONING, "", "", 0};
                    auto it = recs.find(c.cur);
                    if (it == recs.end()) return {BS_INVALID_POSITIONING, "", "", 0};
                    c.path = k;
                    c.place_key = key_of(it->second.data, k);
                    c.place_seq = DUP[k] ? it->second.seq[k] : 0;
                }
                Spot place{c.place_key, c.place_seq};
                if (op == B_GET_NEXT)
                    found = pick(
                        k, [&](const Spot& s) { return s > place; }, lt);
                else
                    found = pick(
                        k, [&](const Spot& s) { return s < place; }, gt);
                break;
            }
        }
        if (!found) return {BS_END_OF_FILE, "", "", 0};
        return take(c, *found, k, key_only, room);
    }

    // Key 0 is the only unique key. Positions start at 1, so an insert passes 0 as self to leave
    // no record out.
    bool unique_clash(const std::string& data, uint32_t self) const {
        for (auto& [pos, r] : recs)
            if (pos != self && key_of(r.data, 0) == key_of(data, 0)) return true;
        return false;
    }

    // All four keys take the same sequence number, which puts the record last among its duplicates
    // on each. A refused insert leaves the cursor and next_seq alone.
    int insert(int ci, const std::string& data, int k) {
        if (unique_clash(data, 0)) {
            if (in_tran) next_pos++;  // a position taken inside a transaction stays taken
            return BS_DUPLICATE_KEY;
        }
        uint32_t pos = next_pos++;
        MRec r{data, {}};
        for (int i = 0; i < NKEYS; i++) r.seq[i] = next_seq;
        next_seq++;
        recs[pos] = r;
        MCursor& c = cur[ci];
        c.cur = pos;
        c.path = k;
        c.placed = true;
        c.place_key = key_of(data, k);
        c.place_seq = DUP[k] ? r.seq[k] : 0;
        return 0;
    }

    // The record just inserted through cursor ci is at position pos instead;
    // the positions after it follow from there.
    void relocate(int ci, uint32_t pos) {
        uint32_t old = cur[ci].cur;
        if (old == pos) return;
        recs[pos] = recs[old];
        recs.erase(old);
        cur[ci].cur = pos;
        next_pos = pos + 1;
    }

    // All refusals come before the first write, so a refused update changes nothing. The order of
    // the checks matters too: a change that breaks both rules must report the key that cannot be
    // modified, not the duplicate.
    int update(int ci, const std::string& data, int k) {
        MCursor& c = cur[ci];
        if (!c.cur) return BS_INVALID_POSITIONING;
        auto it = recs.find(c.cur);
        if (it == recs.end()) return BS_INVALID_POSITIONING;
        MRec& r = it->second;
        bool changed[NKEYS];
        for (int i = 0; i < NKEYS; i++) {
            changed[i] = key_of(r.data, i) != key_of(data, i);
            if (changed[i] && !MODIFIABLE[i]) return BS_KEY_NOT_MODIFIABLE;
        }
        if (unique_clash(data, c.cur)) return BS_DUPLICATE_KEY;
        bool any = false;
        // Only a changed key moves to the end of its duplicates. If byte 3 goes from "a" to "b"
        // while next_seq is 9, keys 1 and 2 both get 9 and key 3 keeps its old number.
        for (int i = 0; i < NKEYS; i++)
            if (changed[i] && DUP[i]) r.seq[i] = next_seq, any = true;
        if (any) next_seq++;
        r.data = data;
        c.path = k;
        c.placed = true;
        c.place_key = key_of(data, k);
        c.place_seq = DUP[k] ? r.seq[k] : 0;
        return 0;
    }

    // Only cur is cleared; path and place stay, so Next and Previous on the same key go on from
    // where the record was. The second check catches a record already deleted through the other
    // cursor or undone by an Abort.
    int erase(int ci) {
        MCursor& c = cur[ci];
        if (!c.cur) return BS_INVALID_POSITIONING;
        if (!recs.erase(c.cur)) return BS_INVALID_POSITIONING;
        c.cur = 0;
        return 0;
    }

    Result direct(int ci, uint32_t pos, int k, int room) {
        if (!recs.count(pos)) return {BS_INVALID_ADDRESS, "", "", 0};
        return take(cur[ci], pos, k, false, room);
    }

    // The snapshot holds records and counters but not the cursors. After an Abort a cursor keeps
    // its place, and its cur may name a position that no longer exists, which update(), erase()
    // and a change of key each look up again.
    int begin() {
        if (in_tran) return BS_TRANSACTION_ERROR;
        in_tran = true;
        saved = recs;
        saved_pos = next_pos;
        saved_seq = next_seq;
        return 0;
    }
    int end(bool commit) {
        if (!in_tran) return BS_TRANSACTION_ERROR;
        in_tran = false;
        if (!commit) {
            recs = saved;
            if (counters_roll_back) {
                next_pos = saved_pos;
                next_seq = saved_seq;
            }
        }
        return 0;
    }
};

const int GET_OPS[] = {B_GET_EQUAL, B_GET_NEXT, B_GET_PREVIOUS, B_GET_GREATER, B_GET_GE,
                       B_GET_LESS,  B_GET_LE,   B_GET_FIRST,    B_GET_LAST};

// Drives the model and two real handles with the same choices. The generator is used directly,
// without a standard distribution, so a seed gives the same draws with any standard library and a
// failing step can be repeated.
struct Runner {
    std::mt19937 rng;
    Model model;
    Handle h[2];
    std::vector<uint32_t> seen;  // positions ever committed, deleted ones too

    // On PostgreSQL positions come from a sequence: a position handed out is
    // never handed out again, not even after an Abort or a refused Insert.
    bool sequence = false;

    Runner(unsigned seed, bool from_sequence) : rng(seed), sequence(from_sequence) {
        model.counters_roll_back = !from_sequence;
    }

    // n must be above 0, since it is the divisor.
    int pick(int n) { return int(rng() % unsigned(n)); }
    char from(const char* set) { return set[pick(int(strlen(set)))]; }

    std::string random_record() {
        std::string r;
        r += from("ABCDEF");
        r += from("ABCDEF");
        r += from("abcde");
        r += from("pq");
        r += from("012");
        r += from("\x01Z");
        int extra = pick(35);
        for (int i = 0; i < extra; i++) r += char(pick(256));
        return r;
    }

    // A changed copy of a record: some key bytes and the payload.
    std::string changed(const std::string& old) {
        std::string r = old;
        if (pick(3) == 0) r[0] = from("ABCDEF");
        if (pick(2) == 0) r[2] = from("abcde");
        if (pick(3) == 0) r[3] = from("pq");
        if (pick(8) == 0) r[4] = from("012");
        if (pick(4) == 0) r.resize(6 + pick(35), 'x');
        // A six-byte record has no payload, and pick(0) would divide by zero.
        if (r.size() > 6) r[6 + pick(int(r.size()) - 6)] = char(pick(256));
        return r;
    }

    // On key 2 the "0" is the second byte, so the key falls just before the stored ones that start
    // with the same letter. Key 3 is not touched by either change.
    std::string random_key(int k) {
        std::string r = random_record();
        if (pick(5) == 0) r[0] = 'G';  // past every stored key
        if (pick(5) == 0) r[2] = '0';  // before every stored key
        return key_of(r, k);
    }

    Result real_get(int ci, int op, const std::string& want, int k, int room) {
        Handle& x = h[ci];
        int status = x.get(op, k, want, room);
        Result r{status, "", "", 0};
        // Buffers are read only after a status that fills them; otherwise the result stays empty,
        // as the model's does.
        bool ok = status == 0 || status == BS_DATA_BUFFER_SHORT;
        if (ok) {
            r.data = x.data();
            r.key = std::string(reinterpret_cast<char*>(x.key), KEY_LEN[k]);
        }
        return r;
    }

    void step(int n) {
        int ci = pick(2);
        int k = pick(NKEYS);
        // Records are at most 40 bytes long, so 64 always suffices, while a draw of 0 to 44 may
        // cut the record short or leave no room at all.
        int room = pick(6) == 0 ? pick(45) : 64;
        int what = pick(100);
        std::string where = "step " + std::to_string(n) + " cursor " + std::to_string(ci) +
                            " key " + std::to_string(k);
        if (what < 18) {
            std::string rec = random_record();
            uint32_t before = model.next_pos;
            int expect = model.insert(ci, rec, k);
            ASSERT_EQ(h[ci].write(B_INSERT, rec, k), expect) << where << " insert";
            if (expect == 0) {
                uint32_t pos = h[ci].position();
                // The server may have skipped numbers, for example for a refused insert, so the
                // model's own count is only a lower bound. If the model expects 7 and the server
                // gives 9, the record moves to 9 and the model counts on from 10.
                if (sequence) {
                    ASSERT_GE(pos, before) << where;
                    model.relocate(ci, pos);
                }
                ASSERT_EQ(pos, model.cur[ci].cur) << where;
                for (uint32_t p : seen) ASSERT_NE(p, pos) << where << " position reused";
                seen.push_back(pos);
            }
        } else if (what < 32) {
            // Changing the current record keeps most updates valid. Without one, a random record
            // is sent and the call must be refused.
            std::string base = model.cur[ci].cur && model.recs.count(model.cur[ci].cur)
                                   ? model.recs[model.cur[ci].cur].data
                                   : random_record();
            std::string rec = changed(base);
            int expect = model.update(ci, rec, k);
            ASSERT_EQ(h[ci].write(B_UPDATE, rec, k), expect) << where << " update";
        } else if (what < 38) {
            int expect = model.erase(ci);
            ASSERT_EQ(h[ci].write(B_DELETE, "", k), expect) << where << " delete";
        } else if (what < 86) {
            int op = GET_OPS[pick(9)];
            if (what < 60) op = pick(2) ? B_GET_NEXT : B_GET_PREVIOUS;  // long walks
            bool key_only = pick(5) == 0;
            std::string want = random_key(k);
            // A random key often misses, so a third of the time the key is taken from a stored
            // record.
            if (pick(3) == 0 && !model.recs.empty()) {
                auto it = model.recs.begin();
                std::advance(it, pick(int(model.recs.size())));
                want = key_of(it->second.data, k);
            }
            Result e = model.get(ci, op, key_only, want, k, room);
            Result r = real_get(ci, op + (key_only ? B_KEY_ONLY : 0), want, k, room);
            where += " get " + std::to_string(op) + (key_only ? " key only" : "");
            ASSERT_EQ(r.status, e.status) << where;
            ASSERT_EQ(r.data, e.data) << where;
            // A short read is compared in full too, since it also moves the cursor and returns the
            // key.
            if (e.status == 0 || e.status == BS_DATA_BUFFER_SHORT) {
                ASSERT_EQ(r.key, e.key) << where;
                ASSERT_EQ(h[ci].position(), model.cur[ci].cur) << where;
            }
        } else if (what < 92) {
            // Positions of deleted records stay in seen, so both live and dead ones are asked for,
            // and now and then 0, 1 or 2.
            uint32_t pos =
                seen.empty() || pick(6) == 0 ? uint32_t(pick(3)) : seen[pick(int(seen.size()))];
            // The position goes in through the first four bytes of the data buffer, whose length
            // is room, so a smaller room could not carry it.
            room = room < 4 ? 64 : room;
            Result e = model.direct(ci, pos, k, room);
            int status = h[ci].get_direct(pos, k, room);
            ASSERT_EQ(status, e.status) << where << " direct " << pos;
            if (status == 0 || status == BS_DATA_BUFFER_SHORT) {
                ASSERT_EQ(h[ci].data(), e.data) << where;
            }
        } else if (what < 95) {
            // position() gives 0 when the call fails, which matches a cursor without a current
            // record. A record deleted through the other cursor is still expected to report its
            // old position.
            uint32_t expect = model.cur[ci].cur;
            ASSERT_EQ(h[ci].position(), expect) << where << " position";
        } else if (what < 97) {
            // Idle work has no counterpart in the model: the steps after it must go on as if it
            // had not run.
            recman_idle();
        } else {
            const int ops[] = {B_BEGIN_TRAN, B_END_TRAN, B_ABORT_TRAN};
            // The draw ignores whether a transaction is open, so a second Begin, or an End or
            // Abort without one, must fail with BS_TRANSACTION_ERROR. One transaction covers both
            // handles, although only the first one's position block is passed.
            int op = ops[pick(3)];
            int expect = op == B_BEGIN_TRAN ? model.begin() : model.end(op == B_END_TRAN);
            uint16_t len = 0;
            ASSERT_EQ(recman_call(op, h[0].pb, nullptr, &len, nullptr, 0), expect)
                << where << " tran " << op;
            // Positions of records that never committed may be handed out again.
            if (op == B_ABORT_TRAN && expect == 0 && !sequence)
                std::erase_if(seen, [&](uint32_t p) { return p >= model.next_pos; });
        }
    }

    void run(int steps) {
        // Five segments make four keys, because RK_SEGMENTED joins the third segment to the
        // fourth.
        ASSERT_EQ(create_file("MODEL.DAT",
                              make_block(24, RF_VARIABLE, NKEYS,
                                         {{1, 2, RK_MODIFIABLE},
                                          {3, 1, RK_DUPLICATES | RK_MODIFIABLE},
                                          {4, 1, RK_DUPLICATES | RK_MODIFIABLE | RK_SEGMENTED},
                                          {3, 1, RK_DUPLICATES | RK_MODIFIABLE},
                                          {5, 1, RK_DUPLICATES}})),
                  0);
        ASSERT_EQ(h[0].open("MODEL.DAT"), 0);
        ASSERT_EQ(h[1].open("MODEL.DAT"), 0);
        for (int i = 0; i < steps; i++) {
            step(i);
            // A failed ASSERT leaves only step(), so the loop has to stop itself; after a mismatch
            // the model and the file no longer agree and later steps would mean nothing.
            if (testing::Test::HasFatalFailure()) return;
        }
        // The model already holds the records of an open transaction, so it is committed here for
        // the file to match.
        if (model.in_tran) {
            uint16_t len = 0;
            ASSERT_EQ(recman_call(B_END_TRAN, h[0].pb, nullptr, &len, nullptr, 0), 0);
        }
        ASSERT_EQ(h[0].close(), 0);
        ASSERT_EQ(h[1].close(), 0);
        // Reopened, the file holds exactly the model's records in key 0 order.
        ASSERT_EQ(h[0].open("MODEL.DAT"), 0);
        int status = h[0].get(B_GET_FIRST, 0);
        std::vector<std::pair<std::string, std::string>> want;
        for (auto& [pos, r] : model.recs) want.emplace_back(key_of(r.data, 0), r.data);
        // Key 0 is unique, so sorting gives one possible order. With no records left the loop is
        // skipped, and the first Get must already have reported the end of the file.
        std::sort(want.begin(), want.end());
        for (auto& [key, data] : want) {
            ASSERT_EQ(status, 0);
            ASSERT_EQ(h[0].data(), data);
            status = h[0].get(B_GET_NEXT, 0);
        }
        ASSERT_EQ(status, BS_END_OF_FILE);
        ASSERT_EQ(h[0].close(), 0);
    }
};

}  // namespace

class RecmanModel : public EngineTest {};

TEST_P(RecmanModel, RandomRunsMatchTheModel) {
    enter_data_dir();
    // Each seed starts with an empty model and creates MODEL.DAT again, so nothing may be left in
    // it from the seed before.
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Runner runner(seed, on_pg());
        runner.run(4000);
        if (HasFatalFailure()) return;
    }
}

ON_EVERY_ENGINE(RecmanModel);
