#pragma once

#include <cstddef>

#include "common/shared_constants.h"

namespace tz::db {

// Longest text or blob the page's connections read or build: far above any card, and low enough
// that a query building one (zeroblob, randomblob, printf) cannot exhaust the host's memory.
// Whatever comes in from outside is held to it too, so the page can read back every value.
inline constexpr std::size_t kMaxValueLength = kMaxValueMebibytes * 1024 * 1024;

inline constexpr std::size_t kMaxCardTextLength = kMaxCardTextMebibytes * 1024 * 1024;

}  // namespace tz::db
