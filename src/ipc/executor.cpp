#include "ipc/executor.h"

#include <algorithm>

namespace tz {

std::size_t Executor::default_worker_count() { return std::max<std::size_t>(4, std::thread::hardware_concurrency()); }

Executor::Executor(std::size_t workers) {
  threads_.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

Executor::~Executor() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void Executor::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void Executor::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // A task owns its responder, so an escaping exception still answers through its destructor.
    try {
      task();
    } catch (...) {
    }
  }
}

}  // namespace tz
