#include "platform/keydecode.h"

#include "platform/cp437.h"
#include "platform/keys.h"

namespace {

constexpr uint8_t ESC = 0x1B;

// Modifier bits as the xterm family numbers them in "CSI 1;m X": m - 1.
constexpr int MOD_SHIFT = 1;
constexpr int MOD_ALT = 2;
constexpr int MOD_CTRL = 4;
constexpr int MOD_META = 8;  // taken as Alt

// The PC codes of the keys that change with Shift, Ctrl or Alt. Shift on the
// arrows is not a PC code of its own: the layer turns it into Scroll Lock.
struct ModifiedKey {
    int plain;
    int shift;
    int ctrl;
    int alt;
};

const ModifiedKey MODIFIED_KEYS[] = {
    {KEY_UP, KEY_UP | KEY_SHIFT_BIT, 0x18D, 0x198},
    {KEY_DOWN, KEY_DOWN | KEY_SHIFT_BIT, 0x191, 0x1A0},
    {KEY_LEFT, KEY_LEFT | KEY_SHIFT_BIT, KEY_CTRL_LEFT, 0x19B},
    {KEY_RIGHT, KEY_RIGHT | KEY_SHIFT_BIT, KEY_CTRL_RIGHT, 0x19D},
    {KEY_HOME, KEY_HOME, KEY_CTRL_HOME, 0x197},
    {KEY_END, KEY_END, KEY_CTRL_END, 0x19F},
    {KEY_PGUP, KEY_PGUP, KEY_CTRL_PGUP, 0x199},
    {KEY_PGDN, KEY_PGDN, KEY_CTRL_PGDN, 0x1A1},
    {KEY_INSERT, KEY_INSERT, 0x192, 0x1A2},
    {KEY_DEL, KEY_DEL, 0x193, 0x1A3},
    {KEY_F11, 0x187, 0x189, 0x18B},
    {KEY_F12, 0x188, 0x18A, 0x18C},
    {KEY_TAB, KEY_SHIFT_TAB, 0x194, KEY_TAB},
    {KEY_SHIFT_TAB, KEY_SHIFT_TAB, 0x194, KEY_SHIFT_TAB},
    {KEY_ENTER, KEY_ENTER, 0x0A, 0x11C},
};

// Alt wins over Ctrl, Ctrl over Shift, as the PC keyboard handler decides.
int modified(int key, int mods) {
    if (mods & MOD_META) mods |= MOD_ALT;
    if (key >= KEY_F1 && key <= KEY_F10) {
        int n = key - KEY_F1;
        if (mods & MOD_ALT) return KEY_ALT_F1 + n;
        if (mods & MOD_CTRL) return KEY_CTRL_F1 + n;
        if (mods & MOD_SHIFT) return KEY_SHIFT_F1 + n;
        return key;
    }
    for (const ModifiedKey& m : MODIFIED_KEYS) {
        if (m.plain != key) continue;
        if (mods & MOD_ALT) return m.alt;
        if (mods & MOD_CTRL) return m.ctrl;
        if (mods & MOD_SHIFT) return m.shift;
        return key;
    }
    return key;
}

// Alt with a character key: the PC scan code of that key, or -1 when the
// PC has no Alt form for it.
int alt_of_char(int c) {
    static const char ROW_Q[] = "qwertyuiop[]";  // scan codes 0x10..0x1B
    static const char ROW_A[] = "asdfghjkl;'`";  // 0x1E..0x29
    static const char ROW_Z[] = "\\zxcvbnm,./";  // 0x2B..0x35
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    for (int i = 0; ROW_Q[i]; ++i)
        if (ROW_Q[i] == c) return 0x110 + i;
    for (int i = 0; ROW_A[i]; ++i)
        if (ROW_A[i] == c) return 0x11E + i;
    for (int i = 0; ROW_Z[i]; ++i)
        if (ROW_Z[i] == c) return 0x12B + i;
    if (c >= '1' && c <= '9') return KEY_ALT_1 + (c - '1');
    if (c == '0') return KEY_ALT_0;
    if (c == '-') return KEY_ALT_MINUS;
    if (c == '=') return KEY_ALT_EQUALS;
    if (c == 0x7F) return 0x10E;  // Alt-Backspace
    if (c == 0x0D) return 0x11C;  // Alt-Enter
    if (c == ' ') return ' ';
    return -1;
}

// A key with Alt added: the character keys by scan code, the others by table.
int add_alt(int key) {
    if (key >= 0x20 && key < 0x7F) return alt_of_char(key);
    return modified(key, MOD_ALT);
}

// The Alt keys the program has codes for: Alt-letters, Alt-digits, Alt-F1..F10.
bool known_alt(int key) {
    return (key >= KEY_ALT_Q && key <= KEY_ALT_M) || (key >= KEY_ALT_F1 && key <= KEY_ALT_F10) ||
           (key >= KEY_ALT_1 && key <= KEY_ALT_EQUALS);
}

// Terminal Backspace is DEL and Ctrl-Backspace BS; the PC has them the other way.
int plain_byte(uint8_t b) {
    if (b == 0x7F) return KEY_BACKSPACE;
    if (b == 0x08) return KEY_CTRL_BACKSPACE;
    if (b == 0x00) return -1;  // Ctrl-Space has no PC character
    return b;
}

struct Parse {
    int used;  // bytes taken; 0 while the key needs more bytes
    int key;   // -1: the bytes make no key and are dropped
};

constexpr Parse MORE = {0, -1};

// "CSI n~" and rxvt's "CSI n$" / "CSI n^" / "CSI n@": the editing and function keys.
int tilde_key(int n, bool linux_console) {
    switch (n) {
        case 1:
        case 7:
            return KEY_HOME;
        case 2:
            return KEY_INSERT;
        case 3:
            return KEY_DEL;
        case 4:
        case 8:
            return KEY_END;
        case 5:
            return KEY_PGUP;
        case 6:
            return KEY_PGDN;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return KEY_F1 + (n - 11);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return KEY_F6 + (n - 17);
        case 23:
            return KEY_F11;
        case 24:
            return KEY_F12;
        default:
            break;
    }
    // F13 and up are the shifted function keys; the console starts them at
    // Shift-F1, rxvt at Shift-F3 (its Shift-F1/F2 are F11/F12).
    static const int SHIFTED[] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 8; ++i)
        if (SHIFTED[i] == n) return KEY_SHIFT_F1 + i + (linux_console ? 0 : 2);
    return -1;
}

// Final letters shared by CSI and SS3.
int letter_key(uint8_t final) {
    switch (final) {
        case 'A':
            return KEY_UP;
        case 'B':
            return KEY_DOWN;
        case 'C':
            return KEY_RIGHT;
        case 'D':
            return KEY_LEFT;
        case 'H':
            return KEY_HOME;
        case 'F':
            return KEY_END;
        case 'P':
            return KEY_F1;
        case 'Q':
            return KEY_F2;
        case 'R':
            return KEY_F3;
        case 'S':
            return KEY_F4;
        case 'Z':
            return KEY_SHIFT_TAB;
        default:
            return -1;
    }
}

// SS3 finals of the keypad in application mode.
int keypad_key(uint8_t final) {
    static const char KEYPAD[] = "jklmnopqrstuvwxy";  // * + , - . / 0 .. 9
    static const char CHARS[] = "*+,-./0123456789";
    if (final == 'M') return KEY_ENTER;
    if (final == 'X') return '=';
    for (int i = 0; KEYPAD[i]; ++i)
        if (KEYPAD[i] == final) return CHARS[i];
    return -1;
}

// The modifier bits of "m" as sent (1 = none).
int mods_of(int m) { return m > 1 ? m - 1 : 0; }

// A complete CSI sequence: params are the bytes between "ESC [" and final.
int csi_key(const uint8_t* params, int len, uint8_t final, bool linux_console) {
    if (len > 0 && params[0] >= 0x3C && params[0] <= 0x3F) return -1;  // private: reports
    int p[4] = {0, 0, 0, 0};
    int count = 0;
    for (int i = 0; i < len; ++i) {
        uint8_t c = params[i];
        if (c >= '0' && c <= '9') {
            if (count == 0) count = 1;
            if (count <= 4 && p[count - 1] < 100000) p[count - 1] = p[count - 1] * 10 + (c - '0');
        } else if (c == ';') {
            if (count == 0) count = 1;
            ++count;
        } else {
            return -1;
        }
    }
    if (count > 4) return -1;

    if (final == '~' || final == '$' || final == '^' || final == '@') {
        if (count == 0) return -1;
        int mods = count >= 2 ? mods_of(p[1]) : 0;
        if (final == '$') mods |= MOD_SHIFT;
        if (final == '^') mods |= MOD_CTRL;
        if (final == '@') mods |= MOD_CTRL | MOD_SHIFT;
        if (p[0] == 27 && count == 3) {  // xterm modifyOtherKeys: 27;m;char
            int ch = p[2];
            mods = mods_of(p[1]);
            if (ch == 0x09) return modified(KEY_TAB, mods);
            if (ch == 0x0D) return modified(KEY_ENTER, mods);
            if (ch < 0x20 || ch >= 0x7F) return ch == 0x7F ? plain_byte(0x7F) : -1;
            if (mods & (MOD_ALT | MOD_META)) return alt_of_char(ch);
            if ((mods & MOD_CTRL) && ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')))
                return (ch & 0x1F);
            return ch;
        }
        int key = tilde_key(p[0], linux_console);
        if (key < 0) return -1;
        return modified(key, mods);
    }
    if (final >= 'a' && final <= 'd' && count == 0)  // rxvt Shift-arrows
        return modified(letter_key(static_cast<uint8_t>(final - 'a' + 'A')), MOD_SHIFT);
    int key = letter_key(final);
    if (key < 0) return -1;
    int mods = 0;
    if (count >= 2)
        mods = mods_of(p[1]);
    else if (count == 1)
        mods = mods_of(p[0]);  // "CSI 2A": the modifier alone
    return modified(key, mods);
}

// "ESC O" [modifier] final.
Parse ss3(const uint8_t* b, int n, bool final) {
    int i = 2;
    int m = 0;
    while (i < n && b[i] >= '0' && b[i] <= '9' && i < 6) m = m * 10 + (b[i++] - '0');
    if (i >= n) {
        if (!final) return MORE;
        return i == 2 ? Parse{2, KEY_ALT_O} : Parse{i, -1};
    }
    uint8_t f = b[i];
    if (f >= 'a' && f <= 'd' && i == 2)  // rxvt Ctrl-arrows
        return {3, modified(letter_key(static_cast<uint8_t>(f - 'a' + 'A')), MOD_CTRL)};
    int key = letter_key(f);
    if (key >= 0) return {i + 1, modified(key, mods_of(m))};
    if (i == 2) {
        key = keypad_key(f);
        if (key >= 0) return {3, key};
        return {2, KEY_ALT_O};  // Alt-O followed by a key of its own
    }
    return {f >= 0x40 && f <= 0x7E ? i + 1 : i, -1};
}

// "ESC [" ...: parameter bytes 0x30-0x3F, intermediates 0x20-0x2F, a final
// 0x40-0x7E. Anything else ends it as malformed and is looked at afresh.
Parse csi(const uint8_t* b, int n, bool final, bool linux_console) {
    if (n == 2) return final ? Parse{2, alt_of_char('[')} : MORE;
    if (b[2] == '[') {  // Linux console F1..F5: ESC [ [ A..E
        if (n == 3) return final ? Parse{3, -1} : MORE;
        uint8_t f = b[3];
        if (f >= 'A' && f <= 'E') return {4, KEY_F1 + (f - 'A')};
        return {f >= 0x40 && f <= 0x7E ? 4 : 3, -1};
    }
    int i = 2;
    while (i < n && b[i] >= 0x30 && b[i] <= 0x3F) ++i;
    int params_end = i;
    // rxvt's "$" ends a sequence although ECMA-48 counts it an intermediate.
    if (i < n && b[i] == '$' && i > 2)
        return {i + 1, csi_key(b + 2, params_end - 2, '$', linux_console)};
    while (i < n && b[i] >= 0x20 && b[i] <= 0x2F) ++i;
    if (i >= n) {
        if (!final && n < KD_MAX_PENDING) return MORE;
        return {n, -1};
    }
    uint8_t f = b[i];
    if (f >= 0x40 && f <= 0x7E) {
        if (i != params_end) return {i + 1, -1};  // intermediates: no key of ours
        return {i + 1, csi_key(b + 2, params_end - 2, f, linux_console)};
    }
    if (i == 2) return {2, alt_of_char('[')};
    return {i, -1};
}

// One UTF-8 character, or a byte with the meta bit set (Alt on terminals
// that send Alt that way) when the bytes are no UTF-8.
Parse high_byte(const uint8_t* b, int n, bool final) {
    uint8_t lead = b[0];
    int extra = lead >= 0xF0 && lead <= 0xF4   ? 3
                : lead >= 0xE0 && lead <= 0xEF ? 2
                : lead >= 0xC2 && lead <= 0xDF ? 1
                                               : 0;
    Parse meta = {1, alt_of_char(lead & 0x7F)};
    if (extra == 0) return meta;
    char32_t cp = lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        if (i >= n) return final ? meta : MORE;
        if ((b[i] & 0xC0) != 0x80) return meta;
        cp = (cp << 6) | (b[i] & 0x3F);
    }
    int ch = unicode_to_cp437(cp);
    // The glyphs of the control codes (such as the arrows) must not type controls.
    if (ch < 0x20 || ch == 0x7F) ch = -1;
    return {extra + 1, ch};
}

Parse parse(const uint8_t* b, int n, bool final, bool linux_console) {
    if (b[0] >= 0x80) return high_byte(b, n, final);
    if (b[0] != ESC) return {1, plain_byte(b[0])};
    if (n == 1) return final ? Parse{1, KEY_ESC} : MORE;
    uint8_t c = b[1];
    if (c == '[') return csi(b, n, final, linux_console);
    if (c == 'O') return ss3(b, n, final);
    if (c == ESC) {  // Alt with a key that sends a sequence (rxvt), or Esc typed just before one
        if (n == 2) return final ? Parse{1, KEY_ESC} : MORE;
        if (b[2] != '[' && b[2] != 'O') return {1, KEY_ESC};
        Parse inner = parse(b + 1, n - 1, final, linux_console);
        if (inner.used == 0) return MORE;
        int alt = inner.key < 0 ? -1 : add_alt(inner.key);
        if (alt != inner.key && known_alt(alt)) return {inner.used + 1, alt};
        return {1, KEY_ESC};  // no such Alt key: Esc, then the key as it came
    }
    if (c >= 0x20 && c <= 0x7F) {
        int key = alt_of_char(c);
        if (key >= 0) return {2, key};
    }
    if (c == 0x0D) return {2, alt_of_char(c)};
    return {1, KEY_ESC};  // Esc, then a key of its own
}

void drain(KeyDecoder* d, bool final, std::vector<int>& keys) {
    while (d->count > 0) {
        Parse r = parse(d->pending, d->count, final, d->linux_console);
        if (r.used == 0) {
            if (d->count < KD_MAX_PENDING) return;
            r = parse(d->pending, d->count, true, d->linux_console);
        }
        if (r.used <= 0 || r.used > d->count) r.used = d->count;  // never stall
        if (r.key >= 0) keys.push_back(r.key);
        for (int i = r.used; i < d->count; ++i) d->pending[i - r.used] = d->pending[i];
        d->count -= r.used;
    }
}

}  // namespace

void keydecode_init(KeyDecoder* d, bool linux_console) {
    d->count = 0;
    d->linux_console = linux_console;
}

void keydecode_feed(KeyDecoder* d, uint8_t byte, std::vector<int>& keys) {
    if (d->count >= KD_MAX_PENDING) drain(d, true, keys);
    d->pending[d->count++] = byte;
    drain(d, false, keys);
}

void keydecode_timeout(KeyDecoder* d, std::vector<int>& keys) { drain(d, true, keys); }

bool keydecode_waiting(const KeyDecoder* d) { return d->count > 0; }
