// The tables of the period reports, in code page 437: document columns on
// the left (filled on a document's first row), item columns on the right.
// Built once, on first use; not for other modules.
#pragma once

struct PeriodTable {
    const char* top;     // ┌──┬──┐
    const char* title;   // the column titles
    const char* rule;    // ├──┼──┤ under the titles
    const char* blank;   // an empty row
    const char* bottom;  // └──┴──┘
    // Receiving and sales only: the rule above a document's totals lines
    // (every column closes but the amount's), the rule that opens the columns
    // again for the next document, and the closing line under a totals line.
    const char* totals_rule;    // ├──┴──┼──┤
    const char* between;        // ├──┬──┼──┤
    const char* totals_bottom;  // └─────┴──┘
};

// R/R, Date, Vendor Code, Vendor Name, P/O No. and the seven item columns
// of the document grid: 236 characters.
const PeriodTable& receiving_table();
// D/O No., Date, Customer Code, Customer Name, Due Date and the item
// columns: 240 characters.
const PeriodTable& sales_table();
// Date, Customer Code, Customer Name, P/O No., Delivery; Item Code#,
// Description, Ordered, Unit, Price, Shipped, Balance: 237 characters.
const PeriodTable& outstanding_table();
