/*
 * Checks ThreadBudget, a fixed number of slots handed out by try_take. A Slot converts to true
 * while it holds a slot, and gives it back on release (a second release adds nothing), on
 * destruction or when assigned over; a moved-from Slot is empty. The count must also hold while
 * threads take and give back at once. backup_thread_budget has at least one slot and at most one
 * fewer than hardware_concurrency.
 */
#include "common/thread_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace tz {
namespace {

// Takes slots until try_take returns an empty Slot, so the vector holds every slot that was free
// at that moment.
std::vector<ThreadBudget::Slot> take_all(ThreadBudget& budget) {
  std::vector<ThreadBudget::Slot> slots;
  while (ThreadBudget::Slot slot = budget.try_take()) slots.push_back(std::move(slot));
  return slots;
}

TEST(ThreadBudgetTest, NeverHandsOutMoreSlotsThanItHasAndTakesBackEveryOneDroppedOrReleased) {
  for (std::size_t size : {1u, 3u, 8u}) {
    ThreadBudget budget(size);
    std::vector<ThreadBudget::Slot> slots = take_all(budget);
    EXPECT_EQ(slots.size(), size);
    EXPECT_FALSE(budget.try_take());

    slots.back().release();
    EXPECT_FALSE(slots.back());
    slots.back().release();  // twice gives back nothing more
    ThreadBudget::Slot again = budget.try_take();
    EXPECT_TRUE(again);
    EXPECT_FALSE(budget.try_take());

    ThreadBudget::Slot moved = std::move(again);
    EXPECT_FALSE(again);
    moved = ThreadBudget::Slot();  // the slot it held goes back
    slots.clear();
    EXPECT_EQ(take_all(budget).size(), size);
  }
}

TEST(ThreadBudgetTest, ThreadsTakingAndGivingBackAtOnceNeverHoldMoreThanTheBudget) {
  ThreadBudget budget(3);
  std::atomic<int> held = 0;
  std::atomic<int> most = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        ThreadBudget::Slot slot = budget.try_take();
        if (!slot) continue;
        // held counts slots in use at once, and most keeps its peak. The compare-exchange loop
        // retries only while this thread's count is still above the stored peak.
        int now = ++held;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        --held;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_LE(most.load(), 3);
  // Once every thread has ended, each slot must be back.
  EXPECT_EQ(take_all(budget).size(), 3u);
}

TEST(ThreadBudgetTest, TheBackupBudgetLeavesTheCallersAtLeastOneThread) {
  std::vector<ThreadBudget::Slot> slots = take_all(backup_thread_budget());
  EXPECT_GE(slots.size(), 1u);
  EXPECT_LE(slots.size(), std::max(1u, std::thread::hardware_concurrency() - 1));
}

}  // namespace
}  // namespace tz
