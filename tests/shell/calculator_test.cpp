#include "shell/calculator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "shell/keyboard.h"
#include "shell/screen.h"

namespace {

// The calculator opens at column 30, row 6: display line at (32, 8), the
// "M" indicator at (33, 9), the pending operator at (46, 9).
constexpr int DISPLAY_COL = 32;
constexpr int DISPLAY_ROW = 8;

std::string display() { return headless_row(DISPLAY_ROW, DISPLAY_COL, 15); }
char memory_mark() { return char(headless_char(33, 9)); }
int operator_mark() { return headless_char(46, 9); }

void start() {
    headless_start();
    screen_init();
    fill_rect(0, 0, 80, 25, 0x70);
    for (int r = 0; r < 25; ++r) put_text(0, r, 0x70, "%s", repeat_char('a' + r % 26, 80));
}

// Types a text, where "\b" stands for Backspace and "\r" for Enter.
void type(const std::string& keys) {
    for (char c : keys) {
        int key = c;
        if (c == '\b') key = KEY_BACKSPACE;
        if (c == '\r') key = KEY_ENTER;
        headless_keys({key});
    }
}

struct CalcCase {
    const char* keys;   // typed after C and M C, so every case starts from nothing
    const char* shows;  // the display line
    char mark;          // the memory indicator
    int op;             // the pending operator on the status line
    int bells;          // refused keys
};

const CalcCase CALC_CASES[] = {
    {"12/0=", "        12.0000", ' ', ' ', 0},  // a zero divisor counts as 1
    {"5*0=", "         5.0000", ' ', ' ', 0},
    {"200*15%", "        30.0000", ' ', ' ', 0},
    {"9R", "         3.0000", ' ', ' ', 0},
    {"9r", "         3.0000", ' ', ' ', 0},
    {"5-9=R", "        -4.0000", ' ', ' ', 0},   // no root of a negative value
    {"2+3*4=", "        20.0000", ' ', ' ', 0},  // left to right, no precedence
    {"2+3*4\r", "        20.0000", ' ', ' ', 0},
    {"10-2.5-", "         7.5000", ' ', '-', 0},
    {"5*", "         5.0000", ' ', 'x', 0},
    {"5/", "         5.0000", ' ', 0xF6, 0},
    {"5+", "         5.0000", ' ', '+', 0},
    {"5+3", "         3.0000", ' ', '+', 0},
    {"1234567890", " 123456789.0000", ' ', ' ', 1},
    {".12345", "         0.1234", ' ', ' ', 1},
    {"1.5.", "         1.5000", ' ', ' ', 1},
    {"05", "         5.0000", ' ', ' ', 0},  // the leading zero is dropped
    {"0", "         0.0000", ' ', ' ', 0},
    {".", "         0.0000", ' ', ' ', 0},
    {".25", "         0.2500", ' ', ' ', 0},
    {"123\b", "        12.0000", ' ', ' ', 0},
    {"1.25\b\b\b5", "        15.0000", ' ', ' ', 0},  // the point is forgotten too
    {"\b", "         0.0000", ' ', ' ', 0},
    {"5+3E=", "         5.0000", ' ', ' ', 0},  // the entry is dropped, the value stays
    {"5+E2=", "         2.0000", ' ', ' ', 0},  // no entry: the value becomes 0
    {"5+3C", "         0.0000", ' ', ' ', 0},
    {"5+3C=", "         0.0000", ' ', ' ', 0},
    {"7M+", "         7.0000", 'M', ' ', 0},
    {"7M+=", "         7.0000", 'M', ' ', 0},  // 7 became the value
    {"7m+2=", "         2.0000", 'M', ' ', 0},
    {"7M+C", "         0.0000", 'M', ' ', 0},  // C keeps the memory
    {"7M+MC", "         7.0000", ' ', ' ', 0},
    {"7M+3M-MR", "         4.0000", 'M', ' ', 0},
    {"6M+2M*MR", "        12.0000", 'M', ' ', 0},
    {"6M+2M*MR+1=", "        13.0000", 'M', ' ', 0},
    {"8M+CM/MR", "         8.0000", 'M', ' ', 0},  // a zero divisor counts as 1
    {"8M+4M/MR", "         2.0000", 'M', ' ', 0},
    {"8M+C5+MR=", "        13.0000", 'M', ' ', 0},  // recalled into the pending operator
    {"5Mx", "         5.0000", ' ', ' ', 1},
    {"x", "         0.0000", ' ', ' ', 1},
    {"\t", "         0.0000", ' ', ' ', 1},
};

TEST(Calculator, TableOfKeySequences) {
    start();
    int bells = headless_bells();
    for (const CalcCase& c : CALC_CASES) {
        type("CMC");
        type(c.keys);
        headless_then([&c, bells] {
            SCOPED_TRACE(c.keys);
            EXPECT_EQ(display(), c.shows);
            EXPECT_EQ(memory_mark(), c.mark);
            EXPECT_EQ(operator_mark(), c.op);
            EXPECT_EQ(headless_bells() - bells, c.bells);
        });
        headless_keys({KEY_ESC});
        calculator();
        bells = headless_bells();
    }
    EXPECT_EQ(headless_pending(), 0);
}

TEST(Calculator, OverflowHoldsUntilC) {
    start();
    type("999999999+1=");
    headless_then([] {
        EXPECT_EQ(display(), "   Overflow    ");
        EXPECT_EQ(headless_bells(), 1);  // the verify tune
    });
    type("5=+e");
    headless_keys({KEY_ESC, KEY_ENTER});
    headless_then([] {
        EXPECT_EQ(display(), "   Overflow    ");
        EXPECT_EQ(headless_bells(), 7);  // each refused
    });
    type("c");
    headless_then([] {
        EXPECT_EQ(display(), "         0.0000");
        EXPECT_EQ(operator_mark(), ' ');
    });
    type("2=");  // the value is 0 and nothing is pending
    headless_then([] { EXPECT_EQ(display(), "         2.0000"); });
    // A recalled memory of a thousand millions overflows too, and clears it.
    type("C999999999M+M+MR");
    headless_then([] { EXPECT_EQ(display(), "   Overflow    "); });
    type("C");
    headless_then([] {
        EXPECT_EQ(display(), "         0.0000");
        EXPECT_EQ(memory_mark(), ' ');
    });
    type("4*");
    headless_then([] { EXPECT_EQ(operator_mark(), 'x'); });
    type("3=");
    headless_then([] { EXPECT_EQ(display(), "        12.0000"); });
    headless_keys({KEY_ESC});
    calculator();
    EXPECT_EQ(headless_pending(), 0);
}

TEST(Calculator, FirstLook) {
    start();
    std::vector<std::string> want = {
        "╔═════════════════╗", "║┌───────────────┐║", "║│         0.0000│║", "║│               │║",
        "║└───────────────┘║", "║   R C = 7 8 9 - ║", "║ M + -           ║", "║   * / / 4 5 6   ║",
        "║                 ║", "║  % √  * 1 2 3 + ║", "║                 ║", "║ C E ←  0   .    ║",
        "╚═════════════════╝",
    };
    headless_then([&want] {
        for (int r = 0; r < 13; ++r) EXPECT_EQ(headless_row(6 + r, 30, 19), want[r]) << r;
        EXPECT_EQ(headless_attr(30, 6), 0x30);
        EXPECT_EQ(headless_attr(32, 8), 0x1E);
        EXPECT_EQ(headless_attr(46, 9), 0x1E);
        EXPECT_EQ(headless_attr(34, 11), 0x4F);  // R
        EXPECT_EQ(headless_attr(46, 13), 0x4F);  // the Enter key
        EXPECT_EQ(headless_attr(38, 17), 0x4F);  // the blank before 0
        EXPECT_EQ(headless_attr(35, 11), 0x30);
        EXPECT_EQ(headless_char(35, 15), 0xFB);
        EXPECT_EQ(headless_char(36, 17), 0x1B);
        // the shadow: reversed background right of and below the frame
        EXPECT_EQ(headless_attr(49, 7), 0x07);
        EXPECT_EQ(headless_attr(32, 19), 0x07);
        EXPECT_EQ(headless_attr(49, 6), 0x70);
    });
    headless_keys({KEY_ESC});
    calculator();
    EXPECT_EQ(headless_pending(), 0);
}

TEST(Calculator, ReopensWithTheSameLookAndRestoresTheScreen) {
    start();
    std::string before = headless_screen();
    std::string look;
    type("7M+5*");
    headless_then([&look] {
        look = headless_screen();
        EXPECT_EQ(display(), "         5.0000");
        EXPECT_EQ(memory_mark(), 'M');
        EXPECT_EQ(operator_mark(), 'x');
    });
    headless_keys({KEY_ESC});
    calculator();
    EXPECT_EQ(headless_screen(), before);

    headless_then([&look] { EXPECT_EQ(headless_screen(), look); });
    type("3=");  // the values were kept as well
    headless_then([] { EXPECT_EQ(display(), "        15.0000"); });
    headless_keys({KEY_ESC});
    calculator();
    EXPECT_EQ(headless_screen(), before);
    EXPECT_EQ(headless_pending(), 0);
}

TEST(Calculator, MovesWithScrollLockAndReopensThere) {
    start();
    std::string before = headless_screen();
    headless_keys({KEY_RIGHT});  // without Scroll Lock: refused
    headless_then([] {
        EXPECT_EQ(headless_bells(), 1);
        EXPECT_EQ(headless_row(6, 30, 1), "╔");
    });
    headless_keys({KEY_F12, KEY_RIGHT, KEY_RIGHT, KEY_DOWN, KEY_LEFT, KEY_F12});
    std::string moved;
    headless_then([&moved] {
        EXPECT_EQ(headless_row(7, 31, 1), "╔");
        EXPECT_EQ(headless_row(7, 30, 1), "h");
        EXPECT_EQ(headless_row(9, 33, 15), "         0.0000");
        EXPECT_EQ(headless_attr(50, 8), 0x07);  // the shadow moved along
        moved = headless_screen();
    });
    headless_keys({KEY_ESC});
    calculator();
    EXPECT_EQ(headless_screen(), before);

    headless_then([&moved] { EXPECT_EQ(headless_screen(), moved); });
    headless_keys({KEY_ESC});
    calculator();
    EXPECT_EQ(headless_screen(), before);
    EXPECT_EQ(headless_pending(), 0);
}

TEST(Calculator, OpensWithAltCFromAnyKeyLoop) {
    start();
    hotkey_register(KEY_ALT_C, 1, calculator);
    headless_keys({KEY_ALT_C});
    type("6*7=");
    headless_then([] { EXPECT_EQ(display(), "        42.0000"); });
    headless_keys({KEY_ALT_C});  // not over itself: refused inside
    headless_then([] { EXPECT_EQ(headless_bells(), 1); });
    headless_keys({KEY_ESC, 'z'});
    EXPECT_EQ(get_key(), 'z');
    EXPECT_EQ(headless_pending(), 0);
}

}  // namespace
