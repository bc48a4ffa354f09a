// Report output to printer 0, with a status check before every character.
#include "shell/printer.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/printer_port.h"
#include "shell/message_box.h"
#include "shell/screen.h"

int printer_aborted = 0;

namespace {

Button retry_set[] = {{0, 13, "RETRY", 0}, {0, 13, "ABORT", 0}};

bool status_ready(int status) {
    return status == 0x90 || status == 0x10 || status == 0x80 || status == 0x00;
}

const char* status_text(int status) {
    switch (status) {
        case 0x18:
            return "off line";
        case 0x38:
            return "paper out";
        case 0x48:
            return "power off";
        case 0x30:
            return "not attached";
        default:
            return "not ready";
    }
}

}  // namespace

int printer_ready() {
    printer_aborted = 0;
    for (;;) {
        int status = bios_printer_status();
        if (status_ready(status)) return 1;
        if (!printer_job_retry(status)) {
            printer_aborted = 1;
            return 0;
        }
    }
}

bool printer_job_retry(int status, const char* reason) {
    // A line of the box holds 74 characters. A reason that does not fit
    // beside the status gets a line of its own, and a longer one keeps its
    // end: what the system said of the destination ("No space left on device").
    constexpr size_t LINE = 74;
    std::string text = std::string("Printer is ") + status_text(status);
    if (reason && *reason) {
        std::string why = std::string(reason) + ".";
        if (text.size() + 2 + why.size() <= LINE) {
            text += ": " + why;
        } else {
            if (why.size() > LINE) why = "..." + why.substr(why.size() - (LINE - 3));
            text += ":\n" + why;
        }
    } else {
        text += ".";
    }
    printer_port_hold_job(true);
    bool retry = message_box(text.c_str(), "Printer Error", 25, retry_set, 2) == 0;
    printer_port_hold_job(false);
    return retry;
}

void printer_job_delivered(const char* path) {
    static const char lead[] = "Printed to ";
    constexpr size_t ROOM = 56 - (sizeof lead - 1);
    std::string where = path;
    const char* home = std::getenv("HOME");
    size_t h = home ? std::strlen(home) : 0;
    if (h > 1 && where.compare(0, h, home) == 0 && where.size() > h && where[h] == '/')
        where = "~" + where.substr(h);
    if (where.size() > ROOM) where = "..." + where.substr(where.size() - (ROOM - 3));
    put_text_width(0, 24, 0x30, 56, "%s%s", lead, where.c_str());
}

int printer_putc(int ch) {
    // A character the port did not take (the write itself failed, as when the
    // disk fills up) goes again after RETRY, so the report lacks nothing.
    while (printer_ready())
        if (status_ready(bios_printer_write(static_cast<uint8_t>(ch)))) break;
    return !printer_aborted;
}

int printer_printf(const char* fmt, ...) {
    if (printer_aborted) return 0;
    char buf[312];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    for (const char* p = buf; *p; ++p)
        if (!printer_putc(static_cast<unsigned char>(*p))) break;
    return !printer_aborted;
}
