// The memorandum editor window: 50 lines of 80 characters seen through a
// 38 x 8 view, edited in place in memo_text.
#include <cstring>

#include "shell/keyboard.h"
#include "shell/memo.h"
#include "shell/message_box.h"
#include "shell/screen.h"

int memo_win_col = 19;
int memo_win_row = 6;

namespace {

enum : int {
    ED_ATTR = 0x50,  // black on magenta
    ED_WIN_W = 40,   // frame
    ED_WIN_H = 12,
    ED_SAVE_W = 42,  // frame and shadow
    ED_SAVE_H = 13,
    ED_VIEW_W = 38,  // text area at (col + 1, row + 3)
    ED_VIEW_H = 8,
    ED_PAGE = 7,  // the cursor stays in the upper 7 rows of the view
};

// Reset each time the editor opens.
struct EditorState {
    int lines;  // 1..50
    int line;   // current line
    int col;    // cursor column 0..80
    int top;    // first line shown
    int left;   // first column shown
    int changed;
};

EditorState ed;
int ed_open = 0;  // the editor's state and text buffer serve one window at a time

char* line_at(int k) { return memo_text.lines[k]; }
int line_len(int k) { return static_cast<int>(strlen(memo_text.lines[k])); }

// Keeps the cursor inside the view: in its upper 7 rows and 38 columns.
void follow_cursor() {
    if (ed.line < ed.top) ed.top = ed.line;
    if (ed.line - ed.top >= ED_PAGE) ed.top = ed.line - (ED_PAGE - 1);
    if (ed.col < ed.left) ed.left = ed.col;
    if (ed.col - ed.left >= ED_VIEW_W) ed.left = ed.col - (ED_VIEW_W - 1);
}

void draw_text() {
    const int x = memo_win_col + 1;
    const int y = memo_win_row + 3;
    for (int r = 0; r < ED_VIEW_H; r++) {
        const int k = ed.top + r;
        const char* shown = "";
        if (k < ed.lines && line_len(k) > ed.left) shown = line_at(k) + ed.left;
        put_text_width(x, y + r, ED_ATTR, ED_VIEW_W, "%s", shown);
    }
    cursor_set(x + ed.col - ed.left, y + ed.line - ed.top);
}

void remove_line(int k) {
    for (int i = k; i < ed.lines - 1; i++) memcpy(line_at(i), line_at(i + 1), MEMO_LINE_BYTES);
    memset(line_at(ed.lines - 1), 0, MEMO_LINE_BYTES);
    ed.lines--;
}

void trim_blanks(char* s) {
    size_t n = strlen(s);
    while (n > 0 && s[n - 1] == ' ') s[--n] = '\0';
}

// Appends line k + 1 to line k up to 80 characters; the rest stays at the
// start of line k + 1, which goes away when all of it fit.
void join_next(int k) {
    char* cur = line_at(k);
    char* next = line_at(k + 1);
    const int len = line_len(k);
    const int next_len = line_len(k + 1);
    const int take = next_len < MEMO_LINE_CHARS - len ? next_len : MEMO_LINE_CHARS - len;
    memcpy(cur + len, next, static_cast<size_t>(take));
    cur[len + take] = '\0';
    if (take == next_len) {
        remove_line(k + 1);
    } else {
        memmove(next, next + take, static_cast<size_t>(next_len - take) + 1);
    }
    trim_blanks(cur);
}

// Splits the current line at the cursor; refused silently at 50 lines.
int split_line() {
    if (ed.lines >= MEMO_MAX_LINES) return 0;
    for (int i = ed.lines; i > ed.line + 1; i--)
        memcpy(line_at(i), line_at(i - 1), MEMO_LINE_BYTES);
    ed.lines++;
    char* cur = line_at(ed.line);
    char* made = line_at(ed.line + 1);
    memset(made, 0, MEMO_LINE_BYTES);
    if (ed.col < static_cast<int>(strlen(cur))) {
        strcpy(made, cur + ed.col);
        cur[ed.col] = '\0';
    }
    return 1;
}

void type_char(int ch) {
    if (ed.col >= MEMO_LINE_CHARS) {
        beep();
        return;
    }
    char* cur = line_at(ed.line);
    if (kbd_flags & KF_INSERT) {
        cur[MEMO_LINE_CHARS - 1] = '\0';  // the 80th character makes room
        text_insert_char(ch, cur, ed.col + 1);
    } else {
        text_put_char(ch, cur, ed.col + 1);
    }
    ed.col++;
}

void backspace() {
    if (ed.col > 0) {
        text_delete(line_at(ed.line), ed.col, 1);
        ed.col--;
    } else if (ed.line > 0) {
        ed.line--;
        ed.col = line_len(ed.line);
        join_next(ed.line);
    }
}

void delete_char() {
    char* cur = line_at(ed.line);
    const int len = line_len(ed.line);
    if (ed.col < len) {
        text_delete(cur, ed.col + 1, 1);
    } else if (ed.line < ed.lines - 1) {
        memset(cur + len, ' ', static_cast<size_t>(ed.col - len));
        cur[ed.col] = '\0';
        join_next(ed.line);
    }
}

void delete_line() {
    if (ed.line == ed.lines - 1) {
        memset(line_at(ed.line), 0, MEMO_LINE_BYTES);
    } else {
        remove_line(ed.line);
    }
    ed.col = 0;
}

// Keys that only move the cursor or the view. Returns 0 for any other key.
int move_key(int key) {
    switch (key) {
        case KEY_LEFT:
        case KEY_CTRL_S:
            if (ed.col > 0) ed.col--;
            return 1;
        case KEY_RIGHT:
        case KEY_CTRL_D:
            if (ed.col < MEMO_LINE_CHARS) ed.col++;
            return 1;
        case KEY_UP:
        case KEY_CTRL_E:
            if (ed.line > 0) ed.line--;
            return 1;
        case KEY_DOWN:
        case KEY_CTRL_X:
            if (ed.line < ed.lines - 1) ed.line++;
            return 1;
        case KEY_CTRL_W:
            if (ed.top > 0) {
                ed.top--;
                if (ed.line - ed.top >= ED_PAGE) ed.line--;
            }
            return 1;
        case KEY_CTRL_Z:
            if (ed.lines - ed.top > ED_PAGE) {
                ed.top++;
                if (ed.line < ed.top) ed.line = ed.top;
            }
            return 1;
        case KEY_PGUP:
        case KEY_CTRL_R:
            if (ed.top == 0) {
                ed.line = 0;
            } else {
                ed.top = ed.top > ED_PAGE ? ed.top - ED_PAGE : 0;
                ed.line = ed.line > ED_PAGE ? ed.line - ED_PAGE : 0;
            }
            return 1;
        case KEY_PGDN:
        case KEY_CTRL_C:
            if (ed.top + ED_PAGE <= ed.lines - 1) ed.top += ED_PAGE;
            ed.line = ed.line + ED_PAGE < ed.lines ? ed.line + ED_PAGE : ed.lines - 1;
            return 1;
        case KEY_HOME:
            ed.col = 0;
            return 1;
        case KEY_END:
            ed.col = line_len(ed.line);
            return 1;
        case KEY_CTRL_HOME:
            ed.line = ed.top;
            return 1;
        case KEY_CTRL_END:
            ed.line = ed.top + ED_PAGE - 1 < ed.lines ? ed.top + ED_PAGE - 1 : ed.lines - 1;
            return 1;
        case KEY_CTRL_PGUP:
            ed.line = 0;
            ed.col = 0;
            return 1;
        case KEY_CTRL_PGDN:
            ed.line = ed.lines - 1;
            ed.col = line_len(ed.line);
            ed.top = ed.lines > ED_PAGE ? ed.lines - ED_PAGE : 0;
            return 1;
        default:
            return 0;
    }
}

// Keys that change the text; each marks the memorandum changed, even when
// the edit itself does nothing. Returns 0 for any other key.
int edit_key(int key) {
    switch (key) {
        case KEY_BACKSPACE:
            backspace();
            break;
        case KEY_DEL:
        case KEY_CTRL_G:
            delete_char();
            break;
        case KEY_CTRL_T:
            text_delete(line_at(ed.line), ed.col + 1, MEMO_LINE_CHARS);
            break;
        case KEY_CTRL_BACKSPACE:
            text_delete(line_at(ed.line), 1, ed.col);
            ed.col = 0;
            break;
        case KEY_CTRL_Y:
            delete_line();
            break;
        case KEY_ENTER:
            if (split_line()) {
                ed.line++;
                ed.col = 0;
            }
            break;
        case KEY_CTRL_N:
            split_line();
            break;
        default:
            if (key < 0x20 || key > 0xFF || key == KEY_CTRL_BACKSPACE) return 0;
            type_char(key);
            break;
    }
    ed.changed = 1;
    return 1;
}

// Step 6 and 7 of leaving: returns the result key, or 0 to go on editing.
int leave(int key, int (*store)(int, int), int loaded) {
    if (!ed.changed) return KEY_ESC;
    if (key == KEY_ESC) {
        const int answer = verify_box("SAVE", 0, "Memo data has been changed. Save it?");
        if (answer == 1) return KEY_ESC;
        if (answer != 0) return 0;
    }
    return store(ed.lines, loaded) == 0 ? KEY_F10 : KEY_ESC;
}

}  // namespace

MemoRecord memo_text;

int memo_edit_text(int (*load)(), int (*store)(int lines, int loaded)) {
    if (ed_open) {
        beep();
        return KEY_ESC;
    }
    ed_open = 1;
    const int cursor = cursor_get();
    SavedRect saved = save_rect(memo_win_col, memo_win_row, ED_SAVE_W, ED_SAVE_H);
    explode_frame(memo_win_col, memo_win_row, ED_WIN_W, ED_WIN_H, ED_ATTR, FRAME_SINGLE,
                  FR_FILL | FR_RULE | FR_TICK_TL | FR_SHADOW);
    put_text(memo_win_col + 15, memo_win_row + 1, ED_ATTR, "Memorandum");

    ed = EditorState{1, 0, 0, 0, 0, 0};
    memset(&memo_text, 0, sizeof memo_text);
    int loaded = 0;
    const int lines = load();
    if (lines > 0) {
        ed.lines = lines;
        loaded = 1;
    }

    int result = 0;
    while (result == 0) {
        follow_cursor();
        draw_text();
        const int key = get_key();
        if (scroll_move(key, &memo_win_col, &memo_win_row, ED_SAVE_W, ED_SAVE_H, saved)) {
        } else if (key == KEY_ESC || key == KEY_F10) {
            result = leave(key, store, loaded);
        } else if (key == KEY_F1) {
            memo_help();
        } else if (!move_key(key) && !edit_key(key)) {
            beep();
        }
    }

    restore_rect(memo_win_col, memo_win_row, ED_SAVE_W, ED_SAVE_H, saved);
    free_rect(saved);
    cursor_restore(cursor);
    ed_open = 0;
    return result;
}
