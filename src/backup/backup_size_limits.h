#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tz::backup {

// What an archive would declare to a reader.
struct ArchiveSizes {
  std::uint64_t entry_count = 0;
  std::uint64_t total_size = 0;  // uncompressed, all entries
  std::uint64_t manifest_size = 0;
  std::uint64_t data_size = 0;
};

// The message for an archive that the backup reader would refuse because of its limits, or
// nothing; the checks run in the reader's order.
std::optional<std::string> restore_limit_violation(const ArchiveSizes& sizes);

// a + b, saturating at the largest value instead of wrapping.
std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b);

}  // namespace tz::backup
