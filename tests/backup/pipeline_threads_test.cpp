// The backup pipelines take their threads from one budget; when it has none left (other exports
// hold them all), they do the same work on their callers and produce the same results.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "backup/export_fixture.h"
#include "backup/preview.h"
#include "backup/write_backup_snapshot.h"
#include "common/thread_budget.h"
#include "support/temp_dir.h"
#include "zip/zip_writer.h"

namespace tz::backup {
namespace {

using namespace test_archive;

// Holds every thread of the backup budget while it lives.
class NoThreadLeft {
 public:
  NoThreadLeft() {
    while (ThreadBudget::Slot slot = backup_thread_budget().try_take()) held_.push_back(std::move(slot));
  }

 private:
  std::vector<ThreadBudget::Slot> held_;
};

class StringOutput : public zip::ZipOutput {
 public:
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  void write_at(std::uint64_t offset, std::string_view bytes) override { bytes_.replace(offset, bytes.size(), bytes); }
  std::string bytes_;
};

// An entry large enough to be deflated in pieces on other threads.
std::string streamed_archive(const std::string& data) {
  StringOutput output;
  zip::ZipWriter writer(output);
  writer.start_entry("data.json");
  for (std::size_t at = 0; at < data.size(); at += 300'000)
    writer.write_streamed(std::string_view(data).substr(at, 300'000));
  writer.finish_entry();
  writer.finish();
  return output.bytes_;
}

TEST(PipelineThreadsTest, ALargeEntryIsTheSameArchiveWhetherItsPiecesAreDeflatedBesideTheCallerOrOnIt) {
  // Just past the size from which the writer deflates in pieces; a cheap text that still deflates.
  std::string data(18 * 1024 * 1024, '\0');
  std::uint32_t state = 7;
  for (char& c : data) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>('a' + (state >> 29));
  }
  const std::string with_threads = streamed_archive(data);
  NoThreadLeft none;
  EXPECT_EQ(streamed_archive(data), with_threads);
}

TEST(PipelineThreadsTest, AnExportAndItsPreviewAreTheSameWithoutAThreadToSpare) {
  Installation installation;
  fill_collection(installation);
  auto export_to = [&](const std::string& name) {
    std::filesystem::path target = installation.exports / name;
    write_backup_snapshot(installation.database.string(), installation.media.string(), installation.covers.string(),
                          target.string(), "2026-12-14T10:00:00.000Z", std::nullopt);
    return target;
  };
  const std::filesystem::path with_threads = export_to("with-threads.tavori");
  const Json preview_with_threads = to_json(preview_backup(with_threads.string()));

  NoThreadLeft none;
  const std::filesystem::path without = export_to("without.tavori");
  EXPECT_EQ(tz::testing::read_file(without), tz::testing::read_file(with_threads));
  EXPECT_EQ(to_json(preview_backup(without.string())), preview_with_threads);
}

}  // namespace
}  // namespace tz::backup
