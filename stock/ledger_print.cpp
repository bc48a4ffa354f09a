// Alt-P in the stock ledger: the card printed 42 entries a page, every page
// framed, headed with the item and the balance carried into it.
#include "records/field_editor.h"
#include "shell/keyboard.h"
#include "shell/screen.h"
#include "stock/ledger.h"

namespace {

constexpr int ROWS_PER_PAGE = 42;
constexpr const char* QTY_PICTURE = "99,999,999.99";

const char* picture_value(const char* text) { return format_number(13, 2, QTY_PICTURE, text); }

// One page from entry `first`; returns the entry after the last one printed.
int print_page(int first, const char* balance_forward) {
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
                   picture_value(balance_forward));
    printer_printf("%s\n%s\n%s\n", ledger_heading[0], ledger_heading[1], ledger_heading[2]);

    int k = first;
    int rows = 0;
    for (; rows < ROWS_PER_PAGE && k < ledger_row_count && !printer_aborted; rows++, k++) {
        const LedgerRow& r = ledger_rows[k];
        printer_printf("\xB3 %s \xB3   %s   \xB3 %-14s\xB3 ", r.date, r.document,
                       r.received[0] ? picture_value(r.received) : "");
        printer_printf("%-14s\xB3 ", r.issued[0] ? picture_value(r.issued) : "");
        printer_printf("%s \xB3\n", picture_value(r.balance));
    }
    for (; rows < ROWS_PER_PAGE && !printer_aborted; rows++)
        printer_printf("%s\n", ledger_blank_line);
    printer_printf("%s\n\f", ledger_closing_line);
    return k;
}

}  // namespace

void print_stock_ledger() {
    wait_box_open();
    if (printer_ready()) {
        int k = 0;
        do {
            // Later pages carry the balance after the last entry printed.
            const char* forward = k == 0 ? stock_card.balance : ledger_rows[k - 1].balance;
            k = print_page(k, forward);
        } while (k < ledger_row_count && !printer_aborted);
    }
    wait_box_close();
}
