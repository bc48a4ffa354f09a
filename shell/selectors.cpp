// The one-row command line and the framed popup list.
#include <cstring>

#include "shell/keyboard.h"
#include "shell/menu.h"
#include "shell/screen.h"

namespace {

// ---- command line ----

void draw_command(const CommandEntry& e, int row, bool current) {
    int len = static_cast<int>(strlen(e.label));
    put_text(e.col, row, current ? 0x03 : 0x30, "%s", e.label);
    // The current entry shows its letter even when disabled. The range test keeps the index inside
    // the label, so a negative hot_pos means no letter is marked.
    if ((e.enabled || current) && e.hot_pos >= 0 && e.hot_pos < len)
        put_cell(e.col + e.hot_pos, row, current ? 0x04 : 0x34, e.label[e.hot_pos]);
    // Only the current entry writes the description; the fixed 46 cells wipe out a longer one left
    // from before.
    if (current) put_text_width(0, 24, 0x30, 46, "%s", e.description ? e.description : "");
}

// The first enabled entry from i in direction dir, wrapping; i when none is.
int skip_disabled(const CommandEntry* entries, int count, int i, int dir) {
    // Adding count before the second % keeps the index positive when stepping back: from 0 with
    // count 5, -1 becomes 4. After count steps i is back where it began.
    for (int n = 0; n < count; ++n, i = ((i + dir) % count + count) % count)
        if (entries[i].enabled) return i;
    return i;
}

// ---- popup list ----

int list_size(const PopupList& list) { return list.height - 2; }

void draw_list_item(const PopupList& list, int i, int attr) {
    put_text_width(list.col + 1, list.row + 1 + i, attr, list.width - 2, " %s", list.items[i]);
}

bool steps_back(int key) { return key == KEY_UP || key == KEY_END || key == KEY_PGDN; }

}  // namespace

int command_line(CommandEntry* entries, int* current, int count, int row) {
    if (count <= 0) return KEY_ESC;
    int cur = *current;
    if (cur < 0 || cur >= count) cur = 0;
    // The stored index may name a disabled entry, so the start moves forward to an enabled one.
    // The caller's *current is updated at once and keeps this value even after Esc.
    cur = skip_disabled(entries, count, cur, 1);
    *current = cur;
    for (int i = 0; i < count; ++i) draw_command(entries[i], row, false);
    draw_command(entries[cur], row, true);

    for (;;) {
        int key = get_key();
        int next = cur;
        int dir = 1;
        switch (key) {
            case ' ':
            case KEY_RIGHT:
            case KEY_DOWN:
                next = (cur + 1) % count;
                break;
            case KEY_LEFT:
            case KEY_UP:
                next = (cur + count - 1) % count;
                dir = -1;
                break;
            case KEY_HOME:
                next = 0;
                break;
            case KEY_END:
                next = count - 1;
                // The search from the last entry has to run backward; forward it would wrap to the
                // first when the last is disabled.
                dir = -1;
                break;
            case KEY_F1:
                menu_help();
                continue;
            case KEY_ENTER:
                return cur;
            case KEY_ESC:
                return KEY_ESC;
            default: {
                int found = -1;
                // The key range matters to strchr: 0 would match the string's terminator, and a
                // code of 0x100 or more would be cut down to a char and could match a letter.
                for (int i = 0; i < count && found < 0; ++i)
                    if (key > 0 && key < 0x100 && entries[i].hot_chars &&
                        strchr(entries[i].hot_chars, key))
                        found = i;
                // The first entry holding the character decides. If it is disabled the key beeps,
                // even when a later enabled entry has the same character.
                if (found >= 0 && entries[found].enabled) {
                    draw_command(entries[cur], row, false);
                    draw_command(entries[found], row, true);
                    *current = found;
                    // A hot key chooses at once, without Enter.
                    return found;
                }
                beep();
                continue;
            }
        }
        next = skip_disabled(entries, count, next, dir);
        if (next != cur) {
            draw_command(entries[cur], row, false);
            draw_command(entries[next], row, true);
            cur = next;
            *current = cur;
        }
    }
}

int popup_list(PopupList* list, int* current, int (*accept)(int, int, int), int a, int b) {
    // The number of items comes from the frame's height, so items, and enabled when given, need at
    // least height - 2 entries.
    int n = list_size(*list);
    SavedRect saved = save_rect(list->col, list->row, list->width + 2, list->height + 1);
    explode_frame(list->col, list->row, list->width, list->height, 0x20, FRAME_SINGLE,
                  FR_FILL | FR_SHADOW);
    for (int i = 0; i < n; ++i) draw_list_item(*list, i, 0x20);

    int index = *current;
    // As if Down had been pressed, so a disabled starting item is passed over downward.
    int last = KEY_DOWN;
    bool done = n <= 0;
    // With no rows the loop is skipped and the result is the same as for Esc.
    if (done) last = KEY_ESC;
    while (!done) {
        // Moves below may leave index one step outside the list: with 5 items, Up from 0 gives -1,
        // which becomes 4 here.
        if (index < 0) index = n - 1;
        if (index > n - 1) index = 0;
        int dir = steps_back(last) ? -1 : 1;
        // The tries are limited to n, so the search ends even when every item is disabled. A null
        // enabled array leaves all items open to choice.
        for (int tries = 0; tries < n && list->enabled && !list->enabled[index]; ++tries)
            index = ((index + dir) % n + n) % n;
        draw_list_item(*list, index, 0x0C);
        last = get_key();
        // A move changes list->col and list->row, which later drawing and the final restore use,
        // so the window is put back from its new place.
        if (scroll_move(last, &list->col, &list->row, list->width + 2, list->height + 1, saved))
            continue;
        switch (last) {
            case KEY_HOME:
            case KEY_PGUP:
                draw_list_item(*list, index, 0x20);
                index = 0;
                break;
            case KEY_END:
            case KEY_PGDN:
                draw_list_item(*list, index, 0x20);
                index = n - 1;
                break;
            case KEY_UP:
            case KEY_DOWN:
                draw_list_item(*list, index, 0x20);
                index += last == KEY_UP ? -1 : 1;
                break;
            case KEY_ENTER:
                // Without an accept function Enter takes any item. A refusal moves the bar to the
                // next item and the list stays open.
                if (!accept || accept(index, a, b)) {
                    done = true;
                } else {
                    draw_list_item(*list, index, 0x20);
                    ++index;
                }
                break;
            case KEY_ESC:
                done = true;
                break;
            default:
                break;
        }
    }
    restore_rect(list->col, list->row, list->width + 2, list->height + 1, saved);
    free_rect(saved);
    // The chosen index goes out through *current, which Esc leaves untouched; the return value is
    // only the key that closed the list.
    if (last != KEY_ESC) *current = index;
    return last;
}
