/*
 * Tests SqlConnectionWorker, which runs posted jobs against a database file on a single
 * connection. The fixture creates an empty file, wraps it as a DatabaseFile, starts a worker and
 * posts the table creation as its first job. Each test then posts more work, destroys the worker
 * and reads the log table back in rowid order through a separate read-only connection. The tests
 * rely on destroying the worker to finish every queued job first.
 */
#include "shell/services/sql_connection_worker.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "database/sqlite.h"
#include "support/temp_dir.h"

namespace tz::testing {
namespace {

void insert(db::Connection* connection, int sender, int sequence) {
  ASSERT_NE(connection, nullptr);
  EXPECT_NO_THROW(connection->exec("INSERT INTO log (sender, sequence) VALUES (" + std::to_string(sender) + ", " +
                                   std::to_string(sequence) + ")"));
}

class SqlConnectionWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The service creates the file beneath its root before a worker opens it.
    std::ofstream(path).close();
    std::error_code error;
    auto file = std::make_shared<const db::DatabaseFile>(db::DatabaseFile::at(path.string(), error));
    ASSERT_FALSE(error) << error.message();
    // The table creation below is queued first, so every later insert finds the table.
    worker = std::make_unique<shell::SqlConnectionWorker>(file, path.string());
    worker->post([](db::Connection* connection) {
      ASSERT_NE(connection, nullptr);
      EXPECT_NO_THROW(connection->exec("CREATE TABLE log (sender INTEGER, sequence INTEGER)"));
    });
  }

  // The rows as they were written, read through a connection of its own after the worker is gone.
  std::vector<std::pair<int, int>> written_rows() {
    db::Connection connection(path.string(), SQLITE_OPEN_READONLY);
    db::Statement rows = connection.prepare("SELECT sender, sequence FROM log ORDER BY rowid");
    std::vector<std::pair<int, int>> out;
    while (rows.step()) out.emplace_back(rows.integer("sender"), rows.integer("sequence"));
    return out;
  }

  TempDir dir;
  std::filesystem::path path = dir / "worker.db";
  std::unique_ptr<shell::SqlConnectionWorker> worker;
};

TEST_F(SqlConnectionWorkerTest, RequestsFromManyThreadsRunOneAtATimeInTheOrderEachSentThem) {
  constexpr int kSenders = 6;
  constexpr int kPerSender = 80;
  std::vector<std::thread> senders;
  std::vector<db::Connection*> connections;
  for (int sender = 0; sender < kSenders; ++sender) {
    // There are six threads with 80 jobs each, 480 in all, posted concurrently into the same
    // queue.
    senders.emplace_back([&, sender] {
      for (int sequence = 0; sequence < kPerSender; ++sequence) {
        // Jobs run on the worker's one thread, so recording the connection needs no lock.
        worker->post([&connections, sender, sequence](db::Connection* connection) {
          connections.push_back(connection);
          insert(connection, sender, sequence);
        });
      }
    });
  }
  for (auto& thread : senders) thread.join();
  // Dropping the worker waits for all 480 queued inserts, so the read below sees every row.
  worker.reset();

  auto rows = written_rows();
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kSenders * kPerSender));
  std::vector<int> next(kSenders, 0);
  // Senders may interleave, but each sender's numbers must appear as 0, 1, …, 79. next holds the
  // number expected from each sender; for example, sender 3's tenth row must carry 9.
  for (const auto& [sender, sequence] : rows) EXPECT_EQ(sequence, next[sender]++) << "sender " << sender;
  // Every job must have been given the same connection.
  for (db::Connection* connection : connections) EXPECT_EQ(connection, connections.front());
}

TEST_F(SqlConnectionWorkerTest, WorkPostedBeforeTheWorkerIsDroppedIsFinishedAndWritten) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // Held, so the inserts behind it are still queued when the worker is dropped.
  worker->post([released](db::Connection*) { released.wait(); });
  for (int sequence = 0; sequence < 40; ++sequence) {
    worker->post([sequence](db::Connection* connection) { insert(connection, 0, sequence); });
  }
  // The drop runs on another thread because it blocks until the held job returns. Releasing
  // afterwards lets the 40 inserts run while the drop is already in progress.
  auto drop = std::async(std::launch::async, [this] { worker.reset(); });
  release.set_value();
  drop.get();

  auto rows = written_rows();
  ASSERT_EQ(rows.size(), 40u);
  // The last row written is the last one posted.
  EXPECT_EQ(rows.back().second, 39);
}

}  // namespace
}  // namespace tz::testing
