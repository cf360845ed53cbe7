/*
 * Adapts the work queue to plain tasks: each spawned task ignores the queue's empty context.
 */
#include "ipc/executor.h"

#include <algorithm>
#include <thread>

namespace tz {

// hardware_concurrency may report 0; the floor of four workers holds either way.
std::size_t Executor::default_worker_count() { return std::max<std::size_t>(4, std::thread::hardware_concurrency()); }

Executor::Executor(std::size_t workers) : queue_(workers) {}

void Executor::spawn(std::function<void()> task) {
  queue_.post([task = std::move(task)](NoContext&) { task(); });
}

}  // namespace tz
