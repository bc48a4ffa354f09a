/*
 * Runs a modal key loop over a saved piece of the screen and hands each key to a handler. Digits
 * build entry_text and its number, entry; an operator key first applies the pending operator to
 * value and entry, then stores itself as pending for the next operand. An empty entry_text means
 * that nothing is being typed, and the handlers rely on this to choose between entry and value.
 * All of this state is static, and on closing the window's picture is kept too, so the next
 * opening restores it instead of drawing afresh.
 */
#include "shell/calculator.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "shell/keyboard.h"
#include "shell/screen.h"

namespace {

constexpr double CALC_LIMIT = 1e9;      // |value| from here on is an overflow
constexpr double CALC_PERCENT = 100.0;  // "%" divides by this
constexpr int CALC_W = 19;              // frame
constexpr int CALC_H = 13;
constexpr int CALC_SAVE_W = CALC_W + 2;  // frame plus shadow
constexpr int CALC_SAVE_H = CALC_H + 1;
constexpr int CALC_FRAME_ATTR = 0x30;    // black on cyan
constexpr int CALC_DISPLAY_ATTR = 0x1E;  // yellow on blue
constexpr int CALC_KEY_ATTR = 0x4F;      // bright white on red
// Nine digits keep a typed number below CALC_LIMIT: the largest is 999999999.9999.
constexpr int CALC_INT_DIGITS = 9;
constexpr int CALC_DEC_DIGITS = 4;

// Module state, kept for the whole run.
double value = 0;
double entry = 0;
double memory = 0;
char pending = 0;                                        // 0, '+', '-', '*' or '/'
// Room for 13 digits, the point and the terminator, 15 in all; the digit limits and point_seen
// keep the text within it.
char entry_text[CALC_INT_DIGITS + CALC_DEC_DIGITS + 2];  // digits and at most one "."
int point_seen = 0;
int int_digits = 0;
int dec_digits = 0;
int calc_col = 30;
int calc_row = 6;
SavedRect last_look = nullptr;  // the window as it was last closed

// The key faces: a picture only, the keys are typed on the keyboard.
struct KeyFace {
    int col, row;  // offsets inside the window
    const char* text;
};

// One line per row of faces.
// clang-format off
const KeyFace KEY_FACES[] = {
    {4, 5, "R"}, {6, 5, "C"}, {8, 5, "="}, {10, 5, "7"}, {12, 5, "8"}, {14, 5, "9"}, {16, 5, "-"},
    {2, 6, "M"}, {4, 6, "+"}, {6, 6, "-"},
    {4, 7, "*"}, {6, 7, "/"}, {8, 7, "/"}, {10, 7, "4"}, {12, 7, "5"}, {14, 7, "6"}, {16, 7, " "},
    {16, 8, " "},
    {3, 9, "%"}, {5, 9, "\xFB"}, {8, 9, "*"}, {10, 9, "1"}, {12, 9, "2"}, {14, 9, "3"}, {16, 9, "+"},
    {16, 10, " "},
    {2, 11, "C"}, {4, 11, "E"}, {6, 11, "\x1B"}, {8, 11, " 0 "}, {12, 11, " . "},
};
// clang-format on

bool entry_in_progress() { return entry_text[0] != 0; }

// entry must go to 0 with the text, because operator_key uses entry even when nothing was typed.
void clear_entry() {
    entry_text[0] = 0;
    point_seen = int_digits = dec_digits = 0;
    entry = 0;
}

// Cut at 15 cells: a value just under the limit can round up to a 16th character.
void show_number(double x) {
    put_text_width(calc_col + 2, calc_row + 2, CALC_DISPLAY_ATTR, 15, "%15.4f", x);
}

void show_status() {
    put_text_width(calc_col + 2, calc_row + 3, CALC_DISPLAY_ATTR, 15, "%s", "");
    put_cell(calc_col + 3, calc_row + 3, CALC_DISPLAY_ATTR, memory != 0 ? 'M' : ' ');
    int op = ' ';
    if (pending == '+' || pending == '-') op = pending;
    if (pending == '*') op = 'x';
    if (pending == '/') op = 0xF6;  // cp437 division sign
    put_cell(calc_col + 16, calc_row + 3, CALC_DISPLAY_ATTR, op);
}

// Used only while there is no last_look to restore.
void draw_calculator() {
    draw_frame(calc_col, calc_row, CALC_W, CALC_H, CALC_FRAME_ATTR, FRAME_DOUBLE,
               FR_FILL | FR_SHADOW);
    draw_frame(calc_col + 1, calc_row + 1, 17, 4, CALC_FRAME_ATTR, FRAME_SINGLE, 0);
    show_number(0);
    show_status();
    for (const KeyFace& k : KEY_FACES)
        put_text(calc_col + k.col, calc_row + k.row, CALC_KEY_ATTR, "%s", k.text);
}

// The overflow display holds until C: every other key is refused.
void overflow() {
    tune_verify();
    put_text_width(calc_col + 2, calc_row + 2, CALC_DISPLAY_ATTR, 15, "%s", "   Overflow    ");
    for (;;) {
        int key = get_key();
        if (key == 'C' || key == 'c') break;
        beep();
    }
    // Only value is reset here; the callers drop the pending operator and the entry themselves.
    value = 0;
}

void digit_key(int key) {
    if (key == '0' && !entry_in_progress()) return;  // a leading zero adds nothing
    // The two parts have separate limits: after nine whole digits a tenth is refused, but a point
    // and four decimals still fit.
    bool room = point_seen ? dec_digits < CALC_DEC_DIGITS : int_digits < CALC_INT_DIGITS;
    if (!room) {
        beep();
        return;
    }
    size_t len = std::strlen(entry_text);
    entry_text[len] = char(key);
    entry_text[len + 1] = 0;
    entry = std::atof(entry_text);
    show_number(entry);
    if (point_seen)
        ++dec_digits;
    else
        ++int_digits;
}

void point_key() {
    if (point_seen) {
        beep();
        return;
    }
    // The display may still show the last result, so it goes to zero when an entry starts with the
    // point. Typing 0.5 stores ".5", which atof reads as 0.5.
    if (!entry_in_progress()) show_number(0);
    std::strcat(entry_text, ".");
    point_seen = 1;
}

void backspace_key() {
    size_t len = std::strlen(entry_text);
    if (len == 0) return;
    entry_text[len - 1] = 0;
    // Undoes the typing in reverse: decimals, then the point, then whole digits. "12.3" becomes
    // "12.", then "12", then "1".
    if (dec_digits > 0)
        --dec_digits;
    else if (point_seen)
        point_seen = 0;
    else
        --int_digits;
    entry = std::atof(entry_text);
    show_number(entry);
}

// Applies the operator stored earlier, not the one just pressed. For 10 - 4 / 2 =, the "-" stores
// 10, the "/" makes it 6 and the "=" makes it 3.
void operator_key(int key) {
    // With no operand typed, * and / work with 1, so "6 * =" leaves 6.
    double divisor = entry == 0 ? 1 : entry;
    switch (pending) {
        case '+':
            value += entry;
            break;
        case '-':
            value -= entry;
            break;
        case '*':
            value *= divisor;
            break;
        case '/':
            value /= divisor;
            break;
        default:
            // Without a new entry the old result stays, so a calculation can go on from it.
            if (entry_in_progress()) value = entry;
            break;
    }
    // Root and percent act on the result after the pending operation: 50 * 10 % gives 500, then 5.
    // KEY_ENTER then leaves no operator pending.
    if ((key == 'R' || key == 'r') && value > 0) {
        value = std::sqrt(value);
        key = KEY_ENTER;
    } else if (key == '%') {
        value /= CALC_PERCENT;
        key = KEY_ENTER;
    }
    // Tested after root and percent, so 900000 * 900000 R shows 900000 although the product is
    // over the limit.
    if (std::fabs(value) >= CALC_LIMIT) {
        overflow();
        key = KEY_ENTER;
    }
    show_number(value);
    pending = (key == '+' || key == '-' || key == '*' || key == '/') ? char(key) : 0;
    // With the entry back at 0, a second operator in a row changes nothing but pending: after "5 +
    // *" the value is still 5 and * is pending.
    clear_entry();
    show_status();
}

void clear_entry_key() {
    // The first press drops the entry, and a press with nothing typed clears the result. The
    // pending operator survives both.
    if (!entry_in_progress()) value = 0;
    clear_entry();
    show_number(0);
}

// Memory is left alone; only M followed by C clears it on request.
void clear_key() {
    clear_entry();
    value = 0;
    pending = 0;
    show_number(0);
    show_status();
}

void memory_key() {
    // The second key of the pair names the memory operation; one that is not listed below beeps.
    int key = get_key();
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    bool in_progress = entry_in_progress();
    // Works on the number being typed or, if there is none, on the result.
    double operand = in_progress ? entry : value;
    switch (key) {
        case '+':
            memory += operand;
            break;
        case '-':
            memory -= operand;
            break;
        case '*':
            memory *= operand;
            break;
        case '/':
            memory /= operand == 0 ? 1 : operand;
            break;
        case 'C':
            memory = 0;
            break;
        case 'R':
            // Memory arithmetic is not checked against the limit, so a stored number too large to
            // show is caught here, on recall.
            if (std::fabs(memory) >= CALC_LIMIT) {
                overflow();
                memory = 0;
                pending = 0;
                clear_entry();
                show_number(value);
                break;
            }
            show_number(memory);
            // With an operator pending the recalled number is its operand: 5 + M R = with 3 in
            // memory gives 8. Otherwise it becomes the result.
            if (pending)
                entry = memory;
            else
                value = memory;
            // Not clear_entry, which would also wipe the entry just recalled. Empty text lets the
            // next digit start a new number.
            entry_text[0] = 0;
            point_seen = int_digits = dec_digits = 0;
            break;
        default:
            beep();
            break;
    }
    show_status();
    if (in_progress && (key == '+' || key == '-' || key == '*' || key == '/')) {
        // The typed number is finished by the memory operation. If there was no result yet it
        // becomes one: 7 M + * 2 = gives 14.
        if (value == 0) value = entry;
        clear_entry();
    }
}

}  // namespace

void calculator() {
    int cursor = cursor_get();
    cursor_hide();
    // Taken before anything is drawn, and wide enough to include the shadow.
    SavedRect under = save_rect(calc_col, calc_row, CALC_SAVE_W, CALC_SAVE_H);
    if (last_look) {
        restore_rect(calc_col, calc_row, CALC_W, CALC_H, last_look);
        // last_look holds the window without its shadow, as the screen beneath may have changed.
        // The two strips redo the shadow from what is there now and meet without overlapping,
        // since reversing a cell twice would undo it.
        reverse_rect(calc_col + CALC_W, calc_row + 1, 2, CALC_H - 1);
        reverse_rect(calc_col + 2, calc_row + CALC_H, CALC_W, 1);
    } else {
        draw_calculator();
    }
    for (;;) {
        int key = get_key();
        if (key == KEY_ESC) break;
        if (key >= '0' && key <= '9') {
            digit_key(key);
        } else if (key == '.') {
            point_key();
        } else if (key == KEY_BACKSPACE) {
            backspace_key();
        } else if (key == KEY_ENTER || key == '=' || key == '+' || key == '-' || key == '*' ||
                   key == '/' || key == '%' || key == 'R' || key == 'r') {
            operator_key(key);
        } else if (key == 'E' || key == 'e') {
            clear_entry_key();
        } else if (key == 'C' || key == 'c') {
            clear_key();
        } else if (key == 'M' || key == 'm') {
            memory_key();
        } else if (scroll_move(key, &calc_col, &calc_row, CALC_SAVE_W, CALC_SAVE_H, under)) {
        } else {
            // An arrow key that scroll_move accepts does not get here, even when the window is at
            // the edge and cannot move.
            beep();
        }
    }
    free_rect(last_look);
    // The picture must be taken while the window still stands, before the next line puts the
    // screen back.
    last_look = save_rect(calc_col, calc_row, CALC_W, CALC_H);
    // scroll_move updates calc_col, calc_row and the contents of under together, so this is right
    // for a moved window as well.
    restore_rect(calc_col, calc_row, CALC_SAVE_W, CALC_SAVE_H, under);
    free_rect(under);
    cursor_restore(cursor);
}
