#pragma once

#include <filesystem>
#include <string>

#include "common/json.h"

namespace tz::testing {

// The fresh-install schema the page runs, read from ui/data/schema.sql.
std::string fresh_schema_sql();

// The tables, columns, foreign keys, indexes, triggers and settings row a fresh start creates, read
// from tests/support/expected-schema.json, which the browser's schema test reads too.
Json expected_schema();

// Creates a database file with the fresh-install schema (and its settings row).
void create_database(const std::filesystem::path& path);

}  // namespace tz::testing
