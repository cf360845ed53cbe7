#pragma once

#include "common/json.h"
#include "database/sqlite.h"

namespace tz::shell {

// Runs `statements` ([{query, values}]) in one immediate transaction: all of them or, when any fails, none.
// Each is prepared and bound as a single execute is; one that reads or controls the transaction is refused.
// Answers with the change count and last rowid of each.
Json execute_in_transaction(db::Connection& connection, const Json& statements);

}  // namespace tz::shell
