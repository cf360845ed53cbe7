#pragma once

#include <cstddef>
#include <mutex>

namespace tz {

// Threads that pipelines start beside their callers. One budget is shared by every pipeline that
// runs at a time, so two exports at once use no more of the machine than one; the caller's own
// thread is never counted, and a pipeline that gets no thread does the work on it.
class ThreadBudget {
 public:
  // The right to run one thread; handed back when dropped or released.
  class Slot {
   public:
    Slot() = default;
    Slot(Slot&& other) noexcept : budget_(other.budget_) { other.budget_ = nullptr; }
    Slot& operator=(Slot&& other) noexcept;
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot() { release(); }

    explicit operator bool() const { return budget_ != nullptr; }
    void release();

   private:
    friend class ThreadBudget;
    explicit Slot(ThreadBudget* budget) : budget_(budget) {}
    ThreadBudget* budget_ = nullptr;
  };

  explicit ThreadBudget(std::size_t threads) : free_(threads) {}
  ThreadBudget(const ThreadBudget&) = delete;
  ThreadBudget& operator=(const ThreadBudget&) = delete;

  // A slot when one is free, else an empty one: nobody waits for a thread.
  Slot try_take();

 private:
  void give_back();

  std::mutex mutex_;
  std::size_t free_;
};

// The budget of the backup pipelines (export, preview, restore): one core stays with the callers.
ThreadBudget& backup_thread_budget();

}  // namespace tz
