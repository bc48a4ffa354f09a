// vanaux copy: a company between directories, layouts and a PostgreSQL schema.
#pragma once

extern const char* const vanaux_copy_help;

// vanaux copy --to|--from CONNECTION [--schema S]; the exit status.
int vanaux_copy(int argc, char** argv);
