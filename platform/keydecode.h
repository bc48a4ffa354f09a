// The terminal key decoder: the bytes a terminal sends for a keystroke in,
// the program's key codes (keys.h) out. Pure and incremental: a partial escape
// sequence or UTF-8 character waits for its remaining bytes, and the caller
// says when the short wait for them has run out, which tells a lone Esc from
// the start of a sequence.
//
// Understood: the xterm family (CSI and SS3 forms, "CSI 1;m X" modifiers),
// screen and tmux ("CSI 1~" Home, "CSI 4~" End), rxvt ("CSI 11~" F1, "$" shift,
// "^" ctrl, "CSI a" shift-arrows, "SS3 a" ctrl-arrows), the Linux console
// ("CSI [A" F1), Alt as an Esc prefix or as the meta bit, UTF-8 characters.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int KD_MAX_PENDING = 32;  // longest sequence kept while waiting

struct KeyDecoder {
    uint8_t pending[KD_MAX_PENDING];  // bytes of an unfinished key
    int count;                        // how many of them
    bool linux_console;               // the console's own Shift-F1..F8 numbering
};

// Starts a decoder with nothing pending. linux_console picks the Linux
// console's meaning of "CSI 25~".."CSI 34~" (Shift-F1..F8) over rxvt's
// (Shift-F3..F10); TERM tells which one is on the other end.
void keydecode_init(KeyDecoder* d, bool linux_console);

// Feeds one byte; every key it completes is appended to keys (a byte can
// complete none, one, or several when it ends a malformed sequence).
void keydecode_feed(KeyDecoder* d, uint8_t byte, std::vector<int>& keys);

// No byte came within the wait: whatever is pending is taken as it stands
// (a lone Esc becomes KEY_ESC, Esc O becomes Alt-O, an unfinished sequence is
// dropped). Afterwards nothing is pending.
void keydecode_timeout(KeyDecoder* d, std::vector<int>& keys);

// True while bytes wait for the rest of their key; the caller then calls
// keydecode_timeout once the wait (some tens of milliseconds) has run out.
bool keydecode_waiting(const KeyDecoder* d);
