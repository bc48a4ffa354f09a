// Cells to stored fields and back.
#include "records/csv_values.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "records/dates.h"

namespace {

// The four characters that stand for something typed; any other picture character is a literal.
bool picture_position(char pc) { return pc == '!' || pc == '9' || pc == 'A' || pc == 'X'; }

}  // namespace

// Reads at most size - 1 bytes, so a field without a zero byte does not run into the next one.
std::string csv_field_text(const uint8_t* p, int size) {
    std::string out;
    for (int i = 0; i < size - 1 && p[i]; ++i) out += cp437_to_utf8(p[i]);
    return out;
}

// An empty string is allowed: s[0] is then the zero byte, no digit is counted and the answer is
// false. "5." and ".5" pass, "-" and "." do not.
bool csv_is_number(const std::string& s) {
    size_t i = s[0] == '-' ? 1 : 0, digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (isdigit(static_cast<unsigned char>(s[i]))) {
            ++digits;
        } else if (s[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits > 0;
}

bool csv_cell_cp437(const std::string& in, bool lines, std::string* out, std::string* reason) {
    out->clear();
    for (size_t i = 0; i < in.size();) {
        unsigned char c = in[i];
        char32_t cp;
        int n;
        // The first byte gives the length of the character and its top bits; each following byte
        // adds six. For C3 A9, C3 & 1F is 3, and 3 << 6 | 29 gives E9, the character U+00E9.
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            n = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            n = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            n = 4;
        } else {
            *reason = "not UTF-8 text";
            return false;
        }
        // A character cut off by the end of the cell is refused before its missing bytes would be
        // read.
        if (i + n > in.size()) {
            *reason = "not UTF-8 text";
            return false;
        }
        for (int k = 1; k < n; ++k) {
            unsigned char cc = in[i + k];
            if ((cc & 0xC0) != 0x80) {
                *reason = "not UTF-8 text";
                return false;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += n;
        // CR is dropped and LF kept, so "a\r\nb" is stored as "a\nb"; a CR standing alone
        // disappears.
        if (lines && (cp == '\n' || cp == '\r')) {
            if (cp == '\n') *out += '\n';
            continue;
        }
        // Control characters are refused without asking the code page. Zero must be refused too,
        // because a zero byte ends a stored field and would hide the text after it.
        int b = cp < 0x20 ? -1 : unicode_to_cp437(cp);
        if (b <= 0 || b == 0x7F) {
            char text[64];
            snprintf(text, sizeof text, "character U+%04X cannot be stored", unsigned(cp));
            *reason = text;
            return false;
        }
        *out += char(b);
    }
    return true;
}

// With the picture "!!-999", "ab" is stored as "AB-" and three blanks: the literal and the blanks
// are filled in once the text has run out. "AB123" is refused, because the literal must stand in
// its place when text follows it.
bool csv_cell_code(char* field, const CsvColumn& f, const std::string& text, std::string* reason) {
    int width = f.size - 1;
    if (int(text.size()) > width) {
        *reason = "longer than " + std::to_string(width) + " characters";
        return false;
    }
    for (int i = 0; i < width; ++i) {
        char pc = f.picture[i];
        char c = i < int(text.size()) ? text[i] : (picture_position(pc) ? ' ' : pc);
        if (!picture_position(pc)) {
            if (c != pc) {
                *reason = std::string("does not fit its picture \"") + f.picture + "\"";
                return false;
            }
        } else if (c != ' ') {
            // A blank is accepted in any position to be filled, so only other characters come to
            // this check. The unsigned copy keeps code page 437 letters above 7F from reaching the
            // ctype calls as negative values.
            unsigned char u = c;
            if ((pc == '9' && !isdigit(u)) || (pc == 'A' && !isalpha(u))) {
                *reason = std::string("does not fit its picture \"") + f.picture + "\"";
                return false;
            }
            if (pc == '!') c = char(toupper(u));
        }
        field[i] = c;
    }
    std::memset(field + width, 0, f.size - width);
    return true;
}

bool csv_cell_number(char* field, const CsvColumn& f, const std::string& raw, std::string* reason) {
    std::string text = raw;
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Cleared before any check, so an empty cell leaves an empty number and a shorter text is
    // followed by zero bytes.
    std::memset(field, 0, f.size);
    if (text.empty()) return true;
    if (!csv_is_number(text)) {
        *reason = "not a number";
        return false;
    }
    if (text[0] == '-' && (f.flags & CF_UNSIGNED)) {
        *reason = "may not be negative";
        return false;
    }
    // For "12.345" the point is at 2 and the length 6, so 6 - 2 - 1 gives 3 places. "12." has none
    // and passes even where whole numbers are required.
    size_t point = text.find('.');
    if (point != std::string::npos && int(text.size() - point - 1) > f.decimals) {
        *reason = f.decimals == 0 ? "must be a whole number"
                                  : "more than " + std::to_string(f.decimals) + " decimal places";
        return false;
    }
    // Sign and point take up room as well: a field of size 6 holds "-12.5" but not "-12.50".
    if (int(text.size()) > f.size - 1) {
        *reason = "Number too large.";
        return false;
    }
    std::memcpy(field, text.data(), text.size());
    return true;
}

bool csv_cell_date(char* field, const CsvColumn& f, const std::string& text, std::string* reason) {
    std::memset(field, 0, f.size);
    if (text.empty()) return true;
    int y, m, d;
    char tail;
    // sscanf alone would take shorter parts, so the length and both dashes are checked too. tail
    // is there to be missed: a fourth value read means text after the day.
    if (text.size() != 10 || sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 ||
        text[4] != '-' || text[7] != '-') {
        *reason = "not a date (yyyy-mm-dd)";
        return false;
    }
    // These hundred years each have two last digits of their own, so dropping the century loses
    // nothing: 69 is 1969 and 68 is 2068.
    if (y < 1969 || y > 2068) {
        *reason = "year outside 1969-2068";
        return false;
    }
    // The date helpers take the screen form, month first: 2024-03-05 becomes "03/05/24" and is
    // stored as "24/03/05".
    char display[16];
    snprintf(display, sizeof display, "%02d/%02d/%02d", m, d, y % 100);
    if (!valid_date(display)) {
        *reason = "not a valid date";
        return false;
    }
    std::memcpy(field, date_to_stored(display), 8);
    return true;
}

bool csv_cell_text(char* field, const CsvColumn& f, const std::string& text, std::string* reason) {
    if (int(text.size()) > f.size - 1) {
        *reason = "longer than " + std::to_string(f.size - 1) + " characters";
        return false;
    }
    std::memset(field, 0, f.size);
    std::memcpy(field, text.data(), text.size());
    return true;
}

bool csv_cell_byte(uint8_t* field, const std::string& text, std::string* reason) {
    char* end;
    long v = strtol(text.c_str(), &end, 10);
    // *end is not zero when text follows the number, as in "12x". A number too big for long comes
    // back as the largest or smallest long and fails the range test.
    if (text.empty() || *end || v < 0 || v > 255) {
        *reason = "not a number 0-255";
        return false;
    }
    *field = uint8_t(v);
    return true;
}

namespace {

// A number written with grouping: digits, a sign, and the marks a spreadsheet
// groups thousands with ("1,234.50", "1.234,50", "1 234,50", "1'234.50").
bool grouped(const std::string& text, char decimal) {
    // A mark counts as grouping only when it is not the file's decimal mark. With a decimal point,
    // "1,234.50" is grouped, while "1.2.3" is not and is left for csv_cell_number to refuse.
    bool digit = false, group = false;
    int decimals = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = text[i];
        if (std::isdigit(c)) {
            digit = true;
        } else if (c == '-' && i == 0) {
        } else if (c == decimal) {
            ++decimals;
        } else if (c == ',' || c == '.' || c == ' ' || c == '\'') {
            group = true;
        } else if (c == 0xC2 && i + 1 < text.size() && uint8_t(text[i + 1]) == 0xA0) {
            group = true;  // a no-break space
            // Steps over the second byte of the pair. The pair is the UTF-8 form, so this mark is
            // recognized only in a cell not yet turned into code page 437.
            ++i;
        } else {
            return false;
        }
    }
    return digit && group && decimals <= 1;
}

}  // namespace

bool csv_cell_decimal(const std::string& cell, bool decimal_comma, std::string* number,
                      std::string* reason) {
    const char decimal = decimal_comma ? ',' : '.';
    if (grouped(cell, decimal)) {
        *reason = decimal_comma ? "thousands separators are not read: write 1234,50 (the "
                                  "decimal mark of this file is a comma)"
                                : "thousands separators are not read: write 1234.50 (a decimal "
                                  "comma needs --decimal-comma)";
        return false;
    }
    *number = cell;
    // Must come after the grouping test: in a decimal-comma file "1.234" would otherwise pass
    // unchanged and be stored as a little over one instead of being refused.
    if (decimal_comma) std::replace(number->begin(), number->end(), ',', '.');
    return true;
}
