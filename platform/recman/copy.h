// Copies of a company between its three homes: a data directory as one
// company database (VANTOR.DB), a data directory of a database file a data
// file, and a schema on a PostgreSQL server. Records keep their bytes, their
// positions and their duplicates' order, and every file its counters, so the
// copy goes on numbering where the original would have.
#pragma once

#include <string>

enum CopyLayout { COPY_COMPANY_DATABASE, COPY_SEPARATE_FILES };

// Every data file of the current directory (either layout, read in one
// snapshot) into schema `schema` (created when missing; a file of the same
// name there is replaced) on the server of connection string dsn, in one
// server transaction holding the schema's writer lock. Returns 0, or 1 with
// *error set; *files the number copied.
int recman_copy_to_server(const std::string& dsn, const std::string& schema, std::string* error,
                          int* files);

// Every data file of the schema, read in one snapshot, into the current
// directory, which must hold no data yet, in the given layout. Nothing is
// in place until everything is written. Returns 0, or 1 with *error set.
int recman_copy_from_server(const std::string& dsn, const std::string& schema, CopyLayout layout,
                            std::string* error, int* files);

// Every data file of the current directory (either layout, one snapshot)
// into directory dir, which must hold no data yet, in the given layout.
// Returns 0, or 1 with *error set.
int recman_copy_to_directory(const std::string& dir, CopyLayout layout, std::string* error,
                             int* files);
