// The two readers of data.json side by side on one archive: inflating alone, the strict decoder
// alone, and the fast reader (which hands over to the strict decoder where it refuses), each
// against `unzip -q` of the same archive in the same run. The preview is bound by the slower of
// what it needs, so this says whether one decoder alone would meet the preview's target (1x).
//
//   bench-data-decoders <archive> [--runs N]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "backup/archive_reader.h"
#include "backup/backup_decoding.h"
#include "backup/backup_decoding_fast.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class EntryBytes : public tz::json::ByteStream {
 public:
  explicit EntryBytes(tz::zip::ZipEntryStream& entry) : entry_(entry) {}
  std::size_t read(char* buffer, std::size_t capacity) override { return entry_.read(buffer, capacity); }

 private:
  tz::zip::ZipEntryStream& entry_;
};

// Counts what it is handed, so nothing is optimised away.
class CountingVisitor : public tz::backup::UniformRecordVisitor<CountingVisitor> {
 public:
  std::uint64_t records = 0;

 private:
  friend class tz::backup::UniformRecordVisitor<CountingVisitor>;
  template <class Record>
  void take(const Record&) {
    ++records;
  }
};

template <class Action>
double seconds_of(Action&& action) {
  auto start = Clock::now();
  action();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

template <class Read>
std::uint64_t over_data(const fs::path& archive, Read&& read) {
  std::error_code error;
  tz::zip::ArchiveFile file(archive.string(), error);
  if (error) throw std::system_error(error);
  tz::zip::ZipReader reader(file);
  tz::zip::ZipEntryStream entry = reader.open(*reader.find("data.json"));
  EntryBytes bytes(entry);
  return read(bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench-data-decoders <archive> [--runs N]\n");
    return 2;
  }
  const fs::path archive = argv[1];
  const int runs = argc == 4 && std::string(argv[2]) == "--runs" ? std::atoi(argv[3]) : 3;
  std::vector<double> unzip, inflate, strict, fast;
  std::uint64_t strict_records = 0, fast_records = 0;
  for (int run = 0; run < runs; ++run) {
    tz::testing::TempDir dir;
    const std::string command = "unzip -q -o '" + archive.string() + "' -d '" + (dir / "out").string() + "'";
    unzip.push_back(seconds_of([&] {
      if (std::system(command.c_str()) != 0) std::exit(2);
    }));
    inflate.push_back(seconds_of([&] {
      over_data(archive, [](tz::json::ByteStream& bytes) {
        std::vector<char> buffer(1 << 16);
        std::uint64_t total = 0;
        while (std::size_t count = bytes.read(buffer.data(), buffer.size())) total += count;
        return total;
      });
    }));
    strict.push_back(seconds_of([&] {
      strict_records = over_data(archive, [](tz::json::ByteStream& bytes) {
        CountingVisitor counting;
        tz::backup::decode_backup_data_stream(bytes, counting);
        return counting.records;
      });
    }));
    fast.push_back(seconds_of([&] {
      fast_records = over_data(archive, [](tz::json::ByteStream& bytes) {
        CountingVisitor counting;
        std::uint64_t handed_on = 0;
        if (!tz::backup::decode_backup_data_stream_fast(bytes, counting, handed_on)) std::exit(3);
        return counting.records;
      });
    }));
  }
  const double base = median(unzip);
  std::printf("archive %.1f MiB, %llu records (fast reader: %llu)\n", fs::file_size(archive) / 1048576.0,
              static_cast<unsigned long long>(strict_records), static_cast<unsigned long long>(fast_records));
  std::printf("unzip -q          %7.2f s\n", base);
  std::printf("inflate data.json %7.2f s  %5.2fx unzip\n", median(inflate), median(inflate) / base);
  std::printf("strict decoder    %7.2f s  %5.2fx unzip\n", median(strict), median(strict) / base);
  std::printf("fast reader       %7.2f s  %5.2fx unzip\n", median(fast), median(fast) / base);
  std::printf("target of the preview: 1x unzip\n");
  return 0;
}
