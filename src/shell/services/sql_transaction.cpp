/*
 * Runs a list of write statements as one immediate transaction on a connection, answering with one
 * result object per statement in list order. The list is checked first, then each entry is
 * prepared as a single statement, refused if read-only, bound and run; a throw at any entry leaves
 * before the commit.
 */
#include "shell/services/sql_transaction.h"

#include <string>

#include "common/command_error.h"
#include "shell/services/sql_statement.h"
#include "shell/services/sql_values.h"

namespace tz::shell {
namespace {

constexpr std::size_t kMaxStatements = 64;

const Json& statements_of(const Json& statements) {
  // An empty list, a non-array, or a list of 65 entries or more is refused before the transaction
  // begins.
  if (!statements.is_array() || statements.empty()) throw CommandError("statements muss eine nicht leere Liste sein");
  if (statements.size() > kMaxStatements)
    throw CommandError("Höchstens " + std::to_string(kMaxStatements) + " Anweisungen pro Transaktion");
  return statements;
}

std::string query_of(const Json& statement) {
  if (!statement.is_object() || !statement.contains("query") || !statement["query"].is_string())
    throw CommandError("Jede Anweisung braucht einen query-Text");
  return statement["query"].get<std::string>();
}

// BEGIN, COMMIT, ROLLBACK and SAVEPOINT count as read-only too; any of them would end the transaction early.
void refuse_unless_write(const db::Statement& statement) {
  if (!statement.read_only()) return;
  throw CommandError("Eine Transaktion führt nur schreibende Anweisungen aus, abgelehnt", std::string(statement.sql()));
}

}  // namespace

Json execute_in_transaction(db::Connection& connection, const Json& statements) {
  const Json& list = statements_of(statements);
  Json results = Json::array();
  db::Transaction transaction(connection, db::Transaction::Kind::immediate);
  for (const Json& each : list) {
    db::Statement statement = prepare_single_statement(connection, query_of(each));
    refuse_unless_write(statement);
    // An entry without values binds an empty array.
    bind_sql_values(statement, each.contains("values") ? each["values"] : Json::array());
    results.push_back(execute_statement(connection, statement));
  }
  // Reached only when every entry ran without throwing.
  transaction.commit();
  return results;
}

}  // namespace tz::shell
