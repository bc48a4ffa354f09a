// The document files' column tables for CSV export (records/csv_layout.h): one
// row per document line, the document's own columns repeated.
#pragma once

// Adds those layouts to the registry of records/csv_layout.h.
void csv_register_documents();
