// The company profile: the one record of COMPANY.DAT, loaded at start-up and
// kept in memory for the whole run, and its "Company profile" screen.
//
// Documents take the sales tax rate from it, the printed documents the name,
// both address lines and the telephone line, report page headers the name.
#pragma once

#include <cstdint>

// COMPANY.DAT record, 214 bytes. Texts are NUL-terminated.
struct CompanyRecord {
    char name[51];         //   0: company name, up to 50 characters
    char address1[51];     //  51: address, first line
    char address2[51];     // 102: address, second line
    char telephone[51];    // 153: telephone and fax numbers
    char tax_rate[6];      // 204: sales tax rate in percent, decimal text ("5.25")
    uint8_t memo_link[4];  // 210: position of the note in MEMO.DAT, 0 for none
};
static_assert(sizeof(CompanyRecord) == 214, "COMPANY.DAT records are 214 bytes");

inline constexpr int COMPANY_RECORD_BYTES = 214;

// The profile in memory: all zero until load_company found a record.
extern CompanyRecord company;

// Reads the record of COMPANY.DAT into company (Open, Get First, Close). A
// missing file or an empty one leaves company all zero; nothing is shown.
void load_company();

// Menu command "Company profile": the window with the six fields over the
// current screen; F10 stores a changed record (Insert when the file held
// none, else Update), Esc reads the stored one back. Record manager failures
// are shown in the error box and the screen carries on; company always ends
// as what COMPANY.DAT holds. Returns 0.
int company_profile();
