// DEMOSET.COM's entry point: the sample company into the current directory.
#include <cstdio>
#include <cstring>

#include "platform/headless.h"
#include "platform/pc.h"
#include "tools/demoset/demoset.h"

namespace {

const char HELP[] =
    "DEMOSET.COM - writes Vantor's sample company into the current directory\n"
    "\n"
    "Usage: DEMOSET.COM      (in an empty directory)\n"
    "\n"
    "Creates the twelve data files and fills them with a trading company: its\n"
    "profile, groups, vendors, customers and items with opening stock, purchase\n"
    "orders and receiving reports, bookings and delivery orders, memoranda and a\n"
    "closed period, dated in the weeks before today. Nothing is written where\n"
    "Vantor data files exist already.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        if (std::strcmp(argv[1], "--help") == 0) {
            std::fputs(HELP, stdout);
            return 0;
        }
        if (std::strcmp(argv[1], "--version") == 0) {
            std::printf("DEMOSET.COM %s (release as of %s)\n", VANTOR_VERSION, VANTOR_RELEASE_DATE);
            return 0;
        }
        std::fprintf(stderr, "DEMOSET.COM: unknown argument '%s' (try --help)\n", argv[1]);
        return 2;
    }
    // The program's screens run on the headless PC: the keys are DEMOSET's own.
    DosDateTime today = dos_now();
    headless_start();
    platform_start();
    std::printf("Unpacking the sample company...\n");
    std::fflush(stdout);
    int status = demoset_run(today);
    platform_stop();
    // A failure has said why on stderr, in one line.
    if (status == 0) std::printf("The sample company is ready.\n");
    return status;
}
