// A compiled terminfo entry read far enough to find one string capability.
#include "tools/launcher/terminfo.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Answers whether a terminal type can position its cursor by reading the compiled terminfo entry
// directly. terminfo_can_place_cursor walks the directories from search_dirs in order, loads a
// candidate with read_file and lets has_cup judge it. A verdict of 0 or 1 ends the search, while
// an unreadable or malformed entry passes it on to the next directory.
constexpr int CUP = 10;  // "cursor_address", the tenth string capability
const char* const SYSTEM_DIRS[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

std::vector<std::string> search_dirs() {
    std::vector<std::string> dirs;
    if (const char* t = std::getenv("TERMINFO"); t && *t) dirs.push_back(t);
    if (const char* h = std::getenv("HOME"); h && *h) dirs.push_back(std::string(h) + "/.terminfo");
    if (const char* list = std::getenv("TERMINFO_DIRS"); list && *list) {
        std::string all = list;
        // The <= lets a trailing colon yield a last empty part: for "/a:" the second pass starts
        // at 3, equal to the size, and adds the system directories.
        for (size_t at = 0; at <= all.size();) {
            size_t colon = all.find(':', at);
            if (colon == std::string::npos) colon = all.size();
            std::string part = all.substr(at, colon - at);
            if (part.empty())
                dirs.insert(dirs.end(), std::begin(SYSTEM_DIRS), std::end(SYSTEM_DIRS));
            else
                dirs.push_back(part);
            at = colon + 1;
        }
    }
    dirs.insert(dirs.end(), std::begin(SYSTEM_DIRS), std::end(SYSTEM_DIRS));
    return dirs;
}

bool read_file(const std::string& path, std::vector<unsigned char>* data) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char buf[4096];
    size_t n;
    data->clear();
    // The size test stops reading once about 1 MiB is held, so an oversized file cannot fill
    // memory.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && data->size() < (1u << 20))
        data->insert(data->end(), buf, buf + n);
    std::fclose(f);
    return true;
}

// The short cast keeps the sign, so bytes FF FF give -1, the mark of an absent capability; reading
// past the end gives -1 too.
int le16(const std::vector<unsigned char>& d, size_t at) {
    return at + 1 < d.size() ? static_cast<short>(d[at] | (d[at + 1] << 8)) : -1;
}

// 1 has cup, 0 has none, -1 not a terminfo entry.
int has_cup(const std::vector<unsigned char>& d) {
    int magic = le16(d, 0);
    if (magic != 0432 && magic != 01036) return -1;
    int names = le16(d, 2), bools = le16(d, 4), nums = le16(d, 6), strings = le16(d, 8);
    if (names < 0 || bools < 0 || nums < 0 || strings < 0) return -1;
    // Six 16-bit header fields take 12 bytes. With 20 name bytes, 37 booleans and 16 two-byte
    // numbers, 69 is rounded to 70, the string offsets start at 102 and cup's is at 122.
    size_t at = 12 + size_t(names) + size_t(bools);
    if (at % 2) ++at;  // the numbers start on an even byte
    at += size_t(nums) * (magic == 01036 ? 4 : 2);
    // An entry may leave out trailing capabilities, so a short table means no cup, not damage.
    if (CUP >= strings) return 0;
    if (at + 2 * size_t(strings) > d.size()) return -1;
    return le16(d, at + 2 * CUP) >= 0 ? 1 : 0;
}

}  // namespace

int terminfo_can_place_cursor(const std::string& term) {
    // The name becomes a path component, so a slash would lead outside the searched directories.
    if (term.empty() || term.find('/') != std::string::npos) return -1;
    char first[8];
    std::snprintf(first, sizeof first, "%02x", static_cast<unsigned char>(term[0]));
    for (const std::string& dir : search_dirs()) {
        std::vector<unsigned char> data;
        // Entries are filed under their first letter, or its hex code (macOS style).
        if (!read_file(dir + "/" + term[0] + "/" + term, &data) &&
            !read_file(dir + "/" + first + "/" + term, &data))
            continue;
        int cup = has_cup(data);
        if (cup >= 0) return cup;
    }
    return -1;
}
