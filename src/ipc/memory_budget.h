#pragma once

#include <cstddef>

#include "ipc/mebibytes.h"

namespace tz {

// What all page requests in flight may hold together: their bodies as they arrive, then their decoded
// arguments. Far above what the page holds at once, and low enough that many large requests sent
// together cannot exhaust the host's memory.
inline constexpr std::size_t kMaxBytesInFlight = 1024 * kMiB;

// The share of the host-wide budget one request holds, given back when the hold is dropped (a
// responder drops it once the request is answered). Move-only.
class MemoryHold {
 public:
  MemoryHold() = default;
  MemoryHold(MemoryHold&& other) noexcept;
  MemoryHold& operator=(MemoryHold&& other) noexcept;
  MemoryHold(const MemoryHold&) = delete;
  MemoryHold& operator=(const MemoryHold&) = delete;
  ~MemoryHold();

  // Holds `bytes` in all, more or less than before. Throws DecodeError when the requests in flight
  // together would hold more than kMaxBytesInFlight; the hold is then unchanged.
  void resize(std::size_t bytes);
  std::size_t size() const { return bytes_; }
  void release() { resize(0); }

  // What every hold together holds now.
  static std::size_t in_flight();

 private:
  std::size_t bytes_ = 0;
};

}  // namespace tz
