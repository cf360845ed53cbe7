#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "database/sqlite.h"
#include "support/schema_fixture.h"
#include "support/temp_dir.h"

namespace tz {
namespace {

using testing::TempDir;

// A file as a learner's is after its first open: the kept rows exist, and `cards` cards hold ten reviews each.
void fill_collection(db::Connection& connection, int cards) {
  connection.exec("INSERT INTO decks (id, name, created_at) VALUES ('deck', 'Deck', '2025-01-01T00:00:00.000Z')");
  auto insert_cards = connection.prepare(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
      "INSERT INTO cards (id, deck_id, front, back, created_at, next_review_at) "
      "SELECT 'c' || i, 'deck', 'f', 'b', '2025-01-01T00:00:00.000Z', "
      "CASE WHEN i % 3 = 0 THEN NULL ELSE '2025-02-01T00:00:00.000Z' END FROM n");
  insert_cards.bind(1, static_cast<std::int64_t>(cards));
  insert_cards.step();
  connection.exec(
      "WITH RECURSIVE r(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM r WHERE k < 10) "
      "INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) "
      "SELECT c.id || '-' || k, c.id, 1 + k % 4, '2025-01-' || printf('%02d', 10 + k) || 'T09:00:00.000Z', "
      "'2025-01-20T09:00:00.000Z', 0, 1, '{}' FROM cards c CROSS JOIN r");
}

// The statement's text from its first keyword on, past the blank lines and comments before it.
std::string statement_text(sqlite3_stmt* statement) {
  std::string_view text = sqlite3_sql(statement);
  for (;;) {
    text.remove_prefix(std::min(text.find_first_not_of(" \t\r\n"), text.size()));
    if (!text.starts_with("--")) return std::string(text);
    text.remove_prefix(std::min(text.find('\n'), text.size()));
  }
}

// The virtual machine's steps of each seeding statement of the open sequence (keyed by its text), run on the
// file; none of them may write anything there.
std::map<std::string, int> seed_steps(db::Connection& connection) {
  std::map<std::string, int> steps;
  const std::string schema = testing::fresh_schema_sql();
  std::string_view rest = schema;
  while (!rest.empty()) {
    db::Statement statement = connection.prepare(rest, rest);
    if (statement.handle() == nullptr) continue;
    std::string sql = statement_text(statement.handle());
    if (!sql.starts_with("INSERT OR IGNORE INTO")) continue;
    while (statement.step()) {
    }
    EXPECT_EQ(connection.changes(), 0) << sql;
    steps[sql] = sqlite3_stmt_status(statement.handle(), SQLITE_STMTSTATUS_VM_STEP, 0);
  }
  return steps;
}

std::map<std::string, int> seed_steps_with(int cards) {
  TempDir dir;
  testing::create_database(dir / "collection.db");
  db::Connection connection((dir / "collection.db").string(), SQLITE_OPEN_READWRITE);
  fill_collection(connection, cards);
  return seed_steps(connection);
}

TEST(SchemaSeeds, CostAnOpenOfAFileWhoseKeptRowsExistTheSameAtAnySize) {
  const std::map<std::string, int> small = seed_steps_with(5);
  const std::map<std::string, int> large = seed_steps_with(2000);
  ASSERT_GE(small.size(), 4u) << "the seeding statements were not found";
  EXPECT_EQ(small, large);
}

}  // namespace
}  // namespace tz
