// The choice editor: the current text, then the pop-up list of all texts.
#include <cstring>

#include "records/field_internal.h"
#include "shell/keyboard.h"
#include "shell/menu.h"
#include "shell/screen.h"

namespace {

constexpr int CHOICE_MAX = 21;  // the most texts a list shows between rows 1 and 23
const uint8_t CHOICE_ENABLED[CHOICE_MAX] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                            1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

}  // namespace

int edit_choice(FieldDesc* f) {
    unsigned char* data = static_cast<unsigned char*>(f->data);
    const char* const* texts = field_choices(f);
    editor_begin();
    int count = 0;
    int longest = 0;
    if (texts != nullptr)
        for (; texts[count] != nullptr && count < CHOICE_MAX; ++count) {
            int len = static_cast<int>(strlen(texts[count]));
            if (len > longest) longest = len;
        }
    if (count == 0) return KEY_ENTER;

    char text[FIELD_MAX + 1];
    field_text(f, text);
    put_cells(f->col, f->row, edit_attr, text, field_cells(f));

    // Centred; each line reads " text " inside the frame.
    PopupList list{(76 - longest) / 2, (23 - count) / 2, longest + 4, count + 2, texts,
                   CHOICE_ENABLED};
    if (list.col < 0) list.col = 0;
    if (list.row < 1) list.row = 1;
    int current = data[0] < count ? data[0] : 0;
    int key = popup_list(&list, &current, nullptr, 0, 0);
    if (key == KEY_ENTER) {
        field_changed = current != data[0];
        data[0] = static_cast<unsigned char>(current);
    }
    return key;
}
