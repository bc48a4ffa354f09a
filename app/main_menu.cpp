// The main menu: bar entries, pull-downs and items, and the menu state. Each
// item names the function it runs: a screen through on_desktop, a report or
// process as it is.
#include "app/app.h"
#include "app/dispatch.h"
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
#include "reports/reports.h"
#include "stock/closing.h"

// Lays out the main menu as linked tables: each entry of main_menu_bar points to a PullDown, which
// points to an array of MenuItem, and each item holds the function it runs. vantor_main hands the
// bar and menu_state to menu_run. An item's function returns 0 to carry on with the menu, while a
// 1 from confirm_exit leaves it. The item counts and box sizes are written by hand, so adding or
// moving an item means changing its PullDown too.
int menu_state[4] = {1, 0, 0, 0};

namespace {

//                 on row label                  hot pos description action                  nested
MenuItem system_items[] = {
    {1, 2, "About...", 'A', 0, "Display copyright and version information", about_screen, nullptr},
};
// on_desktop makes a separate function without parameters for each screen, which is the form the
// action field takes. run_on_desktop drops the screen's own result and returns 0, so a screen
// cannot end the menu.
MenuItem database_items[] = {
    {1, 2, "Inventory", 'I', 0, "Access to inventory file", on_desktop<inventory_master>, nullptr},
    {1, 3, "Group/Categories", 'G', 0, "Access to group/categories file", on_desktop<group_master>,
     nullptr},
    {1, 5, "Customer", 'C', 0, "Access to customer file", on_desktop<customer_master>, nullptr},
    {1, 6, "Vendor/Supplier", 'V', 0, "Access to vendor/supplier file", on_desktop<vendor_master>,
     nullptr},
};
// The number after the hot letter is that letter's index in the label, and the letters differ
// within a pull-down. C belongs to Commercial invoice, so Customer return answers to U, at index
// 1.
MenuItem transaction_items[] = {
    {1, 2, "Purchase order", 'P', 0, "Write up purchase order", on_desktop<purchase_order>,
     nullptr},
    {1, 3, "Receiving report", 'R', 0, "Receiving merchandise and update P/O",
     on_desktop<receiving_report>, nullptr},
    {1, 5, "Order entries", 'O', 0, "Enter pre-order/booking from customer",
     on_desktop<order_entries>, nullptr},
    {1, 6, "Commercial invoice", 'C', 0, "Write up sales invoice/delivery order",
     on_desktop<commercial_invoice>, nullptr},
    {1, 7, "Shipment analysis", 'S', 0, "Checking shipment status for each customer",
     on_desktop<shipment_analysis>, nullptr},
    {1, 9, "Back to supplier", 'B', 0, "Return goods to a vendor", on_desktop<back_to_supplier>,
     nullptr},
    {1, 10, "Customer return", 'U', 1, "Take back goods from a customer",
     on_desktop<customer_return>, nullptr},
    {1, 11, "Inventory count", 'I', 0, "Enter a stock count and post the differences",
     on_desktop<inventory_count>, nullptr},
};
// Without on_desktop, nothing here blanks the bar or hides the pull-down before these functions
// run, or restores the screen after them.
MenuItem process_items[] = {
    {1, 2, "End of period", 'E', 0, "Perform inventory closing for selected period", end_of_period,
     nullptr},
    {1, 3, "Year-end closing", 'Y', 0, "Perform inventory closing for end of year",
     year_end_closing, nullptr},
    {1, 4, "Transaction clearance", 'T', 0, "Erase unused record in transaction files",
     transaction_clearance, nullptr},
};
MenuItem report_items[] = {
    {1, 2, "Inventory listing", 'I', 0, "Print out onhand quantity",
     report_of<inventory_listing_report, LISTING_ONHAND>, nullptr},
    {1, 3, "Dead-stock listing", 'D', 0, "Print out non-moving items",
     report_of<inventory_listing_report, LISTING_DEAD_STOCK>, nullptr},
    {1, 4, "Reorder listing", 'R', 0, "Print out items that need to be ordered",
     report_of<inventory_listing_report, LISTING_REORDER>, nullptr},
    {1, 5, "Overstock listing", 'O', 0, "Print out overstock items",
     report_of<inventory_listing_report, LISTING_OVERSTOCK>, nullptr},
    {1, 6, "Price list", 'P', 0, "Print out price list",
     report_of<inventory_listing_report, LISTING_PRICE_LIST>, nullptr},
    {1, 8, "Physical inventory", 'H', 1, "Print out inventory full-detail movement",
     report_of<inventory_listing_report, LISTING_PHYSICAL>, nullptr},
    {1, 9, "Inventory valuation", 'V', 10, "Print out inventory valuation report",
     inventory_valuation_report, nullptr},
    {1, 10, "Yearly summary", 'Y', 0, "Print out yearly transaction statistics",
     yearly_summary_report, nullptr},
    {1, 12, "Receiving", 'C', 2, "Print out receiving report",
     report_of<period_document_report, PERIOD_RECEIVING>, nullptr},
    {1, 13, "Sales/Distribution", 'S', 0, "Print out sales/distribution report",
     report_of<period_document_report, PERIOD_SALES>, nullptr},
    {1, 14, "Outstanding order", 'T', 2, "Print out customer pre-order/booking",
     outstanding_order_report, nullptr},
};
MenuItem setup_items[] = {
    {1, 2, "Create database", 'C', 0, "Create all system database files", create_database_files,
     nullptr},
    {1, 3, "Company profile", 'P', 8, "Company profile record", company_profile, nullptr},
};
// confirm_exit is also passed to menu_run by vantor_main, so a change to its question or result
// reaches both uses.
MenuItem quit_items[] = {
    {1, 2, "Exit to DOS", 'E', 0, "Exit Vantor and return to DOS", confirm_exit, nullptr},
    {1, 3, "OS shell", 'O', 0, "Operating system (DOS) shell", os_shell, nullptr},
};

//                      col row  w   h  items current
PullDown system_menu = {1, 1, 12, 3, 1, 0, system_items};
// The width is the longest label plus 4: Group/Categories has 16 characters, which gives 20. The
// height is the last item's row plus 1: Vendor/Supplier is on row 6, which gives 7 for only 4
// items, since the free row 4 counts as well. The column is one less than the bar label's, 7 - 1 =
// 6.
PullDown database_menu = {6, 1, 20, 7, 4, 0, database_items};
PullDown transaction_menu = {18, 1, 22, 12, 8, 0, transaction_items};
PullDown process_menu = {33, 1, 25, 5, 3, 0, process_items};
// The 11 items end on row 14, with rows 7 and 11 left free, hence the height of 15.
PullDown report_menu = {44, 1, 23, 15, 11, 0, report_items};
PullDown setup_menu = {54, 1, 19, 4, 2, 0, setup_items};
PullDown quit_menu = {63, 1, 15, 4, 2, 0, quit_items};

}  // namespace

// Outside the unnamed namespace because vantor_main reaches it through the extern declaration.
// Keep MAIN_MENU_COUNT equal to the number of rows: a smaller count does not compile, but a larger
// one does and leaves entries that no row describes.
MenuBarEntry main_menu_bar[MAIN_MENU_COUNT] = {
    {1, 2, "\xF0", ' ', "System details and Shareware distribution informations", &system_menu},
    {1, 7, "Database", 'D', "Access to database information", &database_menu},
    {1, 19, "Transaction", 'T', "Perform documentary transaction", &transaction_menu},
    {1, 34, "Process", 'P', "Perform end-period data reset and transfer", &process_menu},
    {1, 45, "Report", 'R', "Output inventory reports (Virtual Screen or Printer)", &report_menu},
    {1, 55, "Setup", 'S', "Set system operating parameters and configuration", &setup_menu},
    {1, 64, "Quit", 'Q', "Terminated working with Vantor program", &quit_menu},
};
