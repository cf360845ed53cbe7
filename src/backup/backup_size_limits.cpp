/*
 * Compares an archive's measured sizes with the limits a reader accepts and returns the first
 * limit exceeded as a German message, or nullopt when every limit holds. The checks run in a fixed
 * order: entry count, total size, manifest, data.
 */
#include "backup/backup_size_limits.h"

#include <limits>

#include "backup/backup_records.h"

namespace tz::backup {
namespace {

const std::string kPrefix = "Backup waere nicht wiederherstellbar: ";

// at_most(100000) gives " (hoechstens 100000).".
std::string at_most(std::uint64_t limit) { return " (hoechstens " + std::to_string(limit) + ")."; }

}  // namespace

// Saturates instead of wrapping: (max - 1) + 5 gives max, and max still exceeds every limit.
std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Only the first failing check is reported, even if several limits are exceeded.
std::optional<std::string> restore_limit_violation(const ArchiveSizes& sizes) {
  if (sizes.entry_count > kMaxArchiveEntries) {
    return kPrefix + "zu viele Dateieintraege: " + std::to_string(sizes.entry_count) + at_most(kMaxArchiveEntries);
  }
  if (sizes.total_size > kMaxTotalUncompressedSize) {
    return kPrefix + "Gesamtgroesse " + std::to_string(sizes.total_size) + " Bytes" +
           at_most(kMaxTotalUncompressedSize);
  }
  if (sizes.manifest_size > kMaxManifestSize) {
    return kPrefix + std::string(kManifestEntryName) + " ist " + std::to_string(sizes.manifest_size) + " Bytes gross" +
           at_most(kMaxManifestSize);
  }
  if (sizes.data_size > kMaxDataSize) {
    return kPrefix + std::string(kDataEntryName) + " ist " + std::to_string(sizes.data_size) + " Bytes gross" +
           at_most(kMaxDataSize);
  }
  return std::nullopt;
}

}  // namespace tz::backup
