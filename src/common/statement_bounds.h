#pragma once

#include <chrono>

#include "common/stop_signal.h"

namespace tz {

// The longest one step of a command's statement may run: far beyond what a step over a large
// collection takes, so only a statement that never ends (a trigger the page made) reaches it.
inline constexpr std::chrono::milliseconds kCommandStepLimit{60'000};
inline constexpr std::chrono::milliseconds kNoStepLimit{0};
// The same for the host's own statements over every row of a collection (index builds, derived rows,
// the key check, folding the log into the file): one step of those grows with the collection and can take minutes on a
// large one on a slow machine, while a trigger without end still fails them, only later.
inline constexpr std::chrono::milliseconds kBulkStepLimit{30 * 60'000};

// What bounds the statements of one connection: a step that runs past `step_limit` (zero: no limit)
// is interrupted, and so is every statement once `stop` is due.
struct StatementBounds {
  const StopSignal* stop = nullptr;
  std::chrono::milliseconds step_limit = kCommandStepLimit;
  // A cut-off statement fails with a text that says why; the page's get SQLite's own "interrupted".
  bool says_why = true;
};

}  // namespace tz
