// Keys, hotkeys, message boxes, the legend and the printer checks.
#include "shell/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "shell/message_box.h"
#include "shell/printer.h"
#include "shell/screen.h"
#include "tests/support/screen_picture.h"

namespace {

// Drives the keyboard layer, message boxes, legend and printer checks through the headless
// terminal, on an 80 by 25 screen. A test first queues its script: headless_keys adds keystrokes
// and headless_then adds a check that runs when input reads reach that point. Only then does it
// call the routine under test, which would otherwise wait for input. Checks placed before a
// closing key therefore see a box while it is still open. Hotkey tests instead compare the log
// their handlers leave in seen.
class Keys : public ::testing::Test {
   protected:
    // The blank 0x07 fill is a known background: VerifyBoxLayoutAndHotLetters expects 0x07 beside
    // the shadow and a blank where the closed box stood.
    void SetUp() override {
        headless_start();
        screen_init();
        fill_rect(0, 0, 80, 25, 0x07);
    }
};

std::vector<int> seen;  // what the hotkey handlers read through get_key

// Reads through get_key, so another hotkey can open from inside this loop. Esc is consumed without
// being logged; each opening needs its own Esc in the script.
void calc_handler() {
    seen.push_back(-1);  // opened
    for (int k; (k = get_key()) != KEY_ESC;) seen.push_back(k);
    seen.push_back(-2);  // closed
}

void memo_handler() {
    seen.push_back(-10);
    for (int k; (k = get_key()) != KEY_ESC;) seen.push_back(k);
    seen.push_back(-20);
}

// Strips trailing blanks only. Leading ones stay, so a comparison also fixes the column where the
// text starts.
std::string trimmed(int row, int col, int width) {
    std::string s = headless_row(row, col, width);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

TEST_F(Keys, BusyHotkeyReachesItsOwnHandlerAsAnOrdinaryKey) {
    hotkey_register(KEY_ALT_C, 1, calc_handler);
    headless_keys({KEY_ALT_C, '1', KEY_ALT_C, KEY_ESC, 'z'});
    // One call works through the whole script: the first Alt-C opens the handler, which takes
    // everything up to Esc, and only 'z' comes back here.
    EXPECT_EQ(get_key(), 'z');
    EXPECT_EQ(seen, (std::vector<int>{-1, '1', KEY_ALT_C, -2}));
}

TEST_F(Keys, NestedHotkeyOpensOverAnother) {
    hotkey_register(KEY_ALT_C, 1, calc_handler);
    hotkey_register(KEY_ALT_M, 1, memo_handler);
    // Memo, calculator on top, Esc closes it, back in the memo; then the
    // other way round.
    headless_keys({KEY_ALT_M, 'a', KEY_ALT_C, 'b', KEY_ESC, 'c', KEY_ESC, KEY_ALT_C, KEY_ALT_M,
                   KEY_ESC, KEY_ESC, 'q'});
    EXPECT_EQ(get_key(), 'q');
    // The markers pair up like brackets. In the second half the memo opens last, so the first Esc
    // closes it (-20) and the next one closes the calculator (-2).
    EXPECT_EQ(seen, (std::vector<int>{-10, 'a', -1, 'b', -2, 'c', -20, -1, -10, -20, -2}));
}

TEST_F(Keys, NestZeroHotkeyWaitsUntilNoHandlerRuns) {
    hotkey_register(KEY_ALT_C, 1, calc_handler);
    hotkey_register(KEY_ALT_M, 0, memo_handler);
    headless_keys({KEY_ALT_C, KEY_ALT_M, KEY_ESC, KEY_ALT_M, KEY_ESC, 'q'});
    EXPECT_EQ(get_key(), 'q');
    // The first Alt-M arrives while the calculator runs and is logged there as a plain key; the
    // second comes after Esc and opens the memo.
    EXPECT_EQ(seen, (std::vector<int>{-1, KEY_ALT_M, -2, -10, -20}));
}

TEST_F(Keys, RegistrationRules) {
    hotkey_register('a', 1, calc_handler);       // not a hotkey key
    hotkey_register(KEY_HOME, 1, calc_handler);  // not one either
    hotkey_register(KEY_F10, 1, memo_handler);
    hotkey_register(KEY_F10, 1, calc_handler);  // a second registration waits
    EXPECT_EQ(hotkey_unregister('a'), 0);
    headless_keys({'a', KEY_HOME, KEY_F10, KEY_ESC, 'q'});
    // The refused keys come back as ordinary input. F10 runs the memo handler inside the third
    // call, which then returns 'q'.
    EXPECT_EQ(get_key(), 'a');
    EXPECT_EQ(get_key(), KEY_HOME);
    EXPECT_EQ(get_key(), 'q');
    EXPECT_EQ(seen, (std::vector<int>{-10, -20}));

    seen.clear();
    // Removes just one registration, the earlier one, so F10 still opens a handler.
    EXPECT_EQ(hotkey_unregister(KEY_F10), 1);  // now the later one is reached
    headless_keys({KEY_F10, KEY_ESC, 'q'});
    EXPECT_EQ(get_key(), 'q');
    EXPECT_EQ(seen, (std::vector<int>{-1, -2}));

    hotkey_clear();
    headless_keys({KEY_F10});
    EXPECT_EQ(get_key(), KEY_F10);
    EXPECT_EQ(hotkey_unregister(KEY_F10), 0);
}

TEST_F(Keys, InsertIsDroppedButToggled) {
    headless_keys({KEY_INSERT, 'x', KEY_INSERT, 'y'});
    EXPECT_EQ(get_key(), 'x');
    // The second Insert is still unread here. The next get_key passes over it on the way to 'y'
    // and switches the flag off again.
    EXPECT_TRUE(kbd_flags & KF_INSERT);
    EXPECT_EQ(get_key(), 'y');
    EXPECT_FALSE(kbd_flags & KF_INSERT);
}

TEST_F(Keys, PushedKeysComeFirstAndTheQueueHoldsTen) {
    // Twelve pushes offer 'a' to 'l'; 'k' and 'l' find the queue full and are lost, so 'j' is the
    // last one read back.
    for (int i = 0; i < 12; ++i) key_push('a' + i);
    key_push(KEY_INSERT);  // dropped: the queue is full
    headless_keys({'z'});
    for (int i = 0; i < 10; ++i) EXPECT_EQ(get_key(), 'a' + i);
    EXPECT_EQ(get_key(), 'z');
    key_push('1');  // the queue starts again from the front
    EXPECT_EQ(get_key(), '1');
}

TEST_F(Keys, VerifyBoxLayoutAndHotLetters) {
    struct {
        int key;
        // Index of the chosen button counted from the left, or 27 when Esc closes the box.
        int answer;
    } cases[] = {
        {'d', 0}, {'D', 0}, {'c', 1}, {'a', 2}, {KEY_ESC, 27}, {KEY_ENTER, 0},
    };
    for (auto c : cases) {
        // Without this flag a callback that was never reached would let the layout checks pass
        // unnoticed.
        bool checked = false;
        headless_then([&] {
            // "DELETE" + 33 = 39 wide, centred: x = 20.
            // Buttons at x + 2, then + label length + 6.
            EXPECT_EQ(screen_picture(20, 8, 39, 9), R"(
╔╤════════════════════════════════════╗
╟┘               Verify               ║
╟─────────────────────────────────────╢
║ Delete it?                          ║
║                                     ║
║ ┌────────╖  ┌──────────╖  ┌───────╖ ║
║ │ DELETE ║  │ CONTINUE ║  │ ABORT ║ ║
║ ╘════════╝  ╘══════════╝  ╘═══════╝ ║
╚═════════════════════════════════════╝
)");
            // Column 59 is 20 + 39, just right of the box; the shadow does not reach the title
            // row.
            EXPECT_EQ(headless_char(59, 8), ' ');
            EXPECT_EQ(headless_attr(24, 14), 0x4F);  // hot D
            EXPECT_EQ(headless_attr(25, 14), 0x47);  // current button
            // The second button starts at 22 + 6 + 6 = 34 and its C stands at 36, so column 37 is
            // a plain letter of a button that is not current.
            EXPECT_EQ(headless_attr(37, 14), 0x40);
            EXPECT_EQ(headless_attr(20, 17), 0x07);  // shadow corner stays
            checked = true;
        });
        headless_keys({c.key});
        int bells = headless_bells();
        // The 0 is the position of the hot letter within the label; "EXIT" with 1 makes X the hot
        // letter.
        EXPECT_EQ(verify_box("DELETE", 0, "Delete it?"), c.answer);
        EXPECT_TRUE(checked);
        EXPECT_EQ(headless_bells(), bells + 1);
        EXPECT_EQ(headless_char(20, 8), ' ');  // the box is gone
    }
}

TEST_F(Keys, MessageBoxButtonMovement) {
    // Tab, Right, Shift-Tab, Left, Home, End move the current button; Enter picks it.
    struct {
        std::vector<int> keys;
        int answer;
    } cases[] = {
        {{KEY_TAB, KEY_ENTER}, 1},
        {{KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_ENTER}, 0},
        {{KEY_SHIFT_TAB, KEY_ENTER}, 2},
        {{KEY_END, KEY_LEFT, KEY_ENTER}, 1},
        {{KEY_END, KEY_HOME, KEY_ENTER}, 0},
        {{'q', '7', KEY_F1, KEY_ENTER}, 0},  // no match, nothing happens
    };
    for (auto& c : cases) {
        for (int k : c.keys) headless_keys({k});
        EXPECT_EQ(verify_box("EXIT", 1, "Do you really want to exit Vantor?"), c.answer);
    }
    // Tab goes in ahead of the callback so that the colours are read after the move.
    headless_keys({KEY_TAB});
    headless_then([] {
        // The message needs 34 + 4 = 38 columns, more than 4 + 33 = 37 for the buttons, so x = 21.
        // The first button starts at 23, with E at 25 and X at 26.
        EXPECT_EQ(headless_attr(25, 14), 0x40);  // EXIT back to normal
        EXPECT_EQ(headless_attr(26, 14), 0x4F);  // its hot X
        EXPECT_EQ(headless_attr(36, 14), 0x47);  // CONTINUE current
    });
    headless_keys({'x'});
    // The hot letter wins over the current button: CONTINUE is highlighted, yet 'x' answers 0.
    EXPECT_EQ(verify_box("EXIT", 1, "Do you really want to exit Vantor?"), 0);
}

TEST_F(Keys, NoHotkeyAndNoQueuedKeyInsideAMessageBox) {
    hotkey_register(KEY_ALT_C, 1, calc_handler);
    key_push('a');  // would choose ABORT if the box served the queue
    headless_keys({KEY_ALT_C, 'x'});
    EXPECT_EQ(error_box("Something went wrong: %d", 7), 0);
    EXPECT_TRUE(seen.empty());
    headless_keys({'q'});
    // The pushed 'a' outlived the box and still comes before the typed 'q'.
    EXPECT_EQ(get_key(), 'a');
}

TEST_F(Keys, ErrorBoxLayout) {
    headless_then([] {
        // "File not found" + 4 = 18 = the minimum width; x = 31.
        EXPECT_EQ(screen_picture(31, 8, 18, 9), R"(
╔╤═══════════════╗
╟┘ Error Message ║
╟────────────────╢
║ File not found ║
║                ║
║ ┌──────╖       ║
║ │ EXIT ║       ║
║ ╘══════╝       ║
╚════════════════╝
)");
        // The button starts at 31 + 2 = 33, which puts E at 35 and X at 36.
        EXPECT_EQ(headless_attr(36, 14), 0x4F);  // hot X
    });
    headless_keys({KEY_ENTER});
    int bells = headless_bells();
    EXPECT_EQ(error_box("File not found"), 0);
    EXPECT_EQ(headless_bells(), bells + 1);
}

TEST_F(Keys, ConfirmProcessNeedsBothAnswers) {
    struct {
        std::vector<int> keys;
        int result;
    } cases[] = {
        {{'c', 'c'}, 1},
        {{KEY_ENTER, KEY_TAB, KEY_ENTER}, 1},
        {{KEY_ENTER, KEY_ENTER}, 0},  // the second box's first button is EXIT
        {{'c', 'x'}, 0},
        {{'c', 'a'}, 0},
        {{'c', KEY_ESC}, 0},
        {{'a'}, 0},
        {{KEY_ESC}, 0},
    };
    for (auto& c : cases) {
        // Queued ahead of the keys, so it inspects the first box only.
        headless_then([] {
            EXPECT_EQ(trimmed(11, 25, 30), "Do you want to continue?");
            EXPECT_NE(headless_row(9, 20, 40).find("End of period"), std::string::npos);
        });
        for (int k : c.keys) headless_keys({k});
        EXPECT_EQ(confirm_process("End of period"), c.result);
        // After 'a' or Esc in the first box no key is left for a second one, so that box must not
        // open at all.
        EXPECT_EQ(headless_pending(), 0);
    }
}

TEST_F(Keys, WaitBox) {
    // A patterned background lets the last loop tell a restored area from one that was merely
    // blanked.
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) put_cell(x, y, 0x70, 0xB0);
    wait_box_open();
    EXPECT_EQ(screen_picture(18, 9, 43, 7), R"(
╔╤═════════════════════════════════════════
╟┘                Messages                 
╟──────────────────────────────────────────
║                                          
║    Processing...Please wait a moment.    
║                                          
╚══════════════════════════════════════════
)");
    EXPECT_EQ(headless_attr(23, 13), 0xDF);
    EXPECT_EQ(headless_attr(20, 11), 0x57);
    EXPECT_EQ(headless_attr(62, 12), 0x07);  // shadow
    wait_box_close();
    // Rows 9 to 15 held the box and row 16 its shadow. ASSERT stops at the first wrong cell
    // instead of reporting hundreds.
    for (int y = 9; y < 17; ++y)
        for (int x = 18; x < 64; ++x) ASSERT_EQ(headless_attr(x, y), 0x70);
}

TEST_F(Keys, ShowLegend) {
    // Lists end at the null pointer. With nothing before it the row must still be cleared, text
    // and colour alike.
    const LegendItem* empty[] = {nullptr};
    put_text(0, 23, 0x1F, "old text");
    show_legend(empty);
    EXPECT_EQ(headless_row(23), std::string(80, ' '));
    for (int x = 0; x < 80; ++x) ASSERT_EQ(headless_attr(x, 23), 0x30);

    const LegendItem* list[] = {&LG_HELP, &LG_PICK, &LG_CONFIRM, &LG_CANCEL, nullptr};
    show_legend(list);
    EXPECT_EQ(trimmed(23, 0, 80), "F1:Help F2:Pick List F10:Confirm Esc:Cancel");
    EXPECT_EQ(headless_attr(0, 23), 0x34);
    EXPECT_EQ(headless_attr(2, 23), 0x30);
    // "F1:Help " takes 8 columns and "F2:Pick List " 13, so F10 starts at 21 and its colon is at
    // 24.
    EXPECT_EQ(headless_attr(21, 23), 0x34);  // F10
    EXPECT_EQ(headless_attr(24, 23), 0x30);

    // The inventory legend is 92 columns long: it is cut at column 79 and the
    // status line below stays as it was.
    put_text(0, 24, 0x34, "status");
    const LegendItem* wide[] = {&LG_HELP,    &LG_PICK,   &LG_STAT, &LG_FIFO, &LG_LEDGER,
                                &LG_CONFIRM, &LG_CANCEL, &LG_MEMO, nullptr};
    show_legend(wide);
    EXPECT_EQ(headless_row(23),
              "F1:Help F2:Pick List F3:Stat F4:FIFO F5:Ledger F10:Confirm Esc:Cancel Alt-M:Memo");
    EXPECT_EQ(headless_row(24, 0, 8), "status  ");
}

TEST_F(Keys, PrinterErrorTexts) {
    struct {
        int status;
        const char* text;
    } cases[] = {
        {0x48, "Printer is power off."}, {0x18, "Printer is off line."},
        {0x38, "Printer is paper out."}, {0x30, "Printer is not attached."},
        {0x01, "Printer is not ready."}, {0x58, "Printer is not ready."},
    };
    for (auto c : cases) {
        headless_printer_status(c.status);
        headless_then([&] {
            EXPECT_NE(headless_row(9).find("Printer Error"), std::string::npos);
            EXPECT_NE(headless_row(11).find(c.text), std::string::npos) << c.text;
            EXPECT_NE(headless_row(14).find("RETRY"), std::string::npos);
            EXPECT_NE(headless_row(14).find("ABORT"), std::string::npos);
        });
        headless_keys({'a'});
        // Each call begins by clearing the previous abort, so the cases do not affect one another.
        EXPECT_EQ(printer_ready(), 0);
        EXPECT_EQ(printer_aborted, 1);
    }
}

TEST_F(Keys, PrinterAbortStopsTheReportAndRetryGoesOn) {
    headless_printer_status(0x90);
    EXPECT_EQ(printer_ready(), 1);
    EXPECT_EQ(printer_printf("Line %d\n", 1), 1);

    headless_printer_status(0x18);
    headless_keys({KEY_ESC});  // Esc counts as ABORT
    EXPECT_EQ(printer_printf("Line %d\n", 2), 0);
    EXPECT_EQ(printer_aborted, 1);
    headless_printer_status(0x90);
    // The printer is ready again, but the abort stays in force until printer_ready is called.
    EXPECT_EQ(printer_printf("Line %d\n", 3), 0);  // nothing more of this report
    EXPECT_EQ(headless_printer(), "Line 1\n");

    // The next report starts with printer_ready, which clears the abort.
    EXPECT_EQ(printer_ready(), 1);
    headless_printer_status(0x30);
    // The status is still 0x30 at this RETRY, so the box opens again. The callback makes the
    // printer ready during that second box, and 'r' then succeeds.
    headless_keys({KEY_ENTER});  // RETRY
    headless_then([] { headless_printer_status(0x90); });
    headless_keys({'r'});
    EXPECT_EQ(printer_printf("OK"), 1);
    EXPECT_EQ(headless_printer(), "Line 1\nOK");
    EXPECT_EQ(printer_putc('!'), 1);
    EXPECT_EQ(headless_printer(), "Line 1\nOK!");
}

// The write itself fails (the disk filled up under a ready status): the box
// comes at the next check, and after RETRY that character goes again.
TEST_F(Keys, CharacterTheWriteRefusedGoesAgainAfterRetry) {
    EXPECT_EQ(printer_ready(), 1);
    EXPECT_EQ(printer_printf("AB"), 1);
    headless_printer_write_fails(0x38);
    headless_then([] {
        EXPECT_NE(headless_row(11).find("Printer is paper out."), std::string::npos);
        // Must happen before 'r' is read; with the old status the retry would only bring the box
        // back.
        headless_printer_status(0x90);
    });
    headless_keys({'r'});
    EXPECT_EQ(printer_printf("CD"), 1);
    // The refused C appears exactly once: neither lost nor printed twice.
    EXPECT_EQ(headless_printer(), "ABCD");

    headless_printer_write_fails(0x38);  // ABORT: nothing more, and no endless retrying
    headless_keys({'a'});
    EXPECT_EQ(printer_putc('E'), 0);
    EXPECT_EQ(printer_aborted, 1);
    EXPECT_EQ(headless_printer(), "ABCD");
}
