// String helpers of the editors; positions count from 1.
#include <cstring>

#include "shell/screen.h"

namespace {

// Edits the caller's strings in place and builds runs of one character in a single shared buffer.
// Putting, inserting and deleting keep a string without trailing blanks free of them.
char repeat_buf[246];

void trim_right(char* s) {
    size_t len = strlen(s);
    while (len > 0 && s[len - 1] == ' ') s[--len] = '\0';
}

// Stores ch at pos past the end of s, the gap filled with blanks.
void put_past_end(int ch, char* s, int len, int pos) {
    // For "AB" and position 5, two blanks fill the gap, and s needs 6 bytes.
    memset(s + len, ' ', pos - 1 - len);
    s[pos - 1] = static_cast<char>(ch);
    s[pos] = '\0';
}

}  // namespace

const char* repeat_char(int ch, int n) {
    if (n < 0) n = 0;
    if (n > 245) n = 245;
    memset(repeat_buf, ch, n);
    repeat_buf[n] = '\0';
    return repeat_buf;
}

// dst needs room for n + 1 bytes; n of 0 or less gives an empty string.
char* text_copy_n(char* dst, const char* src, int n) {
    char* d = dst;
    while (n-- > 0 && (*d++ = *src++) != '\0') {
    }
    *d = '\0';
    return dst;
}

void text_delete(char* s, int pos, int n) {
    int len = static_cast<int>(strlen(s));
    if (pos < 1 || len < pos) return;
    int tail = len - pos + 1;
    // Deleting 2 at position 2 of "ABCDE" moves "DE" and its terminator, leaving "ADE". A negative
    // n cuts everything from pos on.
    if (n >= 0 && tail > n)
        memmove(s + pos - 1, s + pos - 1 + n, tail - n + 1);
    else
        s[pos - 1] = '\0';
    trim_right(s);
}

void text_put_char(int ch, char* s, int pos) {
    int len = static_cast<int>(strlen(s));
    if (pos < 1) return;
    if (pos > len && ch == ' ') return;
    // A blank over the last character shortens the string instead of being stored.
    if (ch == ' ' && pos == len) {
        s[len - 1] = '\0';
        trim_right(s);
        return;
    }
    if (pos > len)
        put_past_end(ch, s, len, pos);
    else
        s[pos - 1] = static_cast<char>(ch);
}

void text_insert_char(int ch, char* s, int pos) {
    int len = static_cast<int>(strlen(s));
    if (pos < 1) return;
    if (pos > len) {
        if (ch != ' ') put_past_end(ch, s, len, pos);
        return;
    }
    memmove(s + pos, s + pos - 1, len - pos + 2);
    s[pos - 1] = static_cast<char>(ch);
}
