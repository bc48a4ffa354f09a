// The key legend line of the data-entry screens and its shared entries.
#include <cstring>

#include "shell/message_box.h"
#include "shell/screen.h"

const LegendItem LG_HELP = {"F1", "Help"};
const LegendItem LG_PICK = {"F2", "Pick List"};
const LegendItem LG_STAT = {"F3", "Stat"};
const LegendItem LG_BOOKING = {"F3", "Booking"};
const LegendItem LG_FIFO = {"F4", "FIFO"};
const LegendItem LG_ANALYSIS = {"F4", "Analysis"};
const LegendItem LG_LEDGER = {"F5", "Ledger"};
const LegendItem LG_CONFIRM = {"F10", "Confirm"};
const LegendItem LG_CANCEL = {"Esc", "Cancel"};
const LegendItem LG_CALC = {"Alt-C", "Calculator"};
const LegendItem LG_MEMO = {"Alt-M", "Memorandum"};
const LegendItem LG_PRINT = {"Alt-P", "Print"};

// A legend longer than the row is cut at column 79, so it never runs on into
// the status line.
void show_legend(const LegendItem* const* list) {
    fill_rect(0, 23, 80, 1, 0x30);
    int x = 0;
    for (; list && *list && x < 80; ++list) {
        int key_len = static_cast<int>(strlen((*list)->key));
        put_text_width(x, 23, 0x34, key_len < 80 - x ? key_len : 80 - x, "%s", (*list)->key);
        x += key_len;
        if (x >= 80) break;
        int label_len = static_cast<int>(strlen((*list)->label)) + 1;
        put_text_width(x, 23, 0x30, label_len < 80 - x ? label_len : 80 - x, ":%s", (*list)->label);
        x += label_len + 1;
    }
}
