/*
 * Keeps the single company profile in memory and lets the user edit it on screen. load_company
 * fills the global record from the first record of COMPANY.DAT, and company_profile runs the form
 * over that same record, then stores it or reads it back. Both share one file block, key buffer
 * and length variable, so the key and length are set again before the calls that use them.
 */
#include "records/company.h"

#include <cstring>

#include "records/dbfile.h"
#include "records/field_editor.h"
#include "records/form_editor.h"
#include "records/memo_file.h"
#include "shell/keyboard.h"
#include "shell/screen.h"

CompanyRecord company;

namespace {

constexpr int CP_ATTR = 0x17;  // white on blue

uint16_t company_len;
char company_key[KEY_BUF_SIZE];
DbFile company_file = make_db_file(&company, &company_len, company_key, 0);

// The fields point straight into company, so typing changes the global record before anything is
// stored; company_profile has to undo edits that are given up.
FieldDesc fd_name = {FT_TEXT, 1, 23, 11, 50, 50, nullptr, company.name};
FieldDesc fd_address1 = {FT_TEXT, 1, 23, 12, 50, 50, nullptr, company.address1};
FieldDesc fd_address2 = {FT_TEXT, 1, 23, 13, 50, 50, nullptr, company.address2};
FieldDesc fd_telephone = {FT_TEXT, 1, 23, 14, 50, 50, nullptr, company.telephone};
FieldDesc fd_tax_rate = {FT_NUMBER, 1, 23, 15, 5, 2, nullptr, company.tax_rate};
FieldDesc fd_memo = {FT_MEMO, 1, 23, 16, 4, 4, nullptr, company.memo_link};
FieldDesc* const company_fields[] = {&fd_name,     &fd_address1, &fd_address2, &fd_telephone,
                                     &fd_tax_rate, &fd_memo,     nullptr};

// The file name goes in again before every Open: the Gets write key values
// into the key buffer.
int open_company(int (*call)(int, DbFile*)) {
    std::memset(company_key, 0, sizeof company_key);
    std::strcpy(company_key, "COMPANY.DAT");
    return call(B_OPEN, &company_file);
}

int read_first(int (*call)(int, DbFile*)) {
    // company_file refers to company_len by address, so the full record size goes in again
    // whatever an earlier call left there.
    company_len = COMPANY_RECORD_BYTES;
    return call(B_GET_FIRST, &company_file);
}

void draw_profile_window() {
    explode_frame(4, 7, 71, 11, CP_ATTR, FRAME_DOUBLE, FR_FILL | FR_RULE | FR_TICK_TL | FR_SHADOW);
    put_text(32, 8, CP_ATTR, "Company profile");
    put_text(9, 11, CP_ATTR, "Company Name:");
    put_text(9, 12, CP_ATTR, "Full Address:");
    put_text(6, 14, CP_ATTR, "Tel. & Fax. No.:");
    put_text(7, 15, CP_ATTR, "Sales Tax Rate: 99.99%%");
    put_text(17, 16, CP_ATTR, "Note:");
}

}  // namespace

void load_company() {
    // Cleared before the open, so a failed open leaves an all-zero profile rather than old values.
    std::memset(&company, 0, sizeof company);
    if (open_company(db_call) != 0) return;
    // A failed read may have left part of a record behind.
    if (read_first(db_call) != 0) std::memset(&company, 0, sizeof company);
    db_call(B_CLOSE, &company_file);
}

int company_profile() {
    bool company_open = open_company(db_call_err) == 0;
    bool memo_open = db_call_err(B_OPEN, &memo_file) == 0;

    int cursor = cursor_get();
    SavedRect under = save_rect(4, 7, 74, 13);
    draw_profile_window();

    bool found = read_first(db_call) == 0;
    if (!found) clear_fields(company_fields);
    show_fields(company_fields);
    // What the file holds, for when the closing call fails: the profile in
    // memory never keeps values that were not stored.
    CompanyRecord stored = company;

    int key;
    bool changed = false;
    do {
        key = edit_form(company_fields, nullptr);
        // Kept across passes: an edit made before edit_form returned with some other key still
        // counts when the form is confirmed later.
        if (form_changed) changed = true;
    } while (key != confirm_key && key != KEY_ESC);

    int status;
    if (key == confirm_key && changed) {
        company_len = COMPANY_RECORD_BYTES;
        // The first read decided this: a record that was found is replaced, otherwise the first
        // one is added.
        status = db_call_err(found ? B_UPDATE : B_INSERT, &company_file);
    } else {
        // Escape, or confirming without a change, reads the record again, which overwrites edits
        // left in company.
        status = read_first(db_call_err);
    }
    if (status != 0) company = stored;

    restore_rect(4, 7, 74, 13, under);
    free_rect(under);
    cursor_restore(cursor);
    // Each file is closed only if its own open succeeded, as the form runs even when one failed.
    if (memo_open) db_call_err(B_CLOSE, &memo_file);
    if (company_open) db_call_err(B_CLOSE, &company_file);
    return 0;
}
