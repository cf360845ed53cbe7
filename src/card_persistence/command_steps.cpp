/*
 * Starts immediate transactions and commits them, turning SQLite failures into CommandError with a
 * German context.
 */
#include "card_persistence/command_steps.h"

namespace tz::card_persistence {

db::Transaction begin_transaction(db::Connection& connection) {
  try {
    return db::Transaction(connection, db::Transaction::Kind::immediate);
  } catch (const db::SqlError& error) {
    // The SQLite error becomes the cause under a fixed message, so every command reports a failed
    // start in the same words.
    throw CommandError("Transaktion konnte nicht gestartet werden", error);
  }
}

void commit(db::Transaction& transaction, std::string_view failure_context) {
  with_cause(failure_context, [&] { transaction.commit(); });
}

}  // namespace tz::card_persistence
