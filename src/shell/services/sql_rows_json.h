#pragma once

#include <cstddef>
#include <string>

#include "database/sqlite.h"
#include "ipc/responder.h"

namespace tz::shell {

// Runs a select, writing its rows straight to JSON text: an array of objects keyed by column name, in
// column order, a name given twice keeping its first place and its last value. Byte for byte what
// dumping the JSON tree of those rows gives, without building the tree.
// Throws CommandError once the text would pass `limit`, before it has grown much further.
std::string select_rows_json(db::Statement& statement, std::size_t limit = kMaxAnswerBytes);

}  // namespace tz::shell
