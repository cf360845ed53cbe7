#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tz {

// The asynchronous executor: a fixed pool of worker threads running detached tasks in FIFO order.
class Executor {
 public:
  explicit Executor(std::size_t workers = default_worker_count());
  ~Executor();
  Executor(const Executor&) = delete;
  Executor& operator=(const Executor&) = delete;

  void spawn(std::function<void()> task);

  static std::size_t default_worker_count();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tz
