// Alt-P in the stock ledger: the card printed 42 entries a page, every page
// framed, headed with the item and the balance carried into it.
#include <cstdio>

#include "records/field_editor.h"
#include "reports/report_frame.h"
#include "reports/stock_ledger.h"
#include "shell/message_box.h"
#include "shell/printer.h"
#include "shell/screen.h"

namespace {

constexpr const char* QTY_PICTURE = "99,999,999.99";

const char* picture_value(const char* text) { return format_number(13, 2, QTY_PICTURE, text); }

int next_entry;  // the entry printed next

// A page opens with the item and the balance carried into it: the card's
// balance forward on the first page, the balance after the last entry
// printed on the later ones.
void ledger_page_top(int) {
    const char* forward =
        next_entry == 0 ? stock_card.balance : ledger_rows[next_entry - 1].balance;
    // ESC P: 10 characters per inch.
    printer_printf("\x1bP\n\n\n\xDA\xC2%s\xBF\n", repeat_char(0xC4, 70));
    printer_printf("\xC3\xD9%46s%24s\xB3\n", "S T O C K   L E D G E R", "");
    printer_printf("\xC3%s\xB4\n", repeat_char(0xC4, 71));
    printer_printf("\xB3%14s: %-55s\xB3\n", "Item Code#", stock_card.code);
    printer_printf("\xB3%14s: %-55s\xB3\n", "Description", product_rec.description);
    printer_printf("\xB3%14s: %-55s\xB3\n", "Group Code", product_rec.group);
    printer_printf("\xB3%14s: %-55s\xB3\n", "Group Name", ledger_group_name);
    printer_printf("\xB3%14s: %-55s\xB3\n", "Unit Count", product_rec.unit);
    printer_printf("\xB3%14s: %-24sBalance Forward: %s \xB3\n", "Warehouse", product_rec.warehouse,
                   picture_value(forward));
    printer_printf("%s\n%s\n%s\n", ledger_heading[0], ledger_heading[1], ledger_heading[2]);
}

void ledger_page_end() { printer_printf("%s\n", ledger_closing_line); }

ReportFrame ledger_frame = {42, ledger_page_top, ledger_page_end, 0, 0, 0};

}  // namespace

void print_stock_ledger() {
    wait_box_open();
    char name[64];
    snprintf(name, sizeof name, "Stock ledger %.40s", stock_card.code);
    if (report_start(&ledger_frame, report_job_title(name))) {
        for (next_entry = 0; next_entry < ledger_row_count; next_entry++) {
            const LedgerRow& r = ledger_rows[next_entry];
            report_printf(&ledger_frame, "\xB3 %s \xB3   %s   \xB3 %-14s\xB3 ", r.date, r.document,
                          r.received[0] ? picture_value(r.received) : "");
            report_printf(&ledger_frame, "%-14s\xB3 ", r.issued[0] ? picture_value(r.issued) : "");
            if (!report_line(&ledger_frame, "%s \xB3\n", picture_value(r.balance))) break;
        }
        // The last page (or the only one of an empty card) is filled to 42 rows.
        report_fill(&ledger_frame, ledger_blank_line);
    }
    wait_box_close();
}
