// Shared by the report tests: printouts written in UTF-8 box characters and
// compared with the printer's code page 437 bytes, and a data directory with
// the master files (tests/masters/masters_fixture.h).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "records/company.h"
#include "shell/keyboard.h"
#include "tests/masters/masters_fixture.h"
#include "tests/support/screen_picture.h"

namespace rt {

// The printer's bytes as UTF-8 again, for readable failure messages.
inline std::string utf8(const std::string& bytes) {
    static const char* const BOX[] = {"─", "│", "┌", "┐", "└", "┘", "├", "┤", "┬", "┴", "┼"};
    static const unsigned char CODE[] = {0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9,
                                         0xC3, 0xB4, 0xC2, 0xC1, 0xC5};
    std::string out;
    for (unsigned char c : bytes) {
        int hit = -1;
        for (int i = 0; i < 11; i++)
            if (CODE[i] == c) hit = i;
        if (hit >= 0)
            out += BOX[hit];
        else
            out += char(c);
    }
    return out;
}

// An expected printout of tests/reports/expected, in the printer's bytes.
inline std::string expected(const std::string& name) {
    std::ifstream in(std::string(VANTOR_SOURCE_DIR) + "/tests/reports/expected/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return cp437(s.str());
}

inline void set_company(const char* name) {
    std::memset(company.name, 0, sizeof company.name);
    std::strncpy(company.name, name, sizeof company.name - 1);
}

// n copies of a UTF-8 text.
inline std::string times(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; i++) out += s;
    return out;
}

// The printout so far, as UTF-8, cut into its pages at the form feeds.
inline std::vector<std::string> pages() {
    std::vector<std::string> out;
    std::string all = utf8(headless_printer());
    size_t at = 0;
    for (size_t ff; (ff = all.find('\f', at)) != std::string::npos; at = ff + 1)
        out.push_back(all.substr(at, ff - at));
    if (at < all.size()) out.push_back(all.substr(at));
    return out;
}

}  // namespace rt
