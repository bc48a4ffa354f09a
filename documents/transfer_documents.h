// The document files' column tables for CSV export (records/transfer.h): one
// row per document line, the document's own columns repeated.
#pragma once

// Adds those layouts to the registry of records/transfer.h.
void transfer_register_documents();
