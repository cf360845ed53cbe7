#pragma once

#include "common/json.h"
#include "database/sqlite.h"

namespace tz::shell {

// Binds `values` to the statement: $N, ?N, :N and @N take values[N-1], a bare ? its position.
void bind_sql_values(db::Statement& statement, const Json& values);

}  // namespace tz::shell
