// Key codes as the PC BIOS reports them: the character code when the key has
// one, else 0x100 + the scan code.
#pragma once

enum : int {
    KEY_CTRL_A = 0x01,
    KEY_CTRL_C = 0x03,
    KEY_CTRL_D = 0x04,
    KEY_CTRL_E = 0x05,
    KEY_CTRL_F = 0x06,
    KEY_CTRL_G = 0x07,
    KEY_BACKSPACE = 0x08,  // also Ctrl-H
    KEY_TAB = 0x09,
    KEY_CTRL_N = 0x0E,
    KEY_ENTER = 0x0D,
    KEY_CTRL_R = 0x12,
    KEY_CTRL_S = 0x13,
    KEY_CTRL_T = 0x14,
    KEY_CTRL_W = 0x17,
    KEY_CTRL_X = 0x18,
    KEY_CTRL_Y = 0x19,
    KEY_CTRL_Z = 0x1A,
    KEY_ESC = 0x1B,
    KEY_CTRL_BACKSPACE = 0x7F,

    KEY_SHIFT_TAB = 0x10F,
    KEY_ALT_Q = 0x110,  // Alt-Q .. Alt-P are 0x110 .. 0x119
    KEY_ALT_O = 0x118,
    KEY_ALT_P = 0x119,
    KEY_ALT_A = 0x11E,  // Alt-A .. Alt-L are 0x11E .. 0x126
    KEY_ALT_Z = 0x12C,  // Alt-Z .. Alt-M are 0x12C .. 0x132
    KEY_ALT_C = 0x12E,
    KEY_ALT_M = 0x132,
    KEY_F1 = 0x13B,  // F1 .. F10 are 0x13B .. 0x144
    KEY_F2 = 0x13C,
    KEY_F3 = 0x13D,
    KEY_F4 = 0x13E,
    KEY_F5 = 0x13F,
    KEY_F6 = 0x140,
    KEY_F7 = 0x141,
    KEY_F8 = 0x142,
    KEY_F9 = 0x143,
    KEY_F10 = 0x144,
    KEY_HOME = 0x147,
    KEY_UP = 0x148,
    KEY_PGUP = 0x149,
    KEY_LEFT = 0x14B,
    KEY_RIGHT = 0x14D,
    KEY_END = 0x14F,
    KEY_DOWN = 0x150,
    KEY_PGDN = 0x151,
    KEY_INSERT = 0x152,
    KEY_DEL = 0x153,
    KEY_SHIFT_F1 = 0x154,  // Shift-F1 .. Shift-F10 are 0x154 .. 0x15D
    KEY_CTRL_F1 = 0x15E,   // Ctrl-F1 .. Ctrl-F10 are 0x15E .. 0x167
    KEY_ALT_F1 = 0x168,    // Alt-F1 .. Alt-F10 are 0x168 .. 0x171
    KEY_ALT_F10 = 0x171,
    KEY_CTRL_LEFT = 0x173,
    KEY_CTRL_RIGHT = 0x174,
    KEY_CTRL_END = 0x175,
    KEY_CTRL_PGDN = 0x176,
    KEY_CTRL_HOME = 0x177,
    KEY_ALT_1 = 0x178,  // Alt-1 .. Alt-9 are 0x178 .. 0x180
    KEY_ALT_0 = 0x181,
    KEY_ALT_MINUS = 0x182,
    KEY_ALT_EQUALS = 0x183,
    KEY_CTRL_PGUP = 0x184,
    KEY_F11 = 0x185,
    KEY_F12 = 0x186,
};

// Shift+arrow has no scan code of its own on a PC; the terminal decoder reports
// it as the arrow with this bit added, and the keyboard layer delivers the
// plain arrow while Scroll Lock reads as on.
inline constexpr int KEY_SHIFT_BIT = 0x1000;

// Bits of the shift-state byte kbd_flags.
enum : unsigned char {
    KF_SCROLL = 0x10,
    KF_NUM = 0x20,
    KF_CAPS = 0x40,
    KF_INSERT = 0x80,
};
