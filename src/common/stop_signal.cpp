/*
 * Keeps a one-time steady-clock deadline in a single atomic. request sets it, and due compares the
 * clock against it.
 */
#include "common/stop_signal.h"

namespace tz {
namespace {

std::int64_t steady_nanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void StopSignal::request() {
  std::int64_t unset = 0;
  // Compare-exchange from zero keeps the first deadline, so later requests find a nonzero value
  // and leave it unchanged.
  deadline_.compare_exchange_strong(unset, steady_nanoseconds() + std::chrono::nanoseconds(kGrace).count());
}

bool StopSignal::due() const {
  std::int64_t deadline = deadline_.load(std::memory_order_relaxed);
  return deadline != 0 && steady_nanoseconds() >= deadline;
}

}  // namespace tz
