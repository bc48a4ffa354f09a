// Table-driven selectors: the pull-down menu driver, the one-row command line
// and the framed popup list.
#pragma once

#include <cstdint>

struct PullDown;

struct MenuBarEntry {
    uint8_t enabled;  // 0: shown without hot letter, skipped
    uint8_t col;      // the label is drawn at col + 1
    const char* label;
    uint8_t hotkey;           // upper case; a blank is allowed
    const char* description;  // status line while highlighted at the bar
    PullDown* pulldown;       // or nullptr
};

struct MenuItem {
    uint8_t enabled;          // 0: drawn without hot letter, skipped
    uint8_t row;              // absolute screen row; moves with the pull-down
    const char* label;        // drawn at the pull-down's col + 2
    uint8_t hotkey;           // upper-case letter
    uint8_t hot_pos;          // position of the highlighted letter in the label
    const char* description;  // status line while highlighted
    int (*action)();          // run when chosen; may be nullptr
    PullDown* nested;         // opened when chosen; may be nullptr
};

struct PullDown {
    int16_t col, row;       // top-left corner; changed when the user moves it
    uint8_t width, height;  // frame size; the saved area is width + 2 by height + 1
    uint8_t count;
    uint8_t current;  // highlighted item, kept between openings
    MenuItem* items;
};

struct CommandEntry {
    int col;  // column of the label
    int hot_pos;
    int enabled;  // 0: drawn plain and skipped
    const char* label;
    const char* hot_chars;  // every character that selects the entry at once
    const char* description;
};

struct PopupList {
    int col, row, width, height;  // shows height - 2 items
    const char* const* items;
    const uint8_t* enabled;  // one per item; 0 = skipped
};

// Runs the bar on row 0 with its pull-downs until an action returns non-zero,
// Enter on an entry or item without action, or the quit callback (Esc) agrees.
// state[0] is the highlighted bar entry, state[k] the item at level k.
// Returns the key that ended the driver.
int menu_run(MenuBarEntry* bar, int count, int* state, int (*quit_callback)());

// The "Help Messages" box; returns on Esc.
void menu_help();

// The one-row selector on the given row: the chosen index, or 27 for Esc.
int command_line(CommandEntry* entries, int* current, int count, int row);

// The framed list: 13 (Enter) or 27 (Esc). *current is read at entry and
// written only when the list ends with Enter. accept(index, a, b), when given,
// decides whether Enter ends the list.
int popup_list(PopupList* list, int* current, int (*accept)(int, int, int), int a, int b);
