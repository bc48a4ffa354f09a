// The print spool: a print job for a destination that takes whole jobs is
// written to a temporary file while the program prints, and handed over when
// the job ends. A job the destination did not take stays in the spool until
// the user answers RETRY (hand it over again) or ABORT (drop it).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

// What a destination does with a job while it is still being printed (the
// PDF made on a thread of its own): it is given every block as the port
// writes it to the spool, and goes with the job.
struct SpoolAhead {
    virtual ~SpoolAhead() = default;
    virtual void take(const uint8_t* data, size_t size) = 0;
};

struct SpoolJob {
    int fd = -1;         // the spool file, open for reading and writing
    std::string path;    // its name, in $TMPDIR or /tmp
    std::string target;  // the destination after its prefix: the command, the directory
    off_t size = 0;      // bytes in the job
    std::string title;   // what the job holds, as the program named it ("PO-000014"); may be empty
    // Set by a destination that delivers before returning: where the job went
    // (a file), or why it could not be delivered.
    std::string delivered_to;
    std::string failure;
    std::shared_ptr<SpoolAhead> ahead;  // the destination's early work, if it does any
};

// How a destination takes a finished job (the file is at offset 0). Returns
// the pid of a process whose exit status 0 says the job was delivered, 0 when
// the job was delivered before returning (delivered_to may say where), -1
// when it could not be (failure may say why).
using SpoolDeliver = pid_t (*)(SpoolJob& job);

// The "Printer Error" box for a job its destination stopped taking, with the
// status it reads as and why, when known: true for RETRY, false for ABORT (or
// no box bound).
bool printer_job_ask(int status, const char* reason = nullptr);

// Starts an empty job: 0, or -1 when no spool file can be made.
int spool_create(SpoolJob* job);

// Drops a job that will not be handed over (its file goes).
void spool_discard(SpoolJob* job);

// Hands a finished job to its destination, under the busy indicator, waiting
// up to the wait limit for the delivery to end; one still running then is
// left to finish on its own (spool_poll looks after it). A failed delivery
// asks RETRY or ABORT (see printer_port_hooks); a delivery that says where
// the job went tells the program (the delivered hook). An empty job is
// dropped.
void spool_hand_over(SpoolJob* job, SpoolDeliver deliver);

// Looks at the deliveries left running, without waiting: one that failed asks
// RETRY or ABORT now. True while any is still running.
bool spool_poll();

// The destination "|command": /bin/sh -c command with the job as its input,
// in a session of its own, so that it outlives the program when it must. The
// job counts as delivered when the command exits with status 0 having read
// all of it; the spool file is then removed, by the process itself if the
// program has ended meanwhile. The command finds the job's title in
// VANTOR_JOB_TITLE (for example '|lp -t "$VANTOR_JOB_TITLE"').
pid_t spool_run_command(SpoolJob& job);

// The destination "pdf:DIR": the job rendered as a new PDF file in DIR
// (platform/escp.h, escp_pdf_job) named after its title, delivered before it
// returns. The pages are made while the job prints (spool_pdf_ahead), so
// that the end of the job has little left to do.
pid_t spool_write_pdf(SpoolJob& job);

// A block of a "pdf:" job as the port wrote it to the spool.
void spool_pdf_ahead(SpoolJob& job, const uint8_t* data, size_t size);
