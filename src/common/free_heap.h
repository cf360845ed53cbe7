#pragma once

namespace tz {

// Hands the pages the allocator holds free back to the system, in every thread's arena.
void release_free_heap();

// Releases them when the scope ends, however it ends: for commands that build and drop a whole backup in memory.
class ReleaseFreeHeapAtEnd {
 public:
  ReleaseFreeHeapAtEnd() = default;
  ~ReleaseFreeHeapAtEnd() { release_free_heap(); }
  ReleaseFreeHeapAtEnd(const ReleaseFreeHeapAtEnd&) = delete;
  ReleaseFreeHeapAtEnd& operator=(const ReleaseFreeHeapAtEnd&) = delete;
};

}  // namespace tz
