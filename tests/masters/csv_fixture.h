// The CSV tests' helpers: CSV made in memory imported into and exported
// from the data files of the current directory, a second directory beside
// it, and the vanaux program run as a user runs it.
#pragma once

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "masters/csv_masters.h"
#include "masters_fixture.h"
#include "records/csv_export.h"
#include "records/csv_import.h"

namespace mt {

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A second data directory beside the first, with the same files created empty.
inline std::string other_dir() {
    std::string dir = std::filesystem::current_path().string() + "/other";
    std::filesystem::create_directory(dir);
    std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(chdir(dir.c_str()), 0);
    for (int f : {FS_MEMO, FS_PRODUCT, FS_GROUP, FS_STKCARD, FS_CUSTOMER, FS_VENDOR})
        EXPECT_EQ(create_file(&file_specs[f]), 0);
    EXPECT_EQ(chdir(here.c_str()), 0);
    return dir;
}

inline std::string export_csv(const char* file) {
    csv_register_masters();
    char* buf = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buf, &size);
    std::string error;
    EXPECT_EQ(csv_export(*csv_layout(file), out, &error), 1) << error;
    std::fclose(out);
    std::string csv(buf, size);
    std::free(buf);
    return csv;
}

// Imports csv into file of the current directory; returns "" or the error.
// *notes (when not null) gets the columns it did not import.
inline std::string import_csv(const char* file, const std::string& csv,
                              CsvImportOptions options = {}, long* rows = nullptr,
                              std::vector<std::string>* notes = nullptr) {
    csv_register_masters();
    FILE* in = fmemopen(const_cast<char*>(csv.data()), csv.size(), "rb");
    long n = 0;
    std::string error;
    int ok = csv_import(*csv_layout(file), in, "in.csv", options, &n, &error, notes);
    std::fclose(in);
    if (rows) *rows = n;
    return ok ? "" : error;
}

inline std::string all_dumps() {
    std::string s;
    for (const char* f : {"GROUP.MST", "PRODUCT.MST", "STKCARD.MST", "CUSTOMER.MST", "MEMO.DAT"})
        for (const std::string& line : dump(f)) s += std::string(f) + " " + line + "\n";
    return s;
}

// Runs a shell command; its exit status, and its output in *out.
inline int run(const std::string& command, std::string* out) {
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    char buf[4096];
    size_t n;
    out->clear();
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out->append(buf, n);
    int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

inline const std::string vanaux = std::string(VANTOR_BIN_DIR) + "/vanaux";

}  // namespace mt
