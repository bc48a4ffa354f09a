// Where the menu reaches the screens, and the hooks bound at start-up.
#include "app/dispatch.h"

#include "app/app.h"
#include "documents/documents.h"
#include "documents/returns.h"
#include "masters/inventory.h"
#include "reports/document_print.h"
#include "reports/stock_ledger.h"
#include "shell/screen.h"

int run_on_desktop(int (*screen)()) {
    SavedRect saved = save_rect(0, 0, 80, 24);
    fill_rect(0, 0, 80, 1, 0x30);  // a blank bar, and the pull-down hidden
    draw_desktop();
    screen();
    restore_rect(0, 0, 80, 24, saved);
    free_rect(saved);
    return 0;
}

void bind_hooks() {
    inventory_ledger_hook = stock_ledger_screen;
    po_print_hook = po_print;
    rr_print_hook = rr_print;
    do_print_hook = do_print;
    return_print_hook = return_print;
    count_print_hook = count_print;
}
