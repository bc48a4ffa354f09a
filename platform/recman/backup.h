// A consistent copy of a company database while others work, and its way
// back into a data directory.
#pragma once

#include <string>

// The company database of the current directory (VANTOR.DB), as it stood at
// one moment, into the new file `file` (not there yet), through SQLite's
// online backup: others go on reading and saving meanwhile. 0, or 1 with
// *error set.
int recman_backup(const std::string& file, std::string* error);

// A backup made by recman_backup into the current directory, which must hold
// no data yet, as its company database. 0, or 1 with *error set.
int recman_restore(const std::string& file, std::string* error);
