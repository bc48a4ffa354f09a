// Removes super-journals left behind by a process that died while committing
// a transaction over several files.
//
// SQLite writes the super-journal (.recman-mjXXXXXXXX, a list of the files'
// journals) before it marks the journals with its name, and removes it when
// the last journal naming it has been rolled back. A process killed between
// those two steps leaves a super-journal that nothing names and nothing will
// ever remove. It is safe to remove once no process holds the directory's
// writer lock (a process committing holds it until it has removed the
// super-journal itself), no journal it lists exists, and no process holds
// the write lock of any file it lists.
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/recman/sqlite_engine.h"

namespace {

bool exists(const std::string& path) {
    struct stat sb;
    return stat(path.c_str(), &sb) == 0;
}

// The journals a super-journal lists, NUL-terminated names one after another.
bool read_list(const std::string& path, std::vector<std::string>* journals) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    std::string content;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) content.append(buf, n);
    fclose(f);
    for (size_t at = 0; at < content.size();) {
        size_t end = content.find('\0', at);
        if (end == std::string::npos) end = content.size();
        if (end > at) journals->push_back(content.substr(at, end - at));
        at = end + 1;
    }
    return true;
}

bool ends_with(const std::string& s, const char* tail) {
    size_t n = strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

bool remove_if_orphaned(const std::string& path) {
    std::vector<std::string> journals;
    if (!read_list(path, &journals)) return false;
    for (const std::string& j : journals)
        if (!ends_with(j, "-journal") || exists(j)) return false;
    // Every listed file's write lock, taken without waiting.
    std::vector<sqlite3*> held;
    bool all = true;
    for (const std::string& j : journals) {
        std::string db = j.substr(0, j.size() - strlen("-journal"));
        if (!exists(db)) continue;
        sqlite3* c = nullptr;
        if (sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_exec(c, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close(c);
            all = false;
            break;
        }
        held.push_back(c);
    }
    if (all)
        for (const std::string& j : journals)
            if (exists(j)) all = false;
    if (all) unlink(path.c_str());
    for (sqlite3* c : held) {
        sqlite3_exec(c, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(c);
    }
    return all;
}

void clean() {
    DIR* d = opendir(".");
    if (!d) return;
    std::vector<std::string> found;
    std::string prefix = std::string(RM_MAIN_FILE + 2) + "-mj";  // ".recman-mj"
    while (dirent* e = readdir(d))
        if (strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) found.push_back(e->d_name);
    closedir(d);
    for (const std::string& name : found) remove_if_orphaned("./" + name);
}

}  // namespace

void rm_clean_super_journals() {
    // While another process holds the directory's writer lock it may be
    // committing: its super-journal, still being written, lists nothing yet.
    if (rm.lock_fd < 0 || flock(rm.lock_fd, LOCK_EX | LOCK_NB) != 0) return;
    clean();
    flock(rm.lock_fd, LOCK_UN);
}
