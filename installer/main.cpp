// The installer's entry point: the drives, the terminal, the installation.
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "installer/install.h"
#include "platform/dos_files.h"
#include "platform/pc.h"

namespace {

// The directory of this program: drives A: and B:, the distribution disk.
std::string own_directory(const char* argv0) {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string exe = n > 0 ? std::string(path, size_t(n)) : std::string(argv0);
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash ? slash : 1);
}

const char HELP[] =
    "installer - installs Vantor from its distribution folder into a directory\n"
    "\n"
    "Usage: installer        (in a terminal of at least 80x25)\n"
    "\n"
    "Asks for the drive of the distribution (A:) and the directory to install to\n"
    "(C:\\VANTOR), copies VANAUX.COM, VANTOR.EXE, BTRIEVE.EXE, VANMAIN.EXE and\n"
    "VANTOR.DOC there and offers to unpack the sample company (DEMOSET.COM) when\n"
    "the directory holds no company yet (no VANTOR.DB, no PRODUCT.MST).\n"
    "\n"
    "Drives: A: and B: are the folder this program is in, C: is the home directory\n"
    "($HOME), so C:\\VANTOR is $HOME/VANTOR. VANTOR_DRIVE_<letter> names the\n"
    "directory of any drive letter, e.g. VANTOR_DRIVE_D=/mnt/usb.\n"
    "\n"
    "Keys: F10 installs, Esc ends without installing; Enter, Up and Down move\n"
    "between the fields.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        if (std::strcmp(argv[1], "--help") == 0) {
            std::fputs(HELP, stdout);
            return 0;
        }
        if (std::strcmp(argv[1], "--version") == 0) {
            std::printf("installer %s (release as of %s)\n", VANTOR_VERSION, VANTOR_RELEASE_DATE);
            return 0;
        }
        // The installer ends with status 0 whatever happens: a wrong argument
        // gets the usage.
        std::printf("installer: unknown argument '%s'\n\n%s", argv[1], HELP);
        return 0;
    }
    dos_drives_init(own_directory(argv[0]).c_str());
    if (platform_start() != 0) return 0;  // no usable terminal; the reason is on stderr
    int status = installer_main(1);
    platform_stop();
    return status;
}
