// Print jobs of the real printer port (see printer_port.cpp) and how the
// program takes part when a finished job is handed to its destination.
#pragma once

#include <sys/types.h>

// Ends the current print job: a file destination is closed; a job for a
// destination that takes whole jobs ("|command") is handed over now. The
// keyboard layer calls it before every wait for a key.
void printer_port_end_job();

// While the "Printer Error" box of a job in progress is up (hold true), the
// box's own waits for a key do not end the job: RETRY goes on with it.
void printer_port_hold_job(bool hold);
bool printer_port_job_held();

// Looks at jobs whose command was still running when their job ended; asks
// RETRY or ABORT for one that failed. True while any still runs: the keyboard
// layer then calls it again every fraction of a second while it waits.
bool printer_port_poll();

// Bound by the program at start-up.
struct PrinterJobHooks {
    void (*busy_show)();  // the busy indicator, drawn while the program waits on a destination
    void (*busy_hide)();
    // A finished job its destination did not take, with the status it reads
    // as (off line) and why, when the destination said (else ""): shows the
    // "Printer Error" box; true for RETRY (hand it over again), false for
    // ABORT (drop it). Without this hook a failed job is dropped.
    bool (*retry)(int status, const char* reason);
    // A finished job that went to a file of its own (pdf:DIR), with the
    // file's path; may be null.
    void (*delivered)(const char* path);
};
void printer_port_hooks(const PrinterJobHooks& hooks);

// How long the end of a job waits for its command before leaving it to
// finish on its own (a few seconds; tests shorten it). 0 restores the default.
void printer_port_wait_limit(int ms);

// The system call that writes a block of a job to its destination; tests put
// in one that fails or takes only part of a block.
extern ssize_t (*printer_port_write_call)(int fd, const void* buf, size_t n);
