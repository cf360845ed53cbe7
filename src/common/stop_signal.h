#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "database/sqlite.h"

namespace tz::shell {

// Ends the statements of a connection that is closing: once asked, a statement still running after a
// short grace is interrupted, and so is any later one that runs past it, so no statement keeps a
// connection, or the process, open.
class StatementStop {
 public:
  static constexpr std::chrono::milliseconds kGrace{500};

  // The first call starts the grace; later ones change nothing.
  void request();
  bool due() const;
  // Checks `due` every few thousand steps of each statement on the connection.
  void watch(db::Connection& connection) const;

 private:
  std::atomic<std::int64_t> deadline_{0};  // steady clock nanoseconds; 0 while not asked
};

}  // namespace tz::shell
