/*
 * Reads the fresh-install schema and its expected shape from files under the source tree, and
 * creates a database by running that schema on a new read-write connection.
 */
#include "support/schema_fixture.h"

#include "database/sqlite.h"
#include "support/temp_dir.h"

namespace tz::testing {

std::string fresh_schema_sql() { return read_file(std::filesystem::path(TZ_SOURCE_DIR) / "ui/data/schema.sql"); }

Json expected_schema() {
  return Json::parse(read_file(std::filesystem::path(TZ_SOURCE_DIR) / "tests/support/expected-schema.json"));
}

void create_database(const std::filesystem::path& path) {
  db::Connection connection(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  connection.apply_standard_settings();
  connection.exec(fresh_schema_sql());
}

}  // namespace tz::testing
