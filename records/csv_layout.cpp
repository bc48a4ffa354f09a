// The layout registry and the files a CSV export or import has open.
#include "records/csv_layout.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/recman/recman.h"

namespace {

// The list is a static inside the function, so it exists from the first call on, even when that
// call comes from another file's static initializer.
std::vector<const CsvLayout*>& layouts() {
    static std::vector<const CsvLayout*> all;
    return all;
}

}  // namespace

// A name already open gives its block back without touching *status, so callers test the pointer,
// not the status. The blocks lie inside the session, which must therefore stay where it is while
// files are open.
uint8_t* CsvSession::file(const char* name, int* status) {
    for (int i = 0; i < count; ++i)
        if (std::strcmp(open[i].name, name) == 0) return open[i].pos;
    if (count == int(sizeof open / sizeof open[0])) {
        *status = BS_FILE_TABLE_FULL;
        return nullptr;
    }
    Open& o = open[count];
    std::memset(&o, 0, sizeof o);
    std::snprintf(o.name, sizeof o.name, "%s", name);
    char key[KEY_BUF_SIZE] = {};
    std::snprintf(key, sizeof key, "%s", name);
    uint8_t none[4];
    uint16_t len = 0;
    *status = recman_call(B_OPEN, o.pos, none, &len, key, 0);
    if (*status != 0) return nullptr;
    // The slot is counted only after a good open: a failed one is used again by the next call, and
    // close_all never closes it.
    return open[count++].pos;
}

void CsvSession::close_all() {
    for (int i = 0; i < count; ++i) {
        uint16_t len = 0;
        char key[KEY_BUF_SIZE] = {};
        recman_call(B_CLOSE, open[i].pos, key, &len, key, 0);
    }
    count = 0;
}

// The first layout registered for a name wins. Only the pointer is kept, so the layout must
// outlive the registry.
void csv_register(const CsvLayout* layout) {
    for (const CsvLayout* l : layouts())
        if (std::strcmp(l->file, layout->file) == 0) return;
    layouts().push_back(layout);
}

const CsvLayout* csv_layout(const char* file) {
    for (const CsvLayout* l : layouts())
        if (strcasecmp(l->file, file) == 0) return l;
    return nullptr;
}

std::string csv_open_failure(const char* file, int status) {
    if (status == BS_FILE_NOT_FOUND)
        return "no data files here; run Setup \u2192 Create database first (or vanaux import "
               "into a created database)";
    return csv_status_text(file, status);
}

std::string csv_status_text(const char* file, int status) {
    std::string reason = recman_last_error();
    return std::string(file) + ": record manager status " + std::to_string(status) +
           (reason.empty() ? "" : ": " + reason);
}
