// VANTOR.EXE: checks that VANMAIN.EXE finds its libraries and that this is a
// terminal Vantor can run in, then starts VANMAIN.EXE from its own directory;
// the current directory stays the data directory. It needs the C library
// only, so that it can say what is missing where VANMAIN.EXE could not start.
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/launcher/libraries.h"
#include "tools/launcher/terminfo.h"

namespace {

const char HELP[] =
    "VANTOR.EXE - starts Vantor, the inventory management program (VANMAIN.EXE)\n"
    "\n"
    "Usage: VANTOR.EXE       (in the data directory, in a terminal of at least 80x25)\n"
    "\n"
    "The data files (PRODUCT.MST, ..., COMPANY.DAT) are those of the current\n"
    "directory. VANMAIN.EXE is taken from the directory VANTOR.EXE is in.\n"
    "\n"
    "Environment: VANTOR_PRINTER names the printer (a file or device, '|command',\n"
    "or 'pdf:DIR'; by default PRINTER.PRN in the data directory); VANTOR_PAPER the\n"
    "paper of the PDFs (letter or a4); VANTOR_DATABASE and VANTOR_SCHEMA a\n"
    "PostgreSQL server and schema that hold the company instead of the data\n"
    "directory, for several machines (SQLite files on a network share are not safe\n"
    "to write from several machines); COMSPEC, else SHELL, is the OS shell.\n"
    "VANMAIN.EXE --help lists them all. Keys: F12 toggles Scroll Lock; Shift+arrow\n"
    "moves the active window. The manual is VANTOR.DOC.\n";

std::string own_directory() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string exe(path, size_t(n));
    size_t slash = exe.rfind('/');
    return slash == 0 ? "/" : exe.substr(0, slash);
}

// Empty when the terminal will do, else why not.
std::string terminal_problem() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return "standard input and output must be a terminal";
    const char* term = std::getenv("TERM");
    if (!term || !*term) return "TERM is not set: the terminal type is unknown";
    if (std::strcmp(term, "dumb") == 0) return "the terminal (TERM=dumb) cannot place the cursor";
    int cup = terminfo_can_place_cursor(term);
    if (cup < 0)
        return std::string("the terminal type '") + term +
               "' is not known here (try TERM=xterm-256color)";
    if (cup == 0) return std::string("the terminal type '") + term + "' cannot place the cursor";
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        if (std::strcmp(argv[1], "--help") == 0) {
            std::fputs(HELP, stdout);
            return 0;
        }
        if (std::strcmp(argv[1], "--version") == 0) {
            std::printf("VANTOR.EXE %s (release as of %s)\n", VANTOR_VERSION, VANTOR_RELEASE_DATE);
            return 0;
        }
        std::fprintf(stderr, "VANTOR.EXE: unknown argument '%s' (try --help)\n", argv[1]);
        return 2;
    }
    std::string dir = own_directory();
    std::string program = dir + "/VANMAIN.EXE";
    if (access(program.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "VANTOR.EXE: %s is missing\n", program.c_str());
        return 2;
    }
    // The loader's own message names one library at a time, among lines of
    // its own: the whole list, and the packages that hold them, in one line.
    std::string missing = missing_libraries(program, dir + "/REQUIRES.TXT");
    if (!missing.empty()) {
        std::fprintf(stderr, "VANTOR.EXE: VANMAIN.EXE cannot start: %s\n", missing.c_str());
        return 2;
    }
    std::string problem = terminal_problem();
    if (!problem.empty()) {
        std::fprintf(stderr, "VANTOR.EXE: %s\n", problem.c_str());
        return 2;
    }
    char name[] = "VANMAIN.EXE";
    char* args[] = {name, nullptr};
    execv(program.c_str(), args);
    std::perror("VANTOR.EXE: VANMAIN.EXE");
    return 2;
}
