// The query sentence box under the data screen: the View being built, read
// as a sentence ("View All database records For Credit > 30 ").
#include <string>

#include "records/record_screen.h"
#include "shell/screen.h"

namespace {

enum : int {
    VL_COL = 1,
    VL_ROW = 18,
    VL_W = 76,
    VL_H = 3,
    VL_ATTR = 0x57,    // white on magenta
    VL_TEXT_COL = 3,   // the sentence, on the box's middle row
    VL_LAST_COL = 75,  // the block cursor never passes it
    VL_CURSOR = 0xDB,  // full block
    VL_BLINK = 0x80,
};

std::string sentence;
SavedRect saved = nullptr;

void draw_sentence() {
    const int room = VL_LAST_COL - VL_TEXT_COL;  // cells before the cursor's last place
    std::string shown = sentence.size() > static_cast<size_t>(room)
                            ? sentence.substr(sentence.size() - room)
                            : sentence;
    put_text_width(VL_TEXT_COL, VL_ROW + 1, VL_ATTR, room + 1, "%s", shown.c_str());
    put_cell(VL_TEXT_COL + static_cast<int>(shown.size()), VL_ROW + 1, VL_ATTR | VL_BLINK,
             VL_CURSOR);
}

}  // namespace

void view_line(int action, const char* text) {
    switch (action) {
        case 1:
            if (!saved) saved = save_rect(VL_COL, VL_ROW, VL_W + 2, VL_H + 1);
            draw_frame(VL_COL, VL_ROW, VL_W, VL_H, VL_ATTR, FRAME_SINGLE, FR_FILL | FR_SHADOW);
            put_text(32, VL_ROW, VL_ATTR, " View Command ");
            sentence = "View ";
            draw_sentence();
            break;
        case 2:
            sentence = "View ";
            draw_sentence();
            break;
        case 3:
            if (text) sentence += text;
            draw_sentence();
            break;
        case 0:
            if (saved) {
                restore_rect(VL_COL, VL_ROW, VL_W + 2, VL_H + 1, saved);
                free_rect(saved);
                saved = nullptr;
            }
            sentence.clear();
            break;
    }
}
