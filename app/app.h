// The program's top level: start-up, the main screen, the main menu and its
// small actions, and shut-down.
#pragma once

#include <cstdint>

#include "shell/menu.h"

// The whole program after the platform has started: About screen, main
// screen, menu until the user confirms the exit, shut-down. Returns the exit
// status: 0 after a normal shut-down, 1 when the About text has been altered
// (the program then ends before drawing anything).
int vantor_main();

// The main menu: seven bar entries and their pull-downs, all enabled.
inline constexpr int MAIN_MENU_COUNT = 7;
extern MenuBarEntry main_menu_bar[MAIN_MENU_COUNT];

// [0] the highlighted bar entry (1, "Database", at start), [1] the item of
// the open pull-down; [2] and [3] are unused by this menu.
extern int menu_state[4];

// Rows 1 to 23 of light shade in 0x70.
void draw_desktop();
// Rewrites the SCROLL CAPS NUM INSERT indicators (row 24, columns 57-78)
// from kbd_flags; the cells keep their attributes.
void show_lock_keys();
// The keyboard hook: refreshes the indicators when kbd_flags has changed
// since it last looked, then chains to the hook that was there before.
void kbd_hook();

// Menu actions: each returns 0, except confirm_exit (1 to leave).
int about_screen();  // the About text over the screen until a key
int os_shell();      // an interactive command interpreter
int confirm_exit();  // "Do you really want to exit Vantor?"

// The About text, 25 lines written from column 0, and its integrity check.
inline constexpr int ABOUT_LINES = 25;
extern const char* const about_text[ABOUT_LINES];
// A checksum of the 25 lines, read from memory each time it is called.
uint32_t about_checksum(const char* const* lines);
// 1 when the text in memory still has the checksum it was built with.
int about_text_intact();
// Blue screen, the 25 lines in bright white on blue (no key is read).
void draw_about();
