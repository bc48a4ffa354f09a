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
