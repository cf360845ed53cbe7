#pragma once

#include <string>

#include "common/json.h"
#include "database/sqlite.h"

namespace tz::shell {

// Prepares exactly one statement; refuses a text holding more.
db::Statement prepare_single_statement(db::Connection& connection, const std::string& query);
// Runs a statement to its end and answers with the change count and the last inserted rowid.
Json execute_statement(db::Connection& connection, db::Statement& statement);

}  // namespace tz::shell
