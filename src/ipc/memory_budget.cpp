/*
 * Keeps one process-wide atomic count of the bytes all holds carry. Each hold adds or subtracts
 * only its own change, and a move carries the amount over, so it is released once.
 */
#include "ipc/memory_budget.h"

#include <atomic>
#include <string>

#include "common/command_error.h"

namespace tz {
namespace {

std::atomic<std::size_t> held_bytes{0};

}  // namespace

MemoryHold::MemoryHold(MemoryHold&& other) noexcept : bytes_(other.bytes_) { other.bytes_ = 0; }

MemoryHold& MemoryHold::operator=(MemoryHold&& other) noexcept {
  if (this != &other) {
    release();
    bytes_ = other.bytes_;
    other.bytes_ = 0;
  }
  return *this;
}

MemoryHold::~MemoryHold() { release(); }

void MemoryHold::resize(std::size_t bytes) {
  // Shrinking always succeeds, and release uses it to give everything back.
  if (bytes <= bytes_) {
    held_bytes.fetch_sub(bytes_ - bytes);
    bytes_ = bytes;
    return;
  }
  std::size_t more = bytes - bytes_;
  // Adding first and taking back on failure means two holds racing for the last room cannot both
  // pass, since each sees the other's bytes in before. Example: with 900 MiB in flight, asking 200
  // more gives 1,100 > 1,024, so the 200 is subtracted and the error thrown.
  std::size_t before = held_bytes.fetch_add(more);
  if (before + more > kMaxBytesInFlight) {
    held_bytes.fetch_sub(more);
    throw DecodeError("the host is already holding " + mebibytes_text(before) +
                      " of requests in flight; this request would pass the limit of " +
                      mebibytes_text(kMaxBytesInFlight) + " and was refused");
  }
  bytes_ = bytes;
}

std::size_t MemoryHold::in_flight() { return held_bytes.load(); }

}  // namespace tz
