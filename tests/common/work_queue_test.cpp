#include "common/work_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tz::testing {
namespace {

// Far above what any machine needs; reached only when what is waited for never happens.
constexpr auto kGenerous = std::chrono::seconds(30);

// Counts what has happened, so a test can wait for a number of arrivals.
class Arrivals {
 public:
  void arrive() {
    {
      std::lock_guard lock(mutex_);
      ++count_;
    }
    changed_.notify_all();
  }
  bool reach(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kGenerous, [&] { return count_ >= count; });
  }
  int count() {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

// Items wait on it until the test opens it.
struct Gate {
  std::promise<void> opener;
  std::shared_future<void> opened = opener.get_future().share();
  void open() { opener.set_value(); }
};

TEST(WorkQueue, OneThreadRunsItemsInTheOrderTheyWerePosted) {
  std::vector<int> ran;
  {
    WorkQueue<> queue(1);
    for (int i = 0; i < 500; ++i) queue.post([&ran, i](NoContext&) { ran.push_back(i); });
  }
  ASSERT_EQ(ran.size(), 500u);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(ran[i], i);
}

TEST(WorkQueue, ClosingRunsEveryItemPostedBeforeItsThreadsEnd) {
  Gate gate;
  std::atomic<int> ran{0};
  WorkQueue<> queue(2);
  queue.post([opened = gate.opened](NoContext&) { opened.wait(); });
  for (int i = 0; i < 50; ++i) queue.post([&ran](NoContext&) { ++ran; });
  // An item still running posts another: whether that lands before or while the queue closes, it runs.
  queue.post([&](NoContext&) {
    gate.opened.wait();
    queue.post([&ran](NoContext&) { ++ran; });
  });
  auto closed = std::async(std::launch::async, [&] { queue.close(); });
  gate.open();
  ASSERT_EQ(closed.wait_for(kGenerous), std::future_status::ready);
  EXPECT_EQ(ran.load(), 51);
}

TEST(WorkQueue, AClosedQueueRefusesItems) {
  struct Case {
    const char* label;
    ThreadStart start;
    bool posted_before;
  };
  const Case cases[] = {
      {"threads at once, used", ThreadStart::at_once, true},
      {"threads at once, never used", ThreadStart::at_once, false},
      {"threads on demand, used", ThreadStart::on_demand, true},
      {"threads on demand, never started", ThreadStart::on_demand, false},
  };
  for (const auto& c : cases) {
    int ran = 0;
    WorkQueue<> queue(2, {}, c.start);
    if (c.posted_before) queue.post([&ran](NoContext&) { ++ran; });
    queue.close();
    EXPECT_THROW(queue.post([&ran](NoContext&) { ++ran; }), std::logic_error) << c.label;
    EXPECT_EQ(ran, c.posted_before ? 1 : 0) << c.label;
  }
}

// A context that knows the thread that made it.
struct ThreadContext {
  std::thread::id made_on;
  int items = 0;
};

TEST(WorkQueue, EachThreadMakesItsContextOnceBeforeItsFirstItemAndKeepsItForTheRest) {
  struct Case {
    const char* label;
    ThreadStart start;
  };
  for (const auto& c : {Case{"at once", ThreadStart::at_once}, Case{"on demand", ThreadStart::on_demand}}) {
    std::mutex mutex;
    std::set<std::thread::id> started;
    int starts = 0;
    Arrivals arrived;
    std::atomic<int> mismatches{0};
    Gate gate;
    {
      WorkQueue<ThreadContext> queue(
          3,
          [&] {
            std::lock_guard lock(mutex);
            ++starts;
            started.insert(std::this_thread::get_id());
            return ThreadContext{std::this_thread::get_id()};
          },
          c.start);
      // Three items held at once take all three threads; those behind them reuse the contexts.
      for (int i = 0; i < 30; ++i) {
        queue.post([&, i](ThreadContext& context) {
          if (context.made_on != std::this_thread::get_id() || (i >= 3 && context.items == 0)) ++mismatches;
          ++context.items;
          if (i >= 3) return;
          arrived.arrive();
          gate.opened.wait();
        });
      }
      EXPECT_TRUE(arrived.reach(3)) << c.label;
      gate.open();
    }
    EXPECT_EQ(starts, 3) << c.label;
    EXPECT_EQ(started.size(), 3u) << c.label;
    EXPECT_EQ(mismatches.load(), 0) << c.label;
  }
}

TEST(WorkQueue, OnDemandStartsNoThreadBeforeTheFirstItemAndOneForEachItemThatFindsThemBusyUpToTheLimit) {
  std::atomic<int> starts{0};
  Arrivals arrived;
  Gate gate;
  std::atomic<int> ran{0};
  {
    WorkQueue<> queue(
        3,
        [&] {
          ++starts;
          return NoContext{};
        },
        ThreadStart::on_demand);
    EXPECT_EQ(starts.load(), 0);
    // Held items: each of the first three finds every thread busy, the rest wait for one of those.
    for (int i = 0; i < 6; ++i) {
      queue.post([&](NoContext&) {
        arrived.arrive();
        gate.opened.wait();
        ++ran;
      });
    }
    EXPECT_TRUE(arrived.reach(3));
    EXPECT_EQ(starts.load(), 3);
    gate.open();
  }
  EXPECT_EQ(starts.load(), 3);
  EXPECT_EQ(ran.load(), 6);
}

TEST(WorkQueue, ThreadsRunItemsBesideEachOther) {
  constexpr int kThreads = 4;
  Arrivals arrived;
  std::atomic<int> saw_all{0};
  {
    WorkQueue<> queue(kThreads);
    // Each item waits for all of them, which only threads running side by side can give.
    for (int i = 0; i < kThreads; ++i) {
      queue.post([&](NoContext&) {
        arrived.arrive();
        if (arrived.reach(kThreads)) ++saw_all;
      });
    }
  }
  EXPECT_EQ(saw_all.load(), kThreads);
}

TEST(WorkQueue, AnItemThatThrowsEndsOnlyItself) {
  std::vector<int> ran;
  {
    WorkQueue<ThreadContext> queue(1, [] { return ThreadContext{std::this_thread::get_id()}; });
    queue.post([](ThreadContext&) { throw std::runtime_error("fails"); });
    queue.post([&ran](ThreadContext& context) { ran.push_back(++context.items); });
    queue.post([](ThreadContext&) { throw 42; });
    queue.post([&ran](ThreadContext& context) { ran.push_back(++context.items); });
  }
  // The same thread and context carried on after each.
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(WorkQueue, WhatAnItemOwnsIsDroppedOnceItHasRun) {
  auto owned = std::make_shared<int>(0);
  std::weak_ptr<int> watch = owned;
  Arrivals ran;
  Arrivals checked;
  std::atomic<bool> dropped_after_run{false};
  WorkQueue<> queue(1);
  queue.post([owned = std::move(owned), &ran](NoContext&) { ran.arrive(); });
  queue.post([&](NoContext&) {
    dropped_after_run = watch.expired();
    checked.arrive();
  });
  ASSERT_TRUE(checked.reach(1));
  EXPECT_TRUE(dropped_after_run.load());
  EXPECT_EQ(ran.count(), 1);
}

}  // namespace
}  // namespace tz::testing
