#include "common/thread_budget.h"

#include <algorithm>
#include <thread>

namespace tz {

ThreadBudget::Slot& ThreadBudget::Slot::operator=(Slot&& other) noexcept {
  if (this != &other) {
    release();
    budget_ = other.budget_;
    other.budget_ = nullptr;
  }
  return *this;
}

void ThreadBudget::Slot::release() {
  if (budget_ == nullptr) return;
  budget_->give_back();
  budget_ = nullptr;
}

ThreadBudget::Slot ThreadBudget::try_take() {
  std::lock_guard lock(mutex_);
  if (free_ == 0) return Slot();
  --free_;
  return Slot(this);
}

void ThreadBudget::give_back() {
  std::lock_guard lock(mutex_);
  ++free_;
}

ThreadBudget& backup_thread_budget() {
  // Shared by every pipeline of the process: that is what bounds two of them at once.
  static ThreadBudget budget(std::clamp(std::thread::hardware_concurrency(), 2u, 9u) - 1);
  return budget;
}

}  // namespace tz
