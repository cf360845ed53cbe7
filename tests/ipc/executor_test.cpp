#include "ipc/executor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>

namespace tz::testing {
namespace {

TEST(Executor, RunsEveryQueuedTaskBeforeItStops) {
  std::atomic<int> ran{0};
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto executor = std::make_unique<Executor>(1);
  // The one worker is held, so the tasks behind it are still queued when the executor is dropped.
  executor->spawn([released] { released.wait(); });
  for (int i = 0; i < 50; ++i) executor->spawn([&ran] { ++ran; });
  auto stop = std::async(std::launch::async, [&executor] { executor.reset(); });
  release.set_value();
  stop.get();
  EXPECT_EQ(ran.load(), 50);
}

TEST(Executor, ATaskThatThrowsLeavesTheWorkerRunning) {
  std::atomic<int> ran{0};
  {
    Executor executor(1);
    executor.spawn([] { throw std::runtime_error("fails"); });
    executor.spawn([&ran] { ++ran; });
  }
  EXPECT_EQ(ran.load(), 1);
}

}  // namespace
}  // namespace tz::testing
