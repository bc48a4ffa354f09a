// Giving the terminal back on every way out: a normal exit (atexit), every
// signal that ends a process by default, SIGINT, SIGTERM, SIGHUP, SIGUSR1/2,
// SIGALRM, the real-time signals and the like (restore, then exit with 128 +
// the signal), and those that dump core, SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT, SIGQUIT, SIGTRAP, SIGXCPU, SIGXFSZ, SIGSYS (restore, then die by
// the signal as before). SIGPIPE is ignored: a write to a reader that has gone
// fails instead (children get it back by default before they start). Also
// turns SIGWINCH into a readable byte on a pipe, so a wait for input can
// notice a resize. One terminal at a time.
#pragma once

#include <termios.h>

// Arms the restore for the terminal on tty_fd: on a signal, the reset bytes
// (taken whole, at most 512) are written to it and its modes set back to
// cooked; at exit, at_exit is called (the full ncurses shut-down). Installs
// the signal handlers, which the caller must do before ncurses starts so
// that ncurses keeps its own off these signals. Returns 0, or -1 when the
// resize pipe cannot be made.
int term_restore_arm(int tty_fd, const termios& cooked, const char* reset, int reset_len,
                     void (*at_exit)());

// Replaces the reset bytes (once terminfo has told them).
void term_restore_set_reset(const char* reset, int reset_len);

// Puts the signal dispositions back as they were before arming.
void term_restore_disarm();

// The read end of the resize pipe (non-blocking), -1 when not armed. Every
// SIGWINCH makes it readable; term_restore_drain_winch empties it.
int term_restore_winch_fd();
void term_restore_drain_winch();

// Lets SIGINT and SIGQUIT pass by (as system() does) while a child owns the
// terminal, then brings the handlers back.
void term_restore_hold_interrupts(bool hold);
