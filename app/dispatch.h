// Menu actions bound to the operations of the data screens, the closing
// runs, the set-up screens and the reports (see dispatch.cpp).
#pragma once

int menu_end_of_period();
int menu_year_end_closing();
int menu_clearance();
int menu_create_database();
int menu_company_profile();

// Binds the calls that run upward, from a screen to one in a room above it:
// F5 of the inventory master to the stock ledger, Alt-P of the documents to
// their printouts. Called once at start-up (and by tests that run screens
// without the program).
void bind_hooks();
