// The running balances of the stock ledger and the lines of its grid.
#include <cstdio>
#include <cstring>

#include "records/dates.h"
#include "records/field_editor.h"
#include "reports/stock_ledger.h"

// Turns the stock card in memory into text rows that the ledger window and its printout share, and
// holds the grid lines both draw around them. ledger_build_rows must run after the card is read
// and before either uses the rows. It starts from the card's balance forward and carries a running
// balance through the entries in their stored order.
LedgerRow ledger_rows[SC_MAX_ENTRIES];
int ledger_row_count;
// Room for 40 characters and the closing zero; ledger_build_rows does not fill it.
char ledger_group_name[41];

// Columns: Date 10, Doc. No. 12, Received, Issued and Balance 15 cells each.
const char* const ledger_heading[4] = {
    "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xB4",
    "\xB3   Date   \xB3  Doc. No.  \xB3    Received   \xB3     Issued    \xB3    Balance    \xB3",
    "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xB4",
    nullptr,
};

// Its rules must stand under the joints of ledger_heading: 10 + 12 + 3 * 15 cells and six rules
// make 73.
const char* const ledger_blank_line =
    "\xB3          \xB3            \xB3               \xB3               \xB3               \xB3";

const char* const ledger_closing_line =
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xD9";

void ledger_build_rows() {
    // The card stores no count that is used here; it follows from the record length, and a partial
    // entry at the end is dropped. The cast to int lets a length shorter than the header come out
    // negative instead of wrapping, and the next line turns that into 0.
    int n = (int(stock_card_len) - SC_HEADER_LEN) / SC_ENTRY_LEN;
    ledger_row_count = n < 0 ? 0 : (n > SC_MAX_ENTRIES ? SC_MAX_ENTRIES : n);
    // Clears rows left from a longer card, and leaves the unused quantity column of each row as an
    // empty text.
    std::memset(ledger_rows, 0, sizeof ledger_rows);
    double balance = text_value(stock_card.balance);
    for (int i = 0; i < ledger_row_count; i++) {
        const StockEntry& e = stock_card.entries[i];
        LedgerRow& r = ledger_rows[i];
        std::snprintf(r.date, sizeof r.date, "%s", date_to_display(e.date));
        std::snprintf(r.document, sizeof r.document, "%s", e.document);
        double q = text_value(e.quantity);
        // Any direction other than SC_IN counts as an issue. From a forward balance of 100, 25 in
        // and then 40 out give "125.00" and "85.00".
        if (e.direction == SC_IN) {
            put_value2(r.received, q);
            balance += q;
        } else {
            put_value2(r.issued, q);
            balance -= q;
        }
        // A balance too wide for its text keeps its value in exponent form,
        // which shows as too wide rather than as another number.
        if (!put_value2(r.balance, balance))
            std::snprintf(r.balance, sizeof r.balance, "%.3e", balance);
        // The sequence must match shown, whose three columns the window binds by index. Empty
        // texts are skipped, so their shown text stays blank.
        const char* texts[3] = {r.received, r.issued, r.balance};
        for (int k = 0; k < 3; k++)
            if (texts[k][0] != '\0')
                std::snprintf(r.shown[k], sizeof r.shown[k], "%s",
                              format_number(13, 2, "99,999,999.99", texts[k]));
    }
}
