// The table lines the reports share, in code page 437: the inventory
// listing's 168-column table (whose first columns the valuation and the
// physical inventory reuse), the 171-column value table piece of the
// valuation and the yearly summary, and the group columns of the yearly
// summary. Built once, on first use; not for other modules.
#pragma once

// One framed table: top "┌─┬─┐", column titles, separator "├─┼─┤", an
// empty row and the closing line "└─┴─┘". A piece (a table continued to the
// right of another) has the same lines without their first character.
struct TableLines {
    const char* top;
    const char* title;
    const char* rule;
    const char* blank;
    const char* bottom;
};

// Item Code#, Description, Group/Type, Warehouse, Onhand, Unit, Average
// Cost, Amount: inner widths 18, 42, 12, 17, 15, 17, 18, 20.
const TableLines& listing_lines();
// "  Selling Price │" (one column of 16).
const TableLines& price_piece();
// Beginning, Purchase, Returns, Sales, Claim, Adjustment, Ending (15 each).
const TableLines& movement_piece();
// Beginning .. Gross Margin, nine columns of 18.
const TableLines& value_piece();
// The group master's columns Group Code (12) and Group Name (42), as a whole
// table (its first character included).
const TableLines& group_lines();
