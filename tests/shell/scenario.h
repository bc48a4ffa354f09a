// Helpers of the headless scenario tests: rows as text with their attributes
// (the data directory, Probe and snapshot are tests/support/fixture.h's).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/headless.h"
#include "tests/support/fixture.h"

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
