// The data files' column tables for CSV export and import (records/csv_layout.h)
// that the master files' room knows: groups, customers, vendors, inventory
// items (imported with their opening cost layer and stock card), stock cards,
// the company profile, the memoranda and the yearly summary.
#pragma once

// Adds those layouts to the registry of records/csv_layout.h.
void csv_register_masters();
