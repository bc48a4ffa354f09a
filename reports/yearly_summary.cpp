// "Yearly summary": the closed periods of SUMMARY.DAT, one row per group.
#include <cstdio>
#include <cstring>

#include "masters/group.h"
#include "records/field_editor.h"
#include "records/layouts/product.h"
#include "records/layouts/summary.h"
#include "reports/report_frame.h"
#include "reports/report_lines.h"
#include "reports/reports.h"
#include "shell/message_box.h"
#include "shell/printer.h"
#include "shell/screen.h"

namespace {

constexpr const char* VALUE_PICTURE = "$99,999,999,999.99";

// The period column's pieces of the top, title, separator and closing lines.
const char* const PERIOD_TOP = "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2";
const char* const PERIOD_TITLE = "\xB3 Period \xB3";
const char* const PERIOD_RULE = "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5";
const char* const PERIOD_BOTTOM = "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1";

// Joins three pieces into one line. The group piece loses its first cell, and the last character
// of the period piece is used again as the joint before the values, so period must not be empty.
// For PERIOD_TITLE that joint is \xB3, for PERIOD_BOTTOM \xC1.
void summary_line(const char* period, const char* group, const char* value) {
    printer_printf("%s%55.55s%c%s\n", period, group + 1, period[std::strlen(period) - 1], value);
}

void summary_top(int page) {
    const TableLines& g = group_lines();
    const TableLines& v = value_piece();
    report_page_header(0, 237, page, "Yearly summary");
    summary_line(PERIOD_TOP, g.top, v.top);
    summary_line(PERIOD_TITLE, g.title, v.title);
    summary_line(PERIOD_RULE, g.rule, v.rule);
}

void summary_closing() { summary_line(PERIOD_BOTTOM, group_lines().bottom, value_piece().bottom); }

ReportFrame summary_frame = {48, summary_top, summary_closing, 0, 0, 0};

// Stored sums are already text and go to the picture as they stand; the overload below is for
// computed amounts, which it first writes with two decimals.
const char* money(const char* stored) { return format_number(18, 2, VALUE_PICTURE, stored); }

const char* money(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.2f", v);
    return money(text);
}

// Overwrites key_buf with the file name, so a key needed later must be set after the open.
int open_named(DbFile* f, const char* name) {
    std::strcpy(static_cast<char*>(f->key_buf), name);
    return db_call_err(B_OPEN, f);
}

// Expects summary_rec to hold the first record already and group_file to be open. The body
// therefore runs before the first B_GET_NEXT, and at least one row is printed.
void print_rows() {
    ReportFrame* f = &summary_frame;
    char previous[4] = "";
    long read = 0;
    int status = 0;
    while (status == 0) {
        wait_box_progress(++read, 0);
        group_lookup(&group_file, summary_rec.group);
        // An empty previous means no row has been printed yet, which also keeps a separator from
        // appearing before the first period.
        bool new_period = std::strncmp(previous, summary_rec.period, sizeof previous) != 0;
        // Between periods a separator; never at the top of a page, where the
        // column headings already stand.
        if (previous[0] && new_period && f->open)
            report_line(f, "%s%55.55s%c%s\n", PERIOD_RULE, group_lines().rule + 1, '\xC5',
                        value_piece().rule);
        if (new_period) text_copy_n(previous, summary_rec.period, sizeof previous - 1);
        // The period is shown on its first row only; later rows of the same period leave the
        // column blank, also when they run on to a new page.
        report_printf(f, "\xB3%6s  \xB3 ", new_period ? previous : "");
        report_printf(f, "%s \xB3 %-41s\xB3", summary_rec.group, group_rec.name);
        report_printf(f, "%s\xB3", money(summary_rec.sums[SM_BEGIN]));
        // Relies on the sums from SM_PURCHASE to SM_ADJUST lying in the order of the printed
        // columns.
        for (int k = SM_PURCHASE; k <= SM_ADJUST; k++)
            report_printf(f, "%s\xB3", money(summary_rec.sums[k]));
        report_printf(f, "%s\xB3", money(summary_rec.sums[SM_ENDING]));
        report_printf(f, "%s\xB3", money(summary_rec.sums[SM_COGS]));
        // Computed here from two stored sums: sales of 1000.00 and cost of 640.00 print 360.00.
        double margin =
            text_value(summary_rec.sums[SM_SALES]) - text_value(summary_rec.sums[SM_COGS]);
        // The row is built in pieces, and only this last one carries the line break.
        report_line(f, "%s\xB3\n", money(margin));
        if (printer_aborted) break;
        // Set again before the read, as before B_GET_FIRST, so the length does not depend on what
        // the previous call left.
        summary_len = SM_LEN;
        status = db_call(B_GET_NEXT, &summary_file);
    }
    report_end_page(f);
}

}  // namespace

int yearly_summary_report() {
    if (open_named(&summary_file, "SUMMARY.DAT") != 0) return 0;
    summary_file.key_num = 0;
    summary_len = SM_LEN;
    // The first record too is of the state the report prints: taken once a
    // closing in progress has ended (report_start keeps this hold).
    db_hold_snapshot(1);
    // Reading before report_start means that a file without a first record gives a message and no
    // print job is started.
    if (db_call(B_GET_FIRST, &summary_file) != 0) {
        error_box("Blank database file.");
    } else if (report_start(&summary_frame, report_job_title("Yearly summary"))) {
        wait_box_open();
        // If the group file does not open, no rows are printed, but the wait box and the summary
        // file are still closed below.
        if (open_named(&group_file, "GROUP.MST") == 0) {
            print_rows();
            db_call(B_CLOSE, &group_file);
        }
        wait_box_close();
    }
    db_call(B_CLOSE, &summary_file);
    return 0;
}
