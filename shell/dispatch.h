// Menu actions bound to the operations of the data screens, the closing
// runs, the set-up screens and the reports (see dispatch.cpp).
#pragma once

int menu_end_of_period();
int menu_year_end_closing();
int menu_clearance();
int menu_create_database();
int menu_company_profile();
