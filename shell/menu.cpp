// The pull-down menu driver and its help box.
#include "shell/menu.h"

#include <cstring>

#include "shell/keyboard.h"
#include "shell/message_box.h"
#include "shell/screen.h"

namespace {

// Runs a bar of entries and nested pull-downs from the caller's tables until something sets the
// exit flag. menu_run loops: it shows the description of the highlighted entry or item, reads a
// key and hands it to Driver::on_key, which picks the handler for the bar or for the top
// pull-down. Handlers do not open windows themselves. They leave a pull-down in request, and the
// loop opens it one level up. Windows form a stack and close top first, because each saved area
// holds the screen beneath its own window.
constexpr int A_TEXT = 0x30;       // bar and pull-down text
constexpr int A_HIGHLIGHT = 0x03;  // highlighted entry or item
constexpr int MAX_LEVEL = 3;

int help_col = 12;  // the help box reopens where the user left it
int help_row = 6;

// Keeps the background half of the attribute and sets the foreground to 4: 0x30 gives 0x34, 0x03
// gives 0x04.
int red_on(int attr) { return (attr & 0xF0) | 0x04; }
int label_len(const char* s) { return static_cast<int>(strlen(s)); }

void draw_entry(const MenuBarEntry& e) {
    put_text(e.col + 1, 0, A_TEXT, "%s", e.label);
    if (e.enabled && e.label[0]) put_cell(e.col + 1, 0, 0x34, e.label[0]);
}

// Spans one blank before and one after the label.
void highlight_entry(const MenuBarEntry& e, int attr) {
    // The first two cells are the blank and the hot letter. The second call starts on the second
    // letter, so its label_len cells end one past the label. "File" at col 10 paints 10 and 11,
    // then 12 to 15.
    paint_rect(e.col, 0, 2, 1, red_on(attr));
    paint_rect(e.col + 2, 0, label_len(e.label), 1, attr);
}

void draw_bar(MenuBarEntry* bar, int count, int current) {
    for (int i = 0; i < count; ++i) draw_entry(bar[i]);
    if (current >= 0 && current < count) highlight_entry(bar[current], A_HIGHLIGHT);
}

void highlight_item(const PullDown& pd, int index, int attr) {
    const MenuItem& it = pd.items[index];
    paint_rect(pd.col + 1, it.row, pd.width - 2, 1, attr);
    paint_rect(pd.col + 2 + it.hot_pos, it.row, 1, 1, red_on(attr));
}

void draw_pulldown(const PullDown& pd) {
    draw_frame(pd.col, pd.row, pd.width, pd.height, A_TEXT, FRAME_SINGLE, FR_FILL | FR_SHADOW);
    for (int i = 0; i < pd.count; ++i) {
        const MenuItem& it = pd.items[i];
        // A gap in the item rows makes a separator: items on rows 3 and 5 get a ruled line on row
        // 4, joined to both sides of the frame.
        if (i > 0 && it.row > pd.items[i - 1].row + 1)
            put_text(pd.col, it.row - 1, A_TEXT, "\xC3%s\xB4", repeat_char(0xC4, pd.width - 2));
        put_text(pd.col + 2, it.row, A_TEXT, "%s", it.label);
        if (it.enabled && it.hot_pos < label_len(it.label))
            put_cell(pd.col + 2 + it.hot_pos, it.row, 0x34, it.label[it.hot_pos]);
    }
}

SavedRect open_pulldown(PullDown& pd) {
    SavedRect saved = save_rect(pd.col, pd.row, pd.width + 2, pd.height + 1);
    draw_pulldown(pd);
    if (pd.count > 0) highlight_item(pd, pd.current, A_HIGHLIGHT);
    return saved;
}

void close_pulldown(PullDown& pd, SavedRect saved) {
    // The position is read from pd again and the size must match open_pulldown's, so move_top has
    // to keep pd.col and pd.row in step with the window on screen.
    restore_rect(pd.col, pd.row, pd.width + 2, pd.height + 1, saved);
    free_rect(saved);
}

// The next enabled index from `from` in direction dir (+1 or -1), wrapping;
// `from` itself is tried first when include_from is set. -1 when none.
template <typename Enabled>
int step_enabled(int from, int dir, int count, bool include_from, Enabled enabled) {
    if (count <= 0) return -1;
    int i = from;
    for (int n = 0; n < count; ++n) {
        // Adding count before the second remainder keeps the index from going negative: from 0
        // with dir -1 and count 5, -1 becomes 4. Without include_from the last of the count tries
        // is `from` itself, so a sole enabled entry is found again.
        if (n > 0 || !include_from) i = ((i + dir) % count + count) % count;
        if (enabled(i)) return i;
    }
    return -1;
}

// Level 0 is the bar, and open[k] and saved[k] are set for levels 1 to level. The caller's state
// array needs an element for every level its menus can reach, four at most.
struct Driver {
    MenuBarEntry* bar;
    int count;
    int* state;
    int (*quit)();
    int level = 0;
    PullDown* open[MAX_LEVEL + 1] = {};
    SavedRect saved[MAX_LEVEL + 1] = {};
    PullDown* request = nullptr;  // a pull-down waiting to be opened one level up
    bool exit = false;

    bool entry_enabled(int i) const { return bar[i].enabled; }

    void set_entry(int i) {
        // A negative index is step_enabled's answer when nothing is enabled; the highlight then
        // stays where it is.
        if (i < 0 || i == state[0]) return;
        highlight_entry(bar[state[0]], A_TEXT);
        state[0] = i;
        highlight_entry(bar[i], A_HIGHLIGHT);
    }

    void set_item(int i) {
        PullDown& pd = *open[level];
        if (i < 0 || i == pd.current) return;
        highlight_item(pd, pd.current, A_TEXT);
        pd.current = static_cast<uint8_t>(i);
        // The item is kept twice: pd.current survives for the next opening, state[level] tells the
        // caller.
        state[level] = i;
        highlight_item(pd, i, A_HIGHLIGHT);
    }

    void close_top() {
        close_pulldown(*open[level], saved[level]);
        open[level] = nullptr;
        saved[level] = nullptr;
        --level;
    }

    void ask_quit() {
        if (!quit || quit()) exit = true;
    }

    // The bar moved while a pull-down was open: the new entry's pull-down
    // replaces it, at its remembered item.
    void bar_step(int dir, int from) {
        int i = step_enabled(from, dir, count, false, [&](int k) { return entry_enabled(k); });
        if (i < 0) return;
        if (level == 0) {
            set_entry(i);
            return;
        }
        // From a nested pull-down, left and right do nothing. At level 1 the window closes before
        // the bar moves, and the new one opens through request. An entry without a pull-down
        // leaves the driver at the bar.
        if (level > 1) return;
        close_top();
        set_entry(i);
        if (bar[i].pulldown) request = bar[i].pulldown;
    }

    void choose_item() {
        PullDown& pd = *open[level];
        MenuItem& it = pd.items[pd.current];
        // For an item with a nested pull-down the action's result is ignored and the menu goes on.
        // For any other item a non-zero result ends the driver, and zero leaves the pull-down open
        // for the next key.
        if (it.nested) {
            if (it.action) it.action();
            if (level < MAX_LEVEL) request = it.nested;
            return;
        }
        if (!it.action || it.action()) exit = true;
    }

    void choose_entry() {
        if (bar[state[0]].pulldown)
            request = bar[state[0]].pulldown;
        else
            exit = true;
    }

    void move_top(int key) {
        PullDown& pd = *open[level];
        int col = pd.col, row = pd.row;
        move_window(key, &col, &row, pd.width + 2, pd.height + 1, 1, saved[level]);
        // Item rows are absolute, so they shift with the frame: moving it from row 1 to row 2
        // turns an item on row 3 into row 4. Columns are worked out from pd.col when drawn and
        // need no change. The new place stays in the tables for the next opening.
        int shift = row - pd.row;
        for (int i = 0; i < pd.count; ++i)
            pd.items[i].row = static_cast<uint8_t>(pd.items[i].row + shift);
        pd.col = static_cast<int16_t>(col);
        pd.row = static_cast<int16_t>(row);
    }

    void key_at_bar(int key) {
        switch (key) {
            case KEY_LEFT:
            case KEY_CTRL_S:
                bar_step(-1, state[0]);
                return;
            case KEY_RIGHT:
            case KEY_CTRL_D:
                bar_step(1, state[0]);
                return;
            case KEY_UP:
            case KEY_CTRL_E:
                return;
            case KEY_DOWN:
            case KEY_CTRL_X:
                if (bar[state[0]].pulldown) request = bar[state[0]].pulldown;
                return;
            case KEY_HOME:
            case KEY_CTRL_A:
                set_entry(step_enabled(0, 1, count, true, [&](int k) { return entry_enabled(k); }));
                return;
            case KEY_END:
            case KEY_CTRL_F:
                set_entry(step_enabled(count - 1, -1, count, true,
                                       [&](int k) { return entry_enabled(k); }));
                return;
            case KEY_ENTER:
                choose_entry();
                return;
            case KEY_ESC:
                ask_quit();
                return;
            case KEY_F1:
                menu_help();
                return;
            default:
                break;
        }
        if (key >= 0x20 && key <= 0x7A) {
            int letter = fold_upper(key);
            for (int i = 0; i < count; ++i) {
                if (bar[i].hotkey != letter) continue;
                // The first entry with the letter decides. If it is disabled the search stops and
                // the key beeps, even if a later entry has the same letter.
                if (!bar[i].enabled) break;
                set_entry(i);
                choose_entry();
                return;
            }
        }
        beep();
    }

    void key_in_pulldown(int key) {
        PullDown& pd = *open[level];
        auto item_enabled = [&](int k) { return pd.items[k].enabled != 0; };
        switch (key) {
            case KEY_LEFT:
            case KEY_CTRL_S:
                bar_step(-1, state[0]);
                return;
            case KEY_RIGHT:
            case KEY_CTRL_D:
                bar_step(1, state[0]);
                return;
            case KEY_UP:
            case KEY_CTRL_E:
                set_item(step_enabled(pd.current, -1, pd.count, false, item_enabled));
                return;
            case KEY_DOWN:
            case KEY_CTRL_X:
                set_item(step_enabled(pd.current, 1, pd.count, false, item_enabled));
                return;
            case KEY_HOME:
            case KEY_CTRL_A:
                set_item(step_enabled(0, 1, pd.count, true, item_enabled));
                return;
            case KEY_END:
            case KEY_CTRL_F:
                set_item(step_enabled(pd.count - 1, -1, pd.count, true, item_enabled));
                return;
            case KEY_ENTER:
                choose_item();
                return;
            case KEY_ESC:
                // Esc takes away one nested window at a time. At level 1 it asks the quit callback
                // instead, and a refusal leaves the pull-down open.
                if (level >= 2)
                    close_top();
                else
                    ask_quit();
                return;
            case KEY_F1:
                menu_help();
                return;
            default:
                break;
        }
        if (key >= 0x20 && key <= 0x7A) {
            int letter = fold_upper(key);
            for (int i = 0; i < pd.count; ++i) {
                if (pd.items[i].hotkey != letter) continue;
                if (!pd.items[i].enabled) break;
                set_item(i);
                choose_item();
                return;
            }
        }
        beep();
    }

    void on_key(int key) {
        if (scroll_arrow(key)) {
            if (level == 0)
                beep();
            else
                move_top(key);
            return;
        }
        if (level == 0)
            key_at_bar(key);
        else
            key_in_pulldown(key);
    }
};

}  // namespace

int menu_run(MenuBarEntry* bar, int count, int* state, int (*quit_callback)()) {
    int cursor = cursor_get();
    cursor_hide();
    Driver d{bar, count, state, quit_callback};
    if (state[0] < 0 || state[0] >= count) state[0] = 0;
    draw_bar(bar, count, state[0]);
    int key = 0;
    while (!d.exit) {
        const char* description = d.level >= 1
                                      ? d.open[d.level]->items[d.open[d.level]->current].description
                                      : bar[state[0]].description;
        put_text_width(0, 24, A_TEXT, 56, "%s", description ? description : "");
        key = get_key();
        d.on_key(key);
        while (d.request && !d.exit) {
            draw_bar(bar, count, state[0]);
            PullDown* pd = d.request;
            // The request is cleared before the window opens, or the loop would open it again. The
            // level goes up first because open, saved and state are indexed by the new level, and
            // state takes over the item remembered from the last opening.
            d.request = nullptr;
            ++d.level;
            d.open[d.level] = pd;
            state[d.level] = pd->current;
            d.saved[d.level] = open_pulldown(*pd);
        }
    }
    while (d.level > 0) d.close_top();
    cursor_restore(cursor);
    return key;
}

void menu_help() {
    static const char* const lines[] = {
        "\x09 Hit the highlight character of each keyword or",
        "  use arrow key <\x1B\x18\x1A\x19> to hightlight item and",
        "  hit <\x1B\xD9/Enter> to select",
        "\x09 Hit <Esc> to travel back one step from each menu",
        "\x09 See bottom left corner for command explanation",
    };
    // The 5 after lines is the number of strings in it and has to change with them.
    static const TextBox box = {54, 11, 0x40, FRAME_SINGLE, 0x47, "Help Messages", 20, lines, 5, 4};
    text_box(box, &help_col, &help_row);
}
