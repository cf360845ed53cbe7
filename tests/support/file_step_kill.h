#pragma once

// Kills a running process at the start of its n-th step on files (a system call that opens, writes,
// syncs, links, renames or removes), so that a test reaches every state a write passes through, not a
// few moments picked by time.

#include <sys/types.h>

#include <functional>

namespace tz::testing {

// Runs `work` while the process `pid` (a child of this one) is traced. With `kill_at` > 0, the process
// is killed before its `kill_at`-th file step runs and reaped; the call then returns `kill_at`. Else
// nothing is stopped for good, and the call returns how many file steps the process made during `work`.
int trace_file_steps(pid_t pid, const std::function<void()>& work, int kill_at = 0);

}  // namespace tz::testing
