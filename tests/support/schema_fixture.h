#pragma once

#include <filesystem>
#include <string>

namespace tz::testing {

// The fresh-install schema the page runs, read from ui/data/schema.sql.
std::string fresh_schema_sql();

// Creates a database file with the fresh-install schema (and its settings row).
void create_database(const std::filesystem::path& path);

}  // namespace tz::testing
