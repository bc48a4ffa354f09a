// The entry point: answer --help and --version anywhere, else start the PC
// platform, bind what it calls back, run the program and give the terminal back.
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "platform/pc.h"
#include "platform/printer_port.h"
#include "records/dbfile.h"
#include "shell/printer.h"

namespace {

// Handles the command line, then runs the program between platform_start and platform_stop. The
// options are answered before the platform starts, so they need no usable terminal. Otherwise the
// printing callbacks are bound, vantor_main runs and its result becomes the exit status: 0 after a
// normal end, 1 when the About text fails its check. Status 2 stands for a bad argument or a
// platform that did not start.
const char HELP[] =
    "Usage: vantor [--help | --version]\n"
    "\n"
    "Vantor keeps the stock of a small trading company: items, groups, customers and\n"
    "vendors; purchase orders, receiving reports, bookings and delivery orders; stock\n"
    "cards costed first-in first-out; period closing; reports and printed documents.\n"
    "It is a keyboard-driven 80x25 program for a terminal of at least that size.\n"
    "\n"
    "The data directory is the current directory: start vantor where its data files\n"
    "are (Setup > Create database makes them).\n"
    "\n"
    "Several users: on one machine, start vantor in the same data directory. From\n"
    "several machines, keep the company on a PostgreSQL server (VANTOR_DATABASE):\n"
    "SQLite data files on a network share are not safe to write from several\n"
    "machines. The manual (VANTOR.DOC) has the steps.\n"
    "\n"
    "Environment:\n"
    "  VANTOR_DATABASE a PostgreSQL connection string (libpq's, for example\n"
    "                  postgresql://clerk@dbhost/trading): the company's data on\n"
    "                  that server instead of in the data directory; libpq's own\n"
    "                  PG* variables and ~/.pgpass apply\n"
    "  VANTOR_SCHEMA   the company's schema on that server (default vantor)\n"
    "  VANTOR_PRINTER  where printing goes: a file or device (appended to),\n"
    "                  |command to hand each print job whole to a command, for\n"
    "                  example '|lp -o raw' (the job's title is in\n"
    "                  VANTOR_JOB_TITLE), or pdf:DIR to write each job as a PDF\n"
    "                  file in DIR named after what it holds (PO-000014.pdf);\n"
    "                  by default PRINTER.PRN in the data directory\n"
    "  VANTOR_PAPER    the paper of the PDFs: letter or a4; by default the\n"
    "                  locale's (LC_ALL, LC_PAPER or LANG): Letter in the US,\n"
    "                  Canada, Mexico and the other Letter countries, else A4\n"
    "  TMPDIR          where a job for a command waits until the command has it\n"
    "                  (else /tmp)\n"
    "  HOME            the home directory, ~ in pdf:~/DIR\n"
    "  TERM            the terminal type; it must be able to place the cursor\n"
    "  NO_COLOR        when set, the screen shows as on a monochrome display\n"
    "  ESCDELAY        milliseconds a lone Esc waits for the rest of a key (50)\n"
    "  COMSPEC, SHELL  the command interpreter of the OS shell (else /bin/sh)\n"
    "\n"
    "Keys that differ from a PC keyboard:\n"
    "  F12             toggles Scroll Lock; while it is on, the arrows move the\n"
    "                  active window\n"
    "  Shift+arrow     moves the active window without toggling Scroll Lock\n"
    "  Insert          toggles insert mode (the INSERT indicator shows it)\n"
    "  Esc, then a key at once: Alt with that key, where the terminal sends no Alt\n"
    "  Caps Lock and Num Lock show their state only on a Linux console\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        bool help = std::strcmp(argv[1], "--help") == 0;
        bool version = std::strcmp(argv[1], "--version") == 0;
        // An option counts only when it stands alone; with anything after it, control falls
        // through to the error below.
        if (argc == 2 && help) {
            // fputs takes the text as it stands, percent signs included, and adds no line feed, so
            // HELP ends with its own.
            std::fputs(HELP, stdout);
            return 0;
        }
        if (argc == 2 && version) {
            std::printf("vantor %s (release as of %s)\n", VANTOR_VERSION, VANTOR_RELEASE_DATE);
            return 0;
        }
        // Picks the argument that is out of place: for "vantor --help x" it is argv[2], for
        // "vantor x --help" it is argv[1], both times x. When help or version is set here, argc is
        // at least 3, as the case of 2 has returned above, so argv[2] exists.
        const char* extra = help || version ? argv[2] : argv[1];
        std::fprintf(stderr, "vantor: unknown argument '%s' (see vantor --help)\n", extra);
        return 2;
    }
    if (platform_start() != 0) return 2;  // no usable terminal; the reason is on stderr
    // Bound before vantor_main, since printing is reached from its menu. The four callbacks are
    // matched by position, so their order must follow the structure's fields.
    printer_port_hooks({busy_show, busy_hide, printer_job_retry, printer_job_delivered});
    // Kept in a variable so that platform_stop runs whatever the status is, 1 as well as 0.
    int status = vantor_main();
    platform_stop();
    return status;
}
