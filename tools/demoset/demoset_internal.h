// What the parts of DEMOSET share: the clock of the day being written and
// the keys typed into the program's forms.
#pragma once

#include <initializer_list>
#include <string>

struct DosDateTime;

// The day DEMOSET runs; the days below count back from it.
void ds_set_today(const DosDateTime& today);

// Sets the clock to `days` days before the day DEMOSET runs, 9:00, so that a
// form's date fields and the opening lots take that day.
void ds_set_day(int days_before);

// Types a form: for each text its characters then Enter (nullptr: Enter
// alone, leaving the field as it is), then F10.
void ds_type_form(std::initializer_list<const char*> fields);

// Types an amount into a number field of two decimals: the field is left
// by itself once its last decimal is typed, else by Enter.
void ds_type_amount(const char* text);

// A step of the script: sets the clock to that day when the program reaches
// it (the keys before it have been read by then).
void ds_day_step(int days_before);

// Cells of a document grid, left to right: an editable text cell typed then
// Enter, an amount (ds_type_amount), a cell passed over with Right (shown
// only, or keeping what the screen proposed).
void ds_cell_text(const char* text);
void ds_cell_skip(int count = 1);

// One item row of a document: the item, its quantity, and its price
// (nullptr: the price the screen proposes).
struct DsLine {
    const char* item;
    const char* qty;
    const char* price;
};

// Types an item row of a document grid whose seven columns are item,
// description, quantity, unit, price and two more (discount and amount, or
// shipped and balance) that keep what the screen puts there; the cursor ends
// on the next row's first column.
void ds_type_item_row(const DsLine& line);

// Reports a step that did not take: false, with one line on stderr naming
// what and what the program said (its last error box), when ok is false or
// keys were left unused.
bool ds_check(bool ok, const char* what);
// The one line on stderr for a failure, then false.
bool ds_fail(const std::string& reason);

// The steps, in order; each returns false after a message.
bool ds_company();
bool ds_groups();
bool ds_parties();
bool ds_items();
bool ds_purchase_orders(int period);
bool ds_receipts(int period);
bool ds_bookings(int period);
bool ds_deliveries(int period);
bool ds_close_period();
