// Copies of a company's data files between the current directory (SQLite
// files) and a schema on a PostgreSQL server. Records keep their bytes, their
// positions and their duplicates' order.
#pragma once

#include <string>

// Every data file of the current directory into schema `schema` (created when
// missing; a file of the same name there is replaced) on the server of
// connection string dsn, in one server transaction holding the schema's
// writer lock. Returns 0, or 1 with *error set; *files the number copied.
int recman_copy_to_server(const std::string& dsn, const std::string& schema, std::string* error,
                          int* files);

// Every data file of the schema into the current directory, which must hold
// none of them yet; read in one snapshot. Each file is written whole under a
// temporary name, and all are renamed into place only once every one is
// written. Returns 0, or 1 with *error set; *files the number copied.
int recman_copy_from_server(const std::string& dsn, const std::string& schema, std::string* error,
                            int* files);
