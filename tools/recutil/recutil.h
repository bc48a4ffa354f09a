// recutil's two halves: data files in the current directory (recutil.cpp) and
// data files of a PostgreSQL schema (recutil_pg.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "platform/recman/engine.h"

extern const char* file_name;  // FILE of the command line

// The stat output for a layout and a record count; 0.
int recutil_print_stat(const RmLayout& layout, long long count);
// Bytes as dump shows them: printable ASCII as itself, any other byte as \xHH.
void recutil_print_bytes(const uint8_t* p, int n);
// "recutil: FILE: what" on stderr; 1.
int recutil_fail(const char* what);

// stat, dump (key -1: position order) or check of file_name in the schema of
// VANTOR_SCHEMA on the server of connection string dsn; the exit status.
int recutil_pg(const std::string& cmd, const char* dsn, int key);
