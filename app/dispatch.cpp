// Where the menu reaches the screens and reports. Each target is one line.
// Every target returns 0, so the menu carries on.
#include "app/dispatch.h"

#include "app/app.h"
#include "documents/invoice.h"
#include "documents/orders.h"
#include "documents/purchase.h"
#include "documents/receive.h"
#include "documents/returns.h"
#include "documents/shipment.h"
#include "masters/group.h"
#include "masters/inventory.h"
#include "masters/party.h"
#include "records/catalogue.h"
#include "records/company.h"
#include "reports/document_print.h"
#include "reports/reports.h"
#include "reports/stock_ledger.h"
#include "shell/keyboard.h"
#include "shell/screen.h"
#include "stock/closing.h"

int menu_end_of_period() { return end_of_period(); }
int menu_year_end_closing() { return year_end_closing(); }
int menu_clearance() { return transaction_clearance(); }
int menu_create_database() { return create_database_files(); }
int menu_company_profile() { return company_profile(); }

void bind_hooks() {
    inventory_ledger_hook = stock_ledger_screen;
    po_print_hook = po_print;
    rr_print_hook = rr_print;
    do_print_hook = do_print;
}

int open_database_screen() {
    SavedRect saved = save_rect(0, 0, 80, 24);
    fill_rect(0, 0, 80, 1, 0x30);  // a blank bar, and the pull-down hidden
    draw_desktop();
    int item = menu_state[1] < 0 ? 0 : menu_state[1];
    if (menu_state[0] == 1) {
        static int (*const database[])() = {inventory_master, group_master, customer_master,
                                            vendor_master};
        database[item > 3 ? 3 : item]();
    } else {
        static int (*const transaction[])() = {
            purchase_order,    receiving_report, order_entries,   commercial_invoice,
            shipment_analysis, back_to_supplier, customer_return, inventory_count};
        transaction[item > 7 ? 7 : item]();
    }
    restore_rect(0, 0, 80, 24, saved);
    free_rect(saved);
    return 0;
}

int open_report() {
    switch (menu_state[1]) {
        case 6:
            inventory_valuation_report();
            break;
        case 7:
            yearly_summary_report();
            break;
        case 8:
            period_document_report(0);
            break;
        case 9:
            period_document_report(1);
            break;
        case 10:
            outstanding_order_report();
            break;
        default:
            inventory_listing_report(menu_state[1]);
            break;
    }
    return 0;
}
