#pragma once

#include <cstddef>
#include <functional>

#include "common/work_queue.h"

namespace tz {

// The asynchronous executor: a fixed pool of worker threads running detached tasks in FIFO order.
// Dropping it runs every task already spawned.
class Executor {
 public:
  explicit Executor(std::size_t workers = default_worker_count());

  // A task owns its responder, so one that throws still answers through the responder's destructor.
  void spawn(std::function<void()> task);

  static std::size_t default_worker_count();

 private:
  WorkQueue<> queue_;
};

}  // namespace tz
