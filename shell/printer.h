// The printer as the program talks to it: the ready check with its "Printer
// Error" box, characters and formatted text, and the end of a print job.
#pragma once

// ---- Printer -------------------------------------------------------------------

// Set when the user chose ABORT (or Esc) in the "Printer Error" box; cleared by
// every printer_ready.
extern int printer_aborted;

// Waits until printer 0 is ready, asking RETRY or ABORT: 1 ready, 0 aborted.
int printer_ready();
// 1 when sent, 0 when aborted.
int printer_putc(int ch);
// The "Printer Error" box for a printer status ("Printer is off line." ...),
// with the reason after it when one is given and not empty ("Printer is off
// line: no monospaced font installed."): true for RETRY, false for ABORT or
// Esc. Also asked for a finished print job that its destination did not take
// (bound at start-up, see platform/printer_port.h).
bool printer_job_retry(int status, const char* reason = nullptr);
// After a print job went to a file of its own: "Printed to PATH" on the
// status line (row 24, columns 0-55; the home directory as "~", a long path
// by its end), until the line is next written.
void printer_job_delivered(const char* path);
// Sends the formatted text (at most 311 characters); nothing once
// printer_aborted is set. Returns !printer_aborted.
int printer_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
