#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace tz {

// Asked once when work must end (a connection closing, the program shutting down): from a short grace
// after the first request on, `due` is true, so work still running then can be cut off.
class StopSignal {
 public:
  static constexpr std::chrono::milliseconds kGrace{500};

  // The first call starts the grace; later ones change nothing.
  void request();
  bool due() const;

 private:
  std::atomic<std::int64_t> deadline_{0};  // steady clock nanoseconds; 0 while not asked
};

}  // namespace tz
