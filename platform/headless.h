// The headless backend: keys come from a script, the screen stays in video
// memory, the printer writes to memory, the speaker is counted. Used by tests,
// one scenario per process.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/pc.h"

// Installs the headless terminal, clock and printer; afterwards
// platform_start() keeps them. Colour display unless mono is true.
void headless_start(bool mono = false);

// Appends keys to the script.
void headless_keys(std::initializer_list<int> keys);
// Appends the characters of a text as keys.
void headless_type(const std::string& text);
// Appends a step run when the program reaches it while waiting for a key:
// the screen is then what a person would see.
void headless_then(std::function<void()> step);
// Steps are also where the scripted user waits for the screen: keys queued
// after a step are not typed ahead, so key_ready and key_flush stop at it.
// headless_pause() is such a step that does nothing, e.g. after a key that a
// field check will refuse (the refusal flushes the keyboard).
void headless_pause();
// Number of script entries not yet consumed.
int headless_pending();
// When the program waits for a key and the script is empty the scenario has
// gone wrong: the screen is printed to stderr and the process exits with 86 --
// unless a handler was set here, which is called instead (and the process
// still ends with 86 should it return).
void headless_on_script_end(void (*handler)());

// The 80x25 screen as 25 lines of text (cp437 bytes mapped to UTF-8),
// separated by '\n'.
std::string headless_screen();
// One row of the screen as text, columns col .. col + width - 1.
std::string headless_row(int row, int col = 0, int width = 80);
// The cp437 byte and attribute of one cell.
uint8_t headless_char(int col, int row);
uint8_t headless_attr(int col, int row);
// Times the screen has been handed to the terminal (video_present).
int headless_presents();
// Runs after every hand-over from now on (nullptr for none): a test sees the
// screen at the moment a person would, even inside a call that is waiting
// (the busy indicator of a call that waits for another process's lock).
void headless_on_present(std::function<void()> hook);
// The cursor as the presenter last saw it.
int headless_cursor_col();
int headless_cursor_row();

// Sends the printer's bytes to the real printer port (VANTOR_PRINTER) from now
// on, as the program does; the headless printer below then sees nothing.
void headless_use_real_printer();

// Everything sent to the printer port so far.
const std::string& headless_printer();
void headless_printer_clear();
// The job titles given so far (printer_job_title), in order.
const std::vector<std::string>& headless_printer_titles();
// The status the printer port reports from now on (0x90 ready); a write
// while not ready is dropped.
void headless_printer_status(int status);
// The next write is refused with this status (as a disk that fills up while
// the byte is written), and the port reports it from then on.
void headless_printer_write_fails(int status);

// Speaker signals so far.
int headless_bells();

// The date and time the clock reports (default 2026-12-20 10:30:00).
void headless_set_now(const DosDateTime& now);

// Calls of dos_shell so far, and what the next call returns.
int headless_shell_runs();
void headless_shell_result(int result);
