#pragma once
// The store's schema, as an ordered list of migrations; a database records how many it
// has applied and gets the rest on open.

#include <string>
#include <vector>

namespace store {

const std::vector<const char*>& migrations();
// A migration as PostgreSQL takes it: the same tables with PostgreSQL's names for the types
// (64-bit integers, identity columns for SQLite's AUTOINCREMENT keys, bytea for blobs).
std::string postgresScript(const char* sqliteScript);

}  // namespace store
