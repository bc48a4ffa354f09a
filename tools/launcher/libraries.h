// Whether a program finds its shared libraries, asked of its own loader.
#pragma once

#include <string>

// Empty when every shared library `program` needs is found (or when that
// cannot be told: the program then starts and the loader speaks for
// itself). Otherwise one line for the user: the missing libraries, and the
// Debian packages that hold them as the file `requires` lists them (lines
// "PACKAGE LIBRARY...", as make dist writes REQUIRES.TXT), e.g.
// "libcairo.so.2 and libpq.so.5 are missing (apt-get install libcairo2
// libpq5; REQUIRES.TXT lists all Vantor needs)"; without the file, the
// manual is named instead.
std::string missing_libraries(const std::string& program, const std::string& requires_path);
