// Start-up, the main screen, the keyboard hook and shut-down.
#include "app/app.h"

#include <cstring>

#include "app/dispatch.h"
#include "records/company.h"
#include "shell/calculator.h"
#include "shell/keyboard.h"
#include "shell/message_box.h"
#include "shell/screen.h"

namespace {

// Runs the program from start to end: checks the About text, draws the main screen, installs the
// keyboard hook and hands control to the menu until confirm_exit gives 1. The first drawing and
// the hook share lock_text, which show_lock_keys rewrites in place before putting it on row 24.
char lock_text[] = "SCROLL CAPS NUM INSERT";
uint8_t last_flags = 0;           // kbd_flags at the last indicator refresh
KbdHook previous_hook = nullptr;  // the hook installed before start-up

struct LockField {
    int offset;
    uint8_t flag;
    const char* text;
};

const LockField lock_fields[] = {
    {0, KF_SCROLL, "SCROLL"},
    {7, KF_CAPS, "CAPS"},
    {12, KF_NUM, "NUM"},
    {16, KF_INSERT, "INSERT"},
};

}  // namespace

void draw_desktop() {
    for (int row = 1; row <= 23; ++row)
        for (int col = 0; col < 80; ++col) put_cell(col, row, 0x70, 0xB0);
}

void show_lock_keys() {
    // Each name is copied in or blanked over its own length, so the gaps and the closing NUL stay:
    // with Num Lock off, offsets 12 to 14 turn blank and INSERT still starts at 16.
    for (const LockField& f : lock_fields) {
        size_t len = strlen(f.text);
        if (kbd_flags & f.flag)
            memcpy(lock_text + f.offset, f.text, len);
        else
            memset(lock_text + f.offset, ' ', len);
    }
    put_chars(57, 24, lock_text);
}

void kbd_hook() {
    if (kbd_flags != last_flags) {
        last_flags = kbd_flags;
        show_lock_keys();
    }
    if (previous_hook) previous_hook();
}

int os_shell() {
    SavedRect saved = save_rect(0, 0, 80, 25);
    fill_rect(0, 0, 80, 25, 0x07);
    static const char banner[] = "Type EXIT to return to Vantor. . .";
    put_text(0, 0, 0x0C, "%s", banner);
    cursor_set(static_cast<int>(sizeof banner - 1), 0);
    dos_shell();  // when it cannot start, the screen simply comes back
    restore_rect(0, 0, 80, 25, saved);
    free_rect(saved);
    cursor_hide();
    return 0;
}

int confirm_exit() { return verify_box("EXIT", 1, "Do you really want to exit Vantor?") == 0; }

int vantor_main() {
    if (!about_text_intact()) return 1;

    screen_init();
    cursor_hide();
    draw_about();
    key_read_bios();

    fill_rect(0, 0, 80, 1, 0x30);
    draw_desktop();
    fill_rect(0, 24, 80, 1, 0x34);
    show_lock_keys();

    // Both variables are set before the hook goes in, because kbd_hook compares with last_flags
    // and chains to previous_hook.
    previous_hook = kbd_hook_get();
    last_flags = kbd_flags;
    kbd_hook_set(kbd_hook);

    win_min_row = 1;
    win_max_row = 23;

    hotkey_register(KEY_ALT_C, 1, calculator);
    bind_hooks();
    load_company();  // a missing or empty COMPANY.DAT leaves the profile cleared, silently

    menu_run(main_menu_bar, MAIN_MENU_COUNT, menu_state, confirm_exit);

    // Unhooked before the wipe, so that a key-state change cannot redraw the indicators on the
    // cleared screen.
    kbd_hook_set(previous_hook);
    fill_rect(0, 0, 80, 25, 0x07);
    cursor_set(0, 0);
    return 0;
}
