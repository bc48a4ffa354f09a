// The Process menu's operations on the whole database: End of period (every
// stock card keeps only its closing balance, every item's beginning quantity
// and value become its on-hand figures, the period's totals are cleared, and
// SUMMARY.DAT gets one record per group), Year-end closing (SUMMARY.DAT
// emptied) and the deletion of a date range of documents.
//
// Each runs as one record-manager transaction: a failure anywhere aborts the
// whole run, shows the record manager's error box once, and leaves every file
// as it was. Other copies of the program wait on its locks meanwhile.
#pragma once

#include "records/dbfile.h"

// Menu command "End of period": after confirm_process("End of Period
// Process"), under the processing box with its progress, closes STKCARD.MST
// and PRODUCT.MST into the next period and appends the summary records with
// the next period number. Returns 0.
int end_of_period();

// The run itself, without the confirmation: 0 when committed, else the first
// failing status (shown). Opens and closes PRODUCT.MST, STKCARD.MST and
// SUMMARY.DAT.
int close_period();

// Menu command "Year-end closing": after confirm_process("Year-end
// Process"), every record of SUMMARY.DAT is deleted, so the next End of
// period writes period 001. Returns 0.
int year_end_closing();

// Deletes, inside the caller's transaction, every record of the open file f
// (on its date key, key_num set by the caller) whose stored date at
// date_offset lies from `from` to `to` (stored dates, compared as text),
// together with its memorandum when memo_offset >= 0 (MEMO.DAT open). A
// record with an empty date is never deleted: it compares below every date.
// Returns 0, or the first failing status (shown).
int clear_transactions(DbFile* f, int record_length, int date_offset, int memo_offset,
                       const char* from, const char* to);

// Every write of these runs goes through this call (db_call_err); tests
// put in one that fails at a chosen write.
extern int (*closing_write)(int op, DbFile* f);
