#include "shell/services/statement_stop.h"

namespace tz::shell {
namespace {

constexpr int kStepsBetweenStopChecks = 4096;

std::int64_t steady_nanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void StatementStop::request() {
  std::int64_t unset = 0;
  deadline_.compare_exchange_strong(unset, steady_nanoseconds() + std::chrono::nanoseconds(kGrace).count());
}

bool StatementStop::due() const {
  std::int64_t deadline = deadline_.load(std::memory_order_relaxed);
  return deadline != 0 && steady_nanoseconds() >= deadline;
}

void StatementStop::watch(db::Connection& connection) const {
  sqlite3_progress_handler(
      connection.handle(), kStepsBetweenStopChecks,
      [](void* stop) { return static_cast<const StatementStop*>(stop)->due() ? 1 : 0; },
      const_cast<StatementStop*>(this));
}

}  // namespace tz::shell
