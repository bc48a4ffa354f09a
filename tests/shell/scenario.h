// Helpers of the headless scenario tests: a fresh data directory, screen
// snapshots, and rows as text with their attributes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/headless.h"

// Changes into a new empty directory, since data files live in the current
// one; the directory goes when the test's process ends.
inline void enter_temp_dir() {
    static std::string made;
    char path[] = "/tmp/vantor-test-XXXXXX";
    ASSERT_NE(mkdtemp(path), nullptr);
    ASSERT_EQ(chdir(path), 0);
    if (made.empty()) {
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
    }
    made = path;
}

// Every cell, character and attribute, as the person sees it.
inline std::string snapshot() {
    std::string s;
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) {
            s += char(headless_char(col, row));
            s += char(headless_attr(col, row));
        }
    return s;
}

// The attributes of one row as two hex digits per cell, e.g. "30303434".
inline std::string attr_row(int row, int col = 0, int width = 80) {
    static const char hex[] = "0123456789ABCDEF";
    std::string s;
    for (int x = col; x < col + width; ++x) {
        s += hex[headless_attr(x, row) >> 4];
        s += hex[headless_attr(x, row) & 15];
    }
    return s;
}

// width cells of one attribute, in attr_row's form.
inline std::string attrs(int attr, int width) {
    static const char hex[] = "0123456789ABCDEF";
    std::string s;
    for (int i = 0; i < width; ++i) {
        s += hex[attr >> 4];
        s += hex[attr & 15];
    }
    return s;
}
