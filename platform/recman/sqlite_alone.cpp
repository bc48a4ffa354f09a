// The connection's settings while a transaction that runs alone is open.
//
// Such a transaction (End of period, Year-end closing, Transaction
// clearance) rewrites or deletes a large part of a file at once, more than
// the page cache holds. On the company database every page it writes beyond
// the cache goes into the write-ahead log before the commit, and every later
// page that the transaction reads from the file first searches the log's
// index, which grows with those pages: the larger the file, the longer each
// read. So that transaction writes and reads as few pages as it can:
// - secure delete FAST: SQLite as Debian builds it zeroes every page it
//   frees, so shortening every stock card read each card's overflow page and
//   wrote it back as zeros, a third more pages (in the rollback journal of
//   the separate files too). FAST still zeroes what is deleted from the
//   pages written anyway; only pages that go to the free list keep their
//   bytes until they are used again.
// - a page cache of up to 512 MB on the company database (else 64 MB):
//   fewer pages reach the log before the commit, and its index stays short
//   for longer. It grows only as the transaction writes pages (a closing of
//   100,000 items writes some 300 MB, one of 1,000,000 some 3 GB) and is
//   cut back to the usual size when the transaction ends.
// - no memory map on the company database: through the map every page a
//   read takes, even one in the cache, first searches the log's index. (The
//   separate files keep theirs: their journal has no index, and the map
//   spares them a copy of each page read.)
#include <string>
#include <utility>
#include <vector>

#include "platform/recman/sqlite_engine.h"

namespace {

// The company database's page cache while such a transaction runs, in KiB.
const char* const ALONE_CACHE = "-524288";

struct Saved {
    std::string schema, secure_delete, mmap_size, cache_size;
};
// The settings of each attached file before the transaction, to put back.
std::vector<Saved> saved;
bool on_now = false;

std::string pragma_value(const std::string& sql) {
    std::string value;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(rm.db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        if (t) value = reinterpret_cast<const char*>(t);
    }
    sqlite3_finalize(st);
    return value;
}

std::vector<std::string> schemas() {
    std::vector<std::string> names;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(rm.db, "PRAGMA database_list", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            if (const unsigned char* t = sqlite3_column_text(st, 1))
                names.emplace_back(reinterpret_cast<const char*>(t));
    sqlite3_finalize(st);
    return names;
}

void set(const std::string& schema, const char* what, const std::string& value) {
    if (!value.empty()) rm_exec(("PRAGMA " + schema + "." + what + " = " + value).c_str());
}

}  // namespace

void rm_alone_settings(bool on) {
    if (on) {
        if (!rm.db || on_now) return;
        on_now = true;
        // The schema names are the engine's own (main, temp, f1, f2 ...).
        for (const std::string& schema : schemas()) {
            if (schema == "temp") continue;
            Saved s{schema, pragma_value("PRAGMA " + schema + ".secure_delete"),
                    pragma_value("PRAGMA " + schema + ".mmap_size"),
                    pragma_value("PRAGMA " + schema + ".cache_size")};
            set(schema, "secure_delete", "FAST");
            if (rm.company) {
                set(schema, "mmap_size", "0");
                set(schema, "cache_size", ALONE_CACHE);
            }
            saved.push_back(std::move(s));
        }
        return;
    }
    if (!on_now) return;
    on_now = false;
    // A connection closed meanwhile took the settings with it.
    if (rm.db)
        for (const Saved& s : saved) {
            set(s.schema, "secure_delete", s.secure_delete);
            set(s.schema, "mmap_size", s.mmap_size);
            set(s.schema, "cache_size", s.cache_size);
        }
    saved.clear();
}
