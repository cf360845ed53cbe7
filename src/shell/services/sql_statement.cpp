/*
 * Prepares a text that must hold exactly one SQL statement, and runs a prepared statement to its
 * end, answering with the connection's change count and last inserted rowid.
 */
#include "shell/services/sql_statement.h"

#include <string_view>

#include "common/command_error.h"

namespace tz::shell {
namespace {

// A text that does not even prepare counts as more than one statement too.
bool holds_a_statement(db::Connection& connection, std::string_view text) {
  try {
    // A tail of only whitespace or comments prepares to no handle, so it counts as no further
    // statement.
    return connection.prepare(text).handle() != nullptr;
  } catch (const db::SqlError&) {
    return true;
  }
}

}  // namespace

db::Statement prepare_single_statement(db::Connection& connection, const std::string& query) {
  std::string_view rest;
  db::Statement statement = connection.prepare(query, rest);
  if (statement.handle() == nullptr) throw CommandError("Die Abfrage enthält keine Anweisung");
  if (holds_a_statement(connection, rest)) throw CommandError("Pro Aufruf ist nur eine SQL-Anweisung erlaubt");
  return statement;
}

Json execute_statement(db::Connection& connection, db::Statement& statement) {
  statement.run();
  return Json{{"rowsAffected", connection.changes()}, {"lastInsertId", connection.last_insert_rowid()}};
}

}  // namespace tz::shell
