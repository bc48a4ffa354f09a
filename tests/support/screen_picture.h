// Screen tests that read as pictures: a rectangle of the headless screen as
// text, one line per row, compared with a raw-string picture of what the
// user should see. Both pictures start with a line break, so the raw string
// can begin on the line after its opening quote:
//
//   EXPECT_EQ(screen_picture(29, 3, 20, 3), R"(
//   Inventory Statistics
//   ...
//   )");
//
// Attributes, where they matter, the same way: each cell one letter chosen
// from a key of attribute -> letter ('?' for an attribute not in the key).
//
//   EXPECT_EQ(attr_picture(6, 2, 6, 1, {{0x30, '.'}, {0x03, 'h'}, {0x04, 'r'}}), R"(
//   .rhhhh
//   )");
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/headless.h"

// Rows row .. row + height - 1, columns col .. col + width - 1, as text
// (code page 437 shown as UTF-8): "\n" before every row and after the last.
inline std::string screen_picture(int col, int row, int width, int height) {
    std::string s = "\n";
    for (int y = row; y < row + height; ++y) s += headless_row(y, col, width) + "\n";
    return s;
}

// The same rectangle's attributes, one letter per cell from the key.
inline std::string attr_picture(int col, int row, int width, int height,
                                std::initializer_list<std::pair<int, char>> key) {
    std::string s = "\n";
    for (int y = row; y < row + height; ++y) {
        for (int x = col; x < col + width; ++x) {
            char c = '?';
            for (const auto& [attr, letter] : key)
                if (headless_attr(x, y) == attr) c = letter;
            s += c;
        }
        s += "\n";
    }
    return s;
}

// A printout's picture: UTF-8 box characters back to the printer's code
// page 437 bytes, so printed pages compare with a picture too.
inline std::string cp437(const std::string& s) {
    struct Map {
        const char* utf8;
        char byte;
    };
    static const Map MAP[] = {
        {"─", '\xC4'}, {"│", '\xB3'}, {"┌", '\xDA'}, {"┐", '\xBF'}, {"└", '\xC0'}, {"┘", '\xD9'},
        {"├", '\xC3'}, {"┤", '\xB4'}, {"┬", '\xC2'}, {"┴", '\xC1'}, {"┼", '\xC5'},
    };
    std::string out;
    for (size_t i = 0; i < s.size();) {
        bool hit = false;
        for (const Map& m : MAP) {
            size_t n = std::strlen(m.utf8);
            if (s.compare(i, n, m.utf8) == 0) {
                out += m.byte;
                i += n;
                hit = true;
                break;
            }
        }
        if (!hit) out += s[i++];
    }
    return out;
}
