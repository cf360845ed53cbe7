#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace tz {

// What a thread of a queue hands its items when it needs nothing of its own.
struct NoContext {};

// When a queue starts its threads: all in the constructor, or one whenever an item is posted and
// every thread already has an item to take.
enum class ThreadStart { at_once, on_demand };

// Items posted from any thread run on up to `threads` threads, taken in the order they were posted,
// so one thread runs them one after another in that order. Each thread first makes its own context
// with the start hook (a connection, say), hands it to every item it runs and drops it as it ends.
// An item that throws ends only itself. Closing runs every item posted before the threads end (those
// that running items post included), then joins them; a post after that is refused.
template <typename Context = NoContext>
class WorkQueue {
 public:
  using Item = std::function<void(Context&)>;
  // Runs on each thread before its first item; it must not throw. Without one the context is default-made.
  using StartHook = std::function<Context()>;

  explicit WorkQueue(std::size_t threads, StartHook start = {}, ThreadStart when = ThreadStart::at_once)
      : max_threads_(threads), start_(std::move(start)) {
    if (threads == 0) throw std::logic_error("a work queue needs at least one thread");
    if (when == ThreadStart::on_demand) return;
    std::lock_guard lock(mutex_);
    while (threads_.size() < max_threads_) start_thread();
  }

  ~WorkQueue() { close(); }
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // Throws std::logic_error once the queue is closed and its threads are gone.
  void post(Item item) {
    {
      std::lock_guard lock(mutex_);
      if (closing_ && running_ == 0) throw std::logic_error("the work queue is closed");
      queue_.push_back(std::move(item));
      if (!closing_ && takers_ < queue_.size() && threads_.size() < max_threads_) start_thread();
    }
    wake_.notify_one();
  }

  // Returns once every item has run and every thread has ended. Called by the owner, never from an item.
  void close() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

 private:
  // With the lock held. A starting thread counts as a taker: it will take an item as soon as it has its context.
  void start_thread() {
    ++takers_;
    ++running_;
    threads_.emplace_back([this] { run(); });
  }

  void run() {
    Context context = start_ ? start_() : Context{};
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return closing_ || !queue_.empty(); });
      --takers_;
      if (queue_.empty()) break;
      Item item = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      run_item(std::move(item), context);
      lock.lock();
      ++takers_;
    }
    --running_;
  }

  // The item is dropped here too, outside the lock: what it owns may take its time to end.
  static void run_item(Item item, Context& context) {
    try {
      item(context);
    } catch (...) {
    }
  }

  const std::size_t max_threads_;
  const StartHook start_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Item> queue_;
  // Threads waiting for an item or about to; more items than that start another thread (on demand).
  std::size_t takers_ = 0;
  // Threads that have not yet ended; once none is left a closed queue refuses items.
  std::size_t running_ = 0;
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tz
