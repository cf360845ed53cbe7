#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "common/command_error.h"
#include "database/sqlite.h"

namespace tz::card_persistence {

// Runs one database step; an SQLite failure becomes the cause of the command's message under
// `context`. An empty context passes the toolkit's text on alone (column decoding).
template <class Step>
decltype(auto) with_cause(std::string_view context, Step&& step) {
  try {
    return std::forward<Step>(step)();
  } catch (const db::SqlError& error) {
    throw CommandError(context, error);
  }
}

// IMMEDIATE, since the updates read before they write: a deferred read lock that cannot be
// upgraded fails at once instead of waiting out the busy time-out.
db::Transaction begin_transaction(db::Connection& connection);

inline constexpr std::string_view kCommitFailed = "Transaktion konnte nicht bestätigt werden";
inline constexpr std::string_view kCommitFailedAscii = "Transaktion konnte nicht bestaetigt werden";

void commit(db::Transaction& transaction, std::string_view failure_context);

}  // namespace tz::card_persistence
