// libFuzzer target for the CSV import (vanaux import): `make fuzz` builds and
// runs it. The first input byte picks one of the four files that import and
// the options (bits 0-1 the file, bit 2 --update, bit 3 --create-groups, bit 4
// --decimal-comma, bit 5 --separator ';', bit 6 --separator tab);
// unless its bit 7 is set, a header row naming every column of that file's
// table comes first, so that the rest of the input reaches the cells. The
// import runs as a dry run in a data directory made once, with a group, an
// item, a customer and a vendor on file, so that nothing stays from one input
// to the next. Any refusal is fine; a crash, a sanitizer report, a refusal
// without its place ("in.csv:LINE:COLUMN: ...") and reason on each of its
// lines, or a record left behind is not.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "documents/csv_documents.h"
#include "masters/csv_masters.h"
#include "platform/recman/recman.h"
#include "records/catalogue.h"
#include "records/csv_import.h"
#include "records/csv_layout.h"

namespace {

const char* const FILES[] = {"GROUP.MST", "CUSTOMER.MST", "VENDOR.MST", "PRODUCT.MST"};
// Every file an import writes: a dry run leaves each with as many records.
const char* const WRITTEN[] = {"GROUP.MST",   "CUSTOMER.MST", "VENDOR.MST",
                               "PRODUCT.MST", "STKCARD.MST",  "MEMO.DAT"};
constexpr int WRITTEN_COUNT = sizeof WRITTEN / sizeof WRITTEN[0];

long records_in(const char* file) {
    uint8_t pos[POS_BLOCK_SIZE] = {};
    char key[KEY_BUF_SIZE] = {};
    std::snprintf(key, sizeof key, "%s", file);
    static uint8_t rec[RM_MAX_RECORD];
    uint16_t len = 0;
    if (recman_call(B_OPEN, pos, rec, &len, key, 0) != 0) std::abort();
    long n = 0;
    len = sizeof rec;
    for (int st = recman_call(B_GET_FIRST, pos, rec, &len, key, 0); st == 0;
         st = recman_call(B_GET_NEXT, pos, rec, &len, key, 0), len = sizeof rec)
        ++n;
    recman_call(B_CLOSE, pos, rec, &len, key, 0);
    return n;
}

bool import(const char* file, const std::string& csv, const CsvImportOptions& options, long* rows,
            std::string* error) {
    FILE* in = fmemopen(const_cast<char*>(csv.data()), csv.size(), "rb");
    if (!in) std::abort();
    bool ok = csv_import(*csv_layout(file), in, "in.csv", options, rows, error) == 1;
    std::fclose(in);
    return ok;
}

// "in.csv:LINE:COLUMN: REASON" with both numbers from 1 and a reason.
bool placed(const std::string& error) {
    long line = 0, column = 0;
    int used = 0;
    if (std::sscanf(error.c_str(), "in.csv:%ld:%ld: %n", &line, &column, &used) != 2 || !used)
        return false;
    return line >= 1 && column >= 1 && size_t(used) < error.size();
}

// Every line of a refusal placed, at most 100 of them, then perhaps "and N more".
bool all_placed(const std::string& errors) {
    size_t start = 0;
    int lines = 0;
    for (;;) {
        size_t end = errors.find('\n', start);
        std::string line = errors.substr(start, end - start);
        bool last = end == std::string::npos;
        if (!placed(line) && !(last && lines == 100 && line.rfind("and ", 0) == 0)) return false;
        if (++lines > 101) return false;
        if (last) return true;
        start = end + 1;
    }
}

// The data directory is the current one while an input runs, and only then:
// the fuzzer's own paths (corpus, artifacts) may be relative to where it started.
char data_dir[] = "/tmp/fuzz_csv_import.XXXXXX";
int start_dir = -1;

void enter() {
    if (chdir(data_dir) != 0) std::abort();
}
void leave() {
    if (fchdir(start_dir) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    start_dir = open(".", O_RDONLY | O_DIRECTORY);
    if (start_dir < 0 || !mkdtemp(data_dir)) std::abort();
    std::atexit([] { std::filesystem::remove_all(data_dir); });
    enter();
    for (int f : {FS_MEMO, FS_PRODUCT, FS_GROUP, FS_STKCARD, FS_CUSTOMER, FS_VENDOR})
        if (create_file(&file_specs[f]) != 0) std::abort();
    csv_register_masters();
    csv_register_documents();
    long rows = 0;
    std::string error;
    const struct {
        const char* file;
        const char* csv;
    } on_file[] = {
        {"GROUP.MST", "group_code,group_name,memo\nFOOD,Food,\"two\nlines\"\n"},
        {"PRODUCT.MST",
         "item_code,group_code,cost_per_unit,beginning_quantity,memo\nITEM1,FOOD,2.5,10,note\n"},
        {"CUSTOMER.MST", "customer_code,name,telephone\nC1,Alpha,(02 ) 555-1234\n"},
        {"VENDOR.MST", "vendor_code,name\nV1,Beta\n"},
    };
    for (const auto& r : on_file)
        if (!import(r.file, r.csv, {}, &rows, &error)) {
            std::fprintf(stderr, "%s: %s\n", r.file, error.c_str());
            std::abort();
        }
    leave();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char* file = FILES[data[0] & 3];
    const CsvLayout& layout = *csv_layout(file);
    CsvImportOptions options;
    options.update = data[0] & 4;
    options.create_groups = data[0] & 8;
    options.decimal_comma = data[0] & 16;
    options.separator = (data[0] & 32) ? ';' : (data[0] & 64) ? '\t' : 0;
    options.dry_run = true;
    std::string csv, separator(1, options.separator ? options.separator : ',');
    if (!(data[0] & 0x80)) {
        for (const CsvColumn* c = layout.fields; c->name; ++c)
            csv += std::string(c == layout.fields ? "" : separator) + c->name;
        csv += "\r\n";
    }
    csv.append(reinterpret_cast<const char*>(data + 1), size - 1);
    enter();
    long before[WRITTEN_COUNT];
    for (int i = 0; i < WRITTEN_COUNT; ++i) before[i] = records_in(WRITTEN[i]);
    long rows = -1;
    std::string error;
    if (import(file, csv, options, &rows, &error)) {
        if (rows < 0 || !error.empty()) std::abort();
    } else if (rows != 0 || (!all_placed(error) && error.rfind(file, 0) != 0)) {
        std::fprintf(stderr, "refusal without its place: %s\n", error.c_str());
        std::abort();
    }
    for (int i = 0; i < WRITTEN_COUNT; ++i)
        if (records_in(WRITTEN[i]) != before[i]) std::abort();  // a dry run writes nothing
    leave();
    return 0;
}
