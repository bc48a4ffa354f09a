// The page writer and the page header of the reports.
#include "reports/report_frame.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/pc.h"
#include "records/company.h"
#include "records/dates.h"
#include "records/dbfile.h"
#include "shell/printer.h"
#include "shell/screen.h"

namespace {

// Writes report text page by page. print_text, behind report_printf and report_line, opens a page
// when the first text for it arrives, not when the previous page ends. report_count advances the
// line count and closes a full page through report_end_page. The state lives in the caller's
// ReportFrame, which report_start must reset before the first text.
void begin_page_if_needed(ReportFrame* f) {
    if (f->open) return;
    f->open = 1;
    f->lines = 0;
    f->page++;
    if (f->header) f->header(f->page);
}

// printer_printf's own limit: a text of at most 311 characters.
int print_text(ReportFrame* f, const char* fmt, va_list ap) {
    if (printer_aborted) return 0;
    char text[312];
    vsnprintf(text, sizeof text, fmt, ap);
    // The text is already formatted, so a header that reuses a buffer behind one of the arguments
    // cannot alter it.
    begin_page_if_needed(f);
    return printer_printf("%s", text);
}

}  // namespace

int report_start(ReportFrame* f, const char* job) {
    printer_job_title(job);
    // Every line of the report from one state of the company, even across a
    // Printer Error box: the snapshot goes when the print job has ended.
    db_hold_snapshot(1);
    f->page = 0;
    f->lines = 0;
    f->open = 0;
    return printer_ready();
}

int report_printf(ReportFrame* f, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int ok = print_text(f, fmt, ap);
    va_end(ap);
    return ok;
}

int report_count(ReportFrame* f, int n) {
    if (printer_aborted) return 0;
    f->lines += n;
    if (f->open && f->lines >= f->page_lines) report_end_page(f);
    return !printer_aborted;
}

int report_line(ReportFrame* f, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int ok = print_text(f, fmt, ap);
    va_end(ap);
    return ok && report_count(f, 1);
}

int report_fill(ReportFrame* f, const char* blank) {
    // The last page was filled exactly, so no page of blanks is added.
    if (f->page > 0 && !f->open) return !printer_aborted;
    do {
        if (!report_line(f, "%s\n", blank)) return 0;
    } while (f->open);
    return 1;
}

void report_end_page(ReportFrame* f) {
    if (!f->open) return;
    // Cleared before the callback, so closing has to use printer_printf; report_printf would begin
    // a new page.
    f->open = 0;
    f->lines = 0;
    if (f->closing) f->closing();
    printer_printf("\f");
}

const char* report_job_title(const char* name) {
    static char title[96];
    DosDateTime now = dos_now();
    // At most 70 + 1 + 13 = 84 characters, which fits the buffer.
    snprintf(title, sizeof title, "%.70s %04d%02d%02d-%02d%02d", name, now.year, now.month, now.day,
             now.hour, now.minute);
    return title;
}

void report_page_header(int indent, int width, int page, const char* title) {
    printer_printf("%sDate: %s", repeat_char(' ', indent), today_date());
    // The date takes 14 characters and the page number 9, hence 23: width 236 leaves 213 blanks
    // between them.
    printer_printf("%sPage:%4d\n", repeat_char(' ', width - 23), page);
    printer_printf("%sTime: %s\n", repeat_char(' ', indent), now_time());
    // Bounded by the array, so a name that fills it without a terminator is still measured
    // correctly.
    int name_len = static_cast<int>(strnlen(company.name, sizeof company.name));
    printer_printf("%s%.*s\n", repeat_char(' ', indent + (width - name_len) / 2), name_len,
                   company.name);
    printer_printf("%s%s\n\n",
                   repeat_char(' ', indent + (width - static_cast<int>(strlen(title))) / 2), title);
}
