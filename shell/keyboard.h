// Keys, hotkeys and sounds. The message boxes and the key legend are in
// shell/message_box.h, the printer checks in shell/printer.h.
#pragma once

#include "platform/keys.h"
#include "platform/pc.h"

// ---- Keys --------------------------------------------------------------------

// Waits for a key: the pushed-back queue first, then the BIOS. Insert is never
// returned (its state is kbd_flags bit KF_INSERT); a key that runs a hotkey
// handler is consumed.
//
// No key is ever awaited inside a write transaction; the test build stops the
// program when one is (the release build waits).
int get_key();
int key_ready();      // non-zero when the BIOS holds a key
int key_read_bios();  // waits for the BIOS and returns its key code
// Pushes a key back for the next get_key; dropped when 10 are queued.
void key_push(int key);
// Empties the queue and discards every key the BIOS holds.
void key_flush();

// ---- Hotkeys -------------------------------------------------------------------

// Registers a handler for F1..F10, Shift-F1..Alt-F10 (0x154..0x171) or
// 0x110..0x132 (Alt-Q..Alt-M); any other key is ignored. nest 1: may run while
// another hotkey's handler runs (never over itself).
void hotkey_register(int key, int nest, void (*handler)());
// Removes the first registration of key: 1 when one was removed, else 0.
int hotkey_unregister(int key);
void hotkey_clear();

// ---- Sounds --------------------------------------------------------------------

void beep();
void tune_error();
void tune_verify();
void delay_ms(int ms);  // waits ms / 64 + 2 timer ticks
