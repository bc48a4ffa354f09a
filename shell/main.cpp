// The entry point: start the PC platform, run the program, give the terminal back.
#include "platform/pc.h"
#include "shell/app.h"

int main() {
    if (platform_start() != 0) return 2;  // no usable terminal; the reason is on stderr
    int status = vantor_main();
    platform_stop();
    return status;
}
