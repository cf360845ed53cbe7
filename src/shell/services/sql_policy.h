#pragma once

#include "database/sqlite.h"

namespace tz::shell {

// The settings every connection gets, and on top the hardening of a page connection; a read-only one
// may not switch settings either.
void configure_page_connection(db::Connection& connection, bool read_only = false);

}  // namespace tz::shell
