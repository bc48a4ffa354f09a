// The terminal key decoder against the byte sequences real terminals send.
#include "platform/keydecode.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace {

// Decodes a whole byte string as if the keys arrived with no pause, then
// lets the Esc wait run out once.
std::vector<int> decode(const std::string& bytes, bool linux_console = false) {
    // A fresh decoder for each string keeps an unfinished sequence from one case out of the next.
    KeyDecoder d;
    keydecode_init(&d, linux_console);
    std::vector<int> keys;
    // The loop variable is unsigned because plain char may be signed: the meta-bit byte 0xE3 has
    // to arrive as 227, not as -29.
    for (unsigned char c : bytes) keydecode_feed(&d, c, keys);
    // The timeout settles input that is still ambiguous when the bytes run out. "\x1bO" could be
    // the start of an SS3 sequence such as "\x1bOP", so Alt-O appears only here. For input that is
    // already complete the call must add nothing.
    keydecode_timeout(&d, keys);
    // One timeout has to empty the decoder, even after two Escs. This is EXPECT and not ASSERT
    // because the fatal gtest macros can only be used in functions returning void.
    EXPECT_FALSE(keydecode_waiting(&d));
    return keys;
}

struct Case {
    const char* what;
    // A std::string can hold a NUL byte, which the ctrl-space row needs along with an explicit
    // length of 2. Rows split a literal where a hex digit follows an escape: "\x1b" "c" is Esc and
    // c, while "\x1bc" would be read as one oversized escape.
    std::string bytes;
    std::vector<int> keys;
    // Rows that leave this out are decoded as for an ordinary terminal. The flag changes the
    // meaning of some sequences: "\x1b[25~" is KEY_SHIFT_F1 + 2 without it and KEY_SHIFT_F1 with
    // it.
    bool linux_console = false;
};

// Shifted arrows are the arrow code with this bit ORed in, whereas shifted function keys have a
// range of their own counted from KEY_SHIFT_F1.
constexpr int SHIFT = KEY_SHIFT_BIT;

// The table is built on the first call and lives until the program ends, so references to its rows
// stay valid.
const std::vector<Case>& cases() {
    // In the xterm rows the number after the semicolon is the modifier: 2 is Shift, 3 Alt, 5 Ctrl.
    // The function key numbers have gaps, 15 being F5 and 17 F6, so "\x1b[17;5~" is KEY_CTRL_F1 +
    // 5. In "\xe3\xed\xb1" no complete UTF-8 character can form, so each byte is Alt plus its low
    // seven bits, 0xE3 giving 0x63, 'c'. By contrast "\xe2\x96\x91" is one character and one key.
    static const std::vector<Case> table = {
        // Plain characters and controls.
        {"letters", "aZ9 ~", {'a', 'Z', '9', ' ', '~'}},
        {"enter and tab", "\r\t", {KEY_ENTER, KEY_TAB}},
        {"terminal backspace is DEL", "\x7f", {KEY_BACKSPACE}},
        {"ctrl-backspace sends BS", "\x08", {KEY_CTRL_BACKSPACE}},
        {"ctrl letters", "\x01\x03\x13\x1a", {KEY_CTRL_A, KEY_CTRL_C, KEY_CTRL_S, KEY_CTRL_Z}},
        {"ctrl-space has no character", std::string("\0a", 2), {'a'}},
        {"lone esc after the wait", "\x1b", {KEY_ESC}},
        {"two escs", "\x1b\x1b", {KEY_ESC, KEY_ESC}},
        // Function keys: xterm SS3 and CSI, rxvt/putty, Linux console.
        {"F1-F4 ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {KEY_F1, KEY_F2, KEY_F3, KEY_F4}},
        {"F1-F5 rxvt",
         "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
         {KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5}},
        {"F6-F10",
         "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
         {KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10}},
        {"F11 F12", "\x1b[23~\x1b[24~", {KEY_F11, KEY_F12}},
        {"F1-F5 linux console",
         "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
         {KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5},
         true},
        {"shift-F xterm",
         "\x1b[1;2P\x1b[1;2S\x1b[15;2~\x1b[21;2~",
         {KEY_SHIFT_F1, KEY_SHIFT_F1 + 3, KEY_SHIFT_F1 + 4, KEY_SHIFT_F1 + 9}},
        {"ctrl-F xterm",
         "\x1b[1;5P\x1b[17;5~\x1b[21;5~",
         {KEY_CTRL_F1, KEY_CTRL_F1 + 5, KEY_CTRL_F1 + 9}},
        {"alt-F xterm",
         "\x1b[1;3Q\x1b[18;3~\x1b[21;3~",
         {KEY_ALT_F1 + 1, KEY_ALT_F1 + 6, KEY_ALT_F10}},
        {"shift-F ss3 with modifier", "\x1bO2P\x1bO5S", {KEY_SHIFT_F1, KEY_CTRL_F1 + 3}},
        {"shift-F rxvt",
         "\x1b[25~\x1b[34~\x1b[11$\x1b[11^\x1b[11@",
         {KEY_SHIFT_F1 + 2, KEY_SHIFT_F1 + 9, KEY_SHIFT_F1, KEY_CTRL_F1, KEY_CTRL_F1}},
        {"shift-F linux console",
         "\x1b[25~\x1b[26~\x1b[34~",
         {KEY_SHIFT_F1, KEY_SHIFT_F1 + 1, KEY_SHIFT_F1 + 7},
         true},
        {"alt-F by esc prefix (rxvt)", "\x1b\x1b[11~\x1b\x1bOP", {KEY_ALT_F1, KEY_ALT_F1}},
        // Esc typed just before a key that sends a sequence, in one burst: an Alt
        // form the program has no code for is Esc, then the key.
        {"esc then F12 in one burst", "\x1b\x1b[24~", {KEY_ESC, KEY_F12}},
        {"esc then down in one burst",
         "\x1b\x1b[B\x1b\x1bOB",
         {KEY_ESC, KEY_DOWN, KEY_ESC, KEY_DOWN}},
        {"esc then shift-tab", "\x1b\x1b[Z", {KEY_ESC, KEY_SHIFT_TAB}},
        {"esc then ctrl-left", "\x1b\x1b[1;5D", {KEY_ESC, KEY_CTRL_LEFT}},
        {"esc then shift-up", "\x1b\x1b[1;2A", {KEY_ESC, KEY_UP | SHIFT}},
        {"esc then a sequence of no key",
         "\x1b\x1b[99~"
         "a",
         {KEY_ESC, 'a'}},
        {"alt-keypad digit by esc prefix", "\x1b\x1bOq", {KEY_ALT_1}},
        // Cursor and editing keys.
        {"arrows csi", "\x1b[A\x1b[B\x1b[C\x1b[D", {KEY_UP, KEY_DOWN, KEY_RIGHT, KEY_LEFT}},
        {"arrows ss3", "\x1bOA\x1bOB\x1bOC\x1bOD", {KEY_UP, KEY_DOWN, KEY_RIGHT, KEY_LEFT}},
        {"home end xterm", "\x1b[H\x1b[F\x1bOH\x1bOF", {KEY_HOME, KEY_END, KEY_HOME, KEY_END}},
        {"home end screen/tmux/linux", "\x1b[1~\x1b[4~", {KEY_HOME, KEY_END}},
        {"home end rxvt", "\x1b[7~\x1b[8~", {KEY_HOME, KEY_END}},
        {"ins del pgup pgdn",
         "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
         {KEY_INSERT, KEY_DEL, KEY_PGUP, KEY_PGDN}},
        {"shift-arrows xterm",
         "\x1b[1;2A\x1b[1;2B\x1b[1;2C\x1b[1;2D",
         {KEY_UP | SHIFT, KEY_DOWN | SHIFT, KEY_RIGHT | SHIFT, KEY_LEFT | SHIFT}},
        {"shift-arrows rxvt", "\x1b[a\x1b[d", {KEY_UP | SHIFT, KEY_LEFT | SHIFT}},
        {"shift-arrow old xterm", "\x1b[2A\x1bO2D", {KEY_UP | SHIFT, KEY_LEFT | SHIFT}},
        {"ctrl-left/right",
         "\x1b[1;5D\x1b[1;5C\x1bOd\x1bOc",
         {KEY_CTRL_LEFT, KEY_CTRL_RIGHT, KEY_CTRL_LEFT, KEY_CTRL_RIGHT}},
        {"ctrl-shift-left is ctrl-left", "\x1b[1;6D", {KEY_CTRL_LEFT}},
        {"ctrl-home/end",
         "\x1b[1;5H\x1b[1;5F\x1b[1;5~\x1b[4;5~\x1b[7^\x1b[8^",
         {KEY_CTRL_HOME, KEY_CTRL_END, KEY_CTRL_HOME, KEY_CTRL_END, KEY_CTRL_HOME, KEY_CTRL_END}},
        {"ctrl-pgup/pgdn",
         "\x1b[5;5~\x1b[6;5~\x1b[5^\x1b[6^",
         {KEY_CTRL_PGUP, KEY_CTRL_PGDN, KEY_CTRL_PGUP, KEY_CTRL_PGDN}},
        {"shift-home is home", "\x1b[1;2H\x1b[7$", {KEY_HOME, KEY_HOME}},
        {"shift-tab", "\x1b[Z", {KEY_SHIFT_TAB}},
        {"keypad application mode", "\x1bOM\x1bOp\x1bOy\x1bOk", {KEY_ENTER, '0', '9', '+'}},
        // Alt: Esc prefix and meta bit.
        {"alt letters esc prefix",
         "\x1b"
         "c\x1bm\x1bP\x1bq\x1bz",
         {KEY_ALT_C, KEY_ALT_M, KEY_ALT_P, KEY_ALT_Q, KEY_ALT_Z}},
        {"alt upper case is the same key",
         "\x1b"
         "C",
         {KEY_ALT_C}},
        {"alt-O alone after the wait", "\x1bO", {KEY_ALT_O}},
        {"alt digits",
         "\x1b"
         "1\x1b"
         "9\x1b"
         "0\x1b-\x1b=",
         {KEY_ALT_1, KEY_ALT_1 + 8, KEY_ALT_0, KEY_ALT_MINUS, KEY_ALT_EQUALS}},
        {"alt letters meta bit", "\xe3\xed\xb1", {KEY_ALT_C, KEY_ALT_M, KEY_ALT_1}},
        {"esc then a control is two keys", "\x1b\t", {KEY_ESC, KEY_TAB}},
        {"modifyOtherKeys",
         "\x1b[27;5;9~\x1b[27;3;99~\x1b[27;2;9~",
         {0x194, KEY_ALT_C, KEY_SHIFT_TAB}},
        // UTF-8 characters with a cp437 byte; others, and control glyphs, dropped.
        {"utf-8 to cp437", "\xc3\xa9\xc3\x84\xe2\x96\x91\xc2\xa3", {0x82, 0x8E, 0xB0, 0x9C}},
        {"utf-8 without cp437",
         "\xe2\x82\xac"
         "a\xf0\x9f\x98\x80",
         {'a'}},
        {"utf-8 of a control glyph", "\xe2\x86\x90\xe2\x98\xba", {}},
        // Replies and keys the program has no use for are dropped whole.
        {"cursor report",
         "\x1b[?12;40R"
         "a",
         {'a'}},
        {"focus in/out",
         "\x1b[I\x1b[O"
         "b",
         {'b'}},
        {"unknown csi number",
         "\x1b[99~"
         "c",
         {'c'}},
        {"malformed csi then text", "\x1b[1;\x01x", {KEY_CTRL_A, 'x'}},
        {"mixed stream",
         "ab\x1b[Ac\x1bOPd\x1b"
         "c",
         {'a', 'b', KEY_UP, 'c', KEY_F1, 'd', KEY_ALT_C}},
    };
    return table;
}

TEST(KeyDecode, TerminalSequencesGiveTheirKeys) {
    for (const Case& c : cases()) {
        // Names the row in any failure, including one raised inside decode, which does not know
        // which case it is running.
        SCOPED_TRACE(c.what);
        // Whole vectors are compared, so a surplus key, a lost key or a wrong order fails the row.
        // The remaining rows still run.
        EXPECT_EQ(decode(c.bytes, c.linux_console), c.keys);
    }
}

// Byte by byte: a sequence yields nothing until its last byte, then exactly
// its key, without any wait running out.
TEST(KeyDecode, SequencesCompleteWithoutTheEscWait) {
    const struct {
        std::string bytes;
        int key;
    } seqs[] = {{"\x1b[1;5D", KEY_CTRL_LEFT},
                {"\x1bOP", KEY_F1},
                {"\x1b[21;3~", KEY_ALT_F10},
                {"\x1b"
                 "c",
                 KEY_ALT_C},
                {"\xe2\x96\x91", 0xB0},
                {"\x1b[[E", KEY_F5}};
    for (const auto& s : seqs) {
        KeyDecoder d;
        // The flag is off for every entry, so "\x1b[[E" has to give F5 without it too.
        keydecode_init(&d, false);
        std::vector<int> keys;
        for (size_t i = 0; i < s.bytes.size(); ++i) {
            keydecode_feed(&d, static_cast<uint8_t>(s.bytes[i]), keys);
            // Written as i + 1 < size so that the final byte is left out; the checks inside hold
            // only for a proper prefix.
            if (i + 1 < s.bytes.size()) {
                EXPECT_TRUE(keys.empty()) << "after byte " << i;
                EXPECT_TRUE(keydecode_waiting(&d));
            }
        }
        // No timeout has been called at this point, unlike in decode, so the last byte alone must
        // have produced the key.
        EXPECT_EQ(keys, std::vector<int>{s.key});
        // If something were still pending here, a later timeout could turn it into an extra key.
        EXPECT_FALSE(keydecode_waiting(&d));
    }
}

TEST(KeyDecode, EscWaitsUntilTheTimeout) {
    KeyDecoder d;
    keydecode_init(&d, false);
    std::vector<int> keys;
    // On its own this byte may be the Esc key, an Alt prefix or the start of a sequence, so no key
    // can be given yet.
    keydecode_feed(&d, 0x1B, keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(keydecode_waiting(&d));
    keydecode_timeout(&d, keys);
    EXPECT_EQ(keys, std::vector<int>{KEY_ESC});
    // Had the Esc stayed pending, this would come out as an Alt combination instead of 'x'.
    keydecode_feed(&d, 'x', keys);  // a key after the wait is a plain key
    // The vector was not cleared, so the earlier Esc is still in front. The extra parentheses keep
    // the macro from splitting its arguments at the comma in the braces.
    EXPECT_EQ(keys, (std::vector<int>{KEY_ESC, 'x'}));
}

// Random bytes, fixed seed: every run ends, yields sane codes and leaves the
// decoder idle after the wait.
TEST(KeyDecode, RandomBytesNeverStallTheDecoder) {
    // The standard fixes the output of mt19937 for a given seed, so a failing round can be
    // reproduced on any platform.
    std::mt19937 rng(20261220);
    // Bytes that begin, continue or end sequences, so that long partial sequences turn up far more
    // often than with uniform bytes.
    const std::string alphabet =
        "\x1b[O;0123456789~$^@ABCDHFPQRSZabcdjkmMyE\x7f\x08\r\t\xc3\xe2\x96\x80\xff";
    for (int round = 0; round < 20000; ++round) {
        KeyDecoder d;
        keydecode_init(&d, round & 1);
        std::vector<int> keys;
        // Lengths run from 0 to 39; zero covers a timeout on a decoder that was fed nothing.
        int len = static_cast<int>(rng() % 40);
        for (int i = 0; i < len; ++i) {
            // About half the bytes come from the alphabet and the rest from the full range 0 to
            // 255.
            uint8_t b = (rng() & 1) ? static_cast<uint8_t>(alphabet[rng() % alphabet.size()])
                                    : static_cast<uint8_t>(rng());
            keydecode_feed(&d, b, keys);
            // Checked after every byte, since an overrun in the middle of a run could be gone by
            // its end.
            ASSERT_LE(d.count, KD_MAX_PENDING);
        }
        keydecode_timeout(&d, keys);
        ASSERT_FALSE(keydecode_waiting(&d));
        // A run may not give more keys than bytes: two Escs give two keys, the four bytes of
        // "\x1b\x1b[B" also two.
        ASSERT_LE(keys.size(), static_cast<size_t>(len));
        for (int k : keys) {
            ASSERT_GE(k, 0);
            // KEY_SHIFT_BIT is part of the limit because shifted arrows carry it in their code.
            ASSERT_LT(k, 0x200 | KEY_SHIFT_BIT);
        }
    }
}

}  // namespace
