// The centred message boxes with push buttons, and the processing box.
#include "shell/message_box.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/recman/recman.h"
#include "shell/keyboard.h"
#include "shell/screen.h"

namespace {

// Shows centred boxes with a row of push buttons and returns the index of the chosen one, or
// KEY_ESC. error_box and status_box format their text and pass it to error_text, which sends it to
// error_sink if set, holds it while a transaction is open, or shows it at once. Held texts wait
// for message_release or are thrown away by message_drop_held. The processing box is separate: it
// stays up between calls, with wait_slot holding the screen under it.
constexpr int BOX_ROW = 8;
constexpr int BUTTON_ROW = 13;
constexpr int MAX_TEXT = 74;  // the box and its shadow still fit the screen

Button exit_set[] = {{0, BUTTON_ROW, "EXIT", 1}};
// The first label is blank until verify_box fills it in; message_box sets the columns of every set
// it is given.
Button verify_set[] = {
    {0, BUTTON_ROW, "", 0}, {0, BUTTON_ROW, "CONTINUE", 0}, {0, BUTTON_ROW, "ABORT", 0}};
Button confirm_set[] = {{0, BUTTON_ROW, "CONTINUE", 0}, {0, BUTTON_ROW, "ABORT", 0}};

// Also tells whether the processing box is up: null means it is not.
SavedRect wait_slot = nullptr;
uint32_t progress_tick = 0;  // when the progress line was last drawn

std::string last_box;

// Error texts asked for while a write transaction was open.
std::vector<std::string> held;

// A box that tells a record manager status: the reason the record manager
// was given for the failure (a database server's message) is its second line.
const char STATUS_BOX[] = "BTRIEVE error on status ";

// The reason, cut to the box: a long connection message keeps the server's
// own words, after libpq's "connection to server ... failed: ".
std::string reason_line() {
    std::string r = recman_last_error();
    if (static_cast<int>(r.size()) > MAX_TEXT) {
        // The 8 is the length of "failed: ". Reasons that fit are left whole, prefix included.
        size_t at = r.rfind("failed: ");
        if (at != std::string::npos) r = r.substr(at + 8);
    }
    if (static_cast<int>(r.size()) > MAX_TEXT) {
        // Cuts at the last blank up to index 71, so that the text and its three dots stay within
        // 74 characters. Without a usable blank the first 71 characters are kept.
        size_t cut = r.rfind(' ', MAX_TEXT - 3);
        r = r.substr(0, cut == std::string::npos || cut == 0 ? MAX_TEXT - 3 : cut) + "...";
    }
    return r;
}

int show_error(const char* text) {
    tune_error();
    return message_box(text, "Error Message", 18, exit_set, 1);
}

void draw_button(const Button& b, int attr) {
    int len = static_cast<int>(strlen(b.label));
    draw_frame(b.col, BUTTON_ROW, len + 4, 3, attr, FRAME_BUTTON, FR_FILL);
    put_text(b.col + 2, BUTTON_ROW + 1, attr, "%s", b.label);
    if (b.hot_pos >= 0 && b.hot_pos < len)
        put_cell(b.col + 2 + b.hot_pos, BUTTON_ROW + 1, 0x4F, b.label[b.hot_pos]);
}

}  // namespace

// The pointer holds only until the next message_box or last_box_clear changes the string.
const char* last_box_text() { return last_box.c_str(); }
void last_box_clear() { last_box.clear(); }

int message_box(const char* text, const char* title, int min_width, Button* buttons, int count) {
    int cursor = cursor_get();
    cursor_hide();
    // A second line follows a '\n'.
    const char* second = std::strchr(text, '\n');
    int first_len = second ? static_cast<int>(second - text) : static_cast<int>(strlen(text));
    if (second) second++;
    // Questions titled "Verify" are not recorded, so last_box keeps the box before them.
    if (std::strcmp(title, "Verify") != 0) {
        last_box = std::string(title) + ": " + std::string(text, first_len);
        if (second) last_box += std::string(" ") + second;
    }
    int text_len = first_len;
    if (second && static_cast<int>(strlen(second)) > text_len)
        text_len = static_cast<int>(strlen(second));
    int w = text_len + 4;
    if (w < min_width) w = min_width;
    if (w > 78) w = 78;  // with its shadow the box must fit the screen
    int x = (80 - w) / 2;
    int col = x + 2;
    for (int i = 0; i < count; ++i) {
        buttons[i].col = col;
        // A button is its label plus 4 cells, and 2 blank cells separate it from the next.
        col += static_cast<int>(strlen(buttons[i].label)) + 6;
    }

    SavedRect saved = save_rect(x, BOX_ROW, w + 2, 10);
    draw_frame(x, BOX_ROW, w, 9, 0x40, FRAME_DOUBLE, 0x47);
    int title_len = static_cast<int>(strlen(title));
    put_text(x + (w - title_len + 1) / 2, BOX_ROW + 1, 0x40, "%s", title);
    // The precision is needed because the first line may end at a '\n' and not at a NUL.
    put_text(x + 2, BOX_ROW + 3, 0x40, "%.*s", first_len < w - 4 ? first_len : w - 4, text);
    if (second) put_text(x + 2, BOX_ROW + 4, 0x40, "%.*s", w - 4, second);
    for (int i = 0; i < count; ++i) draw_button(buttons[i], i == 0 ? 0x47 : 0x40);

    int current = 0;
    int result = -1;
    while (result < 0) {
        int key = key_read_bios();
        int next = current;
        // A box without buttons closes on Enter or Esc, both reported as KEY_ESC. The continue
        // also keeps the code below from dividing by a count of 0.
        if (count <= 0) {
            if (key == KEY_ESC || key == KEY_ENTER) result = KEY_ESC;
            continue;
        }
        switch (key) {
            case KEY_TAB:
            case KEY_RIGHT:
                next = (current + 1) % count;
                break;
            case KEY_SHIFT_TAB:
            case KEY_LEFT:
                next = (current + count - 1) % count;
                break;
            case KEY_HOME:
                next = 0;
                break;
            case KEY_END:
                next = count - 1;
                break;
            case KEY_ENTER:
                result = current;
                break;
            case KEY_ESC:
                result = KEY_ESC;
                break;
            default:
                // A hot letter chooses its button at once, without Enter. It is compared in upper
                // case with the label, so the label's hot letter must be upper case, and the first
                // of two equal letters wins.
                if (key >= 0x41 && key <= 0x7A) {
                    int letter = fold_upper(key);
                    for (int i = 0; i < count; ++i) {
                        const Button& b = buttons[i];
                        if (b.hot_pos >= 0 && b.hot_pos < static_cast<int>(strlen(b.label)) &&
                            b.label[b.hot_pos] == letter) {
                            result = i;
                            break;
                        }
                    }
                }
                break;
        }
        if (result < 0 && next != current) {
            draw_button(buttons[current], 0x40);
            draw_button(buttons[next], 0x47);
            current = next;
        }
    }

    restore_rect(x, BOX_ROW, w + 2, 10, saved);
    free_rect(saved);
    cursor_restore(cursor);
    return result;
}

void (*error_sink)(const char* text) = nullptr;

namespace {

int error_text(const char* text, bool with_reason) {
    std::string reason = with_reason ? reason_line() : "";
    // A sink takes precedence over holding. The joined text is a temporary, so a sink that keeps
    // it must copy it.
    if (error_sink) {
        // One line each for a program without a screen.
        error_sink(reason.empty() ? text : (std::string(text) + " " + reason).c_str());
        return 0;
    }
    std::string box = reason.empty() ? std::string(text) : std::string(text) + "\n" + reason;
    // A box waits for a key and would keep the transaction open meanwhile. The reason is already
    // part of the held text, and the 0 returned equals the index of EXIT.
    if (recman_in_transaction()) {
        held.push_back(box);
        return 0;
    }
    return show_error(box.c_str());
}

}  // namespace

int error_box(const char* fmt, ...) {
    char text[MAX_TEXT + 1];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    return error_text(text, std::strncmp(text, STATUS_BOX, sizeof STATUS_BOX - 1) == 0);
}

int status_box(const char* fmt, ...) {
    char text[MAX_TEXT + 1];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    return error_text(text, true);
}

void message_drop_held() { held.clear(); }

void message_release() {
    if (held.empty()) return;
    std::vector<std::string> texts;
    texts.swap(held);  // a box's own key wait finds none held
    // Calls show_error directly, so no text is held a second time; they appear in the order they
    // came.
    for (const std::string& t : texts) show_error(t.c_str());
}

int verify_box(const char* action, int hot_pos, const char* fmt, ...) {
    char text[MAX_TEXT + 1];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    verify_set[0].label = action;
    verify_set[0].hot_pos = hot_pos;
    tune_verify();
    // The buttons take (n + 4) + 2 + 12 + 2 + 9 cells for an action of n letters, and 2 cells on
    // each side make n + 33. The result is 0 for the action, 1 for CONTINUE, 2 for ABORT.
    return message_box(text, "Verify", static_cast<int>(strlen(action)) + 33, verify_set, 3);
}

int confirm_process(const char* title) {
    // CONTINUE is button 0 here but button 1 in the second box, where EXIT comes first. Pressing
    // Enter twice therefore does not confirm.
    if (message_box("Do you want to continue?", title, 33, confirm_set, 2) != 0) return 0;
    return verify_box("EXIT", 1, "Please select CONTINUE to confirm operation") == 1;
}

void wait_box_open() {
    if (wait_slot) return;  // already shown: one box per operation
    wait_slot = save_rect(18, 9, 46, 8);
    explode_frame(18, 9, 44, 7, 0x57, FRAME_DOUBLE, 0x47);
    put_text(36, 10, 0x57, "Messages");
    put_text(23, 13, 0xDF, "Processing...Please wait a moment.");
    video_present();
    progress_tick = bios_ticks();
}

void wait_box_progress(long done, long total) {
    if (!wait_slot) return;
    uint32_t now = bios_ticks();
    // Calls less than 2 ticks after the last drawing are dropped, so the final count may not
    // appear. The unsigned difference stays right when the tick counter wraps.
    if (now - progress_tick < 2) return;
    progress_tick = now;
    char text[43];
    if (total > 0)
        snprintf(text, sizeof text, "%ld of %ld records", done, total);
    else
        snprintf(text, sizeof text, "%ld records", done);
    // Blanks the 42 cells inside the frame first, or a shorter text would leave the ends of a
    // longer one.
    fill_rect(19, 14, 42, 1, 0x57);
    put_text(18 + (44 - static_cast<int>(strlen(text))) / 2, 14, 0x57, "%s", text);
    video_present();
}

void wait_box_close() {
    // Opens do not nest: the first close takes the box away, and further ones do nothing.
    if (!wait_slot) return;
    restore_rect(18, 9, 46, 8, wait_slot);
    free_rect(wait_slot);
    wait_slot = nullptr;
}
