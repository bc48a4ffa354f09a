// The names of the PostgreSQL engine's schema (its layout is described in
// pg_internal.h), for the engine and for a tool that reads its tables
// directly (recutil).
#pragma once

#include <cstdint>
#include <string>

inline constexpr const char* PG_CATALOGUE = "vantor_files";
inline constexpr const char* PG_DEFAULT_SCHEMA = "vantor";

// Quotes an identifier: "..." with inner quotes doubled.
std::string pg_ident(const std::string& name);

// The table name of catalogue entry id for file name.
std::string pg_table_name(int64_t id, const std::string& name);
