#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tz::backup {

struct BackupExportResult {
  std::string targetPath;
  std::uint64_t deckCount = 0;
  std::uint64_t noteCount = 0;
  std::uint64_t cardCount = 0;
  std::uint64_t reviewCount = 0;
  std::uint64_t mediaCount = 0;
};

// Writes a backup archive of the live database: all decks, or with a deck identifier (an empty one
// too) that one deck. The seven tables are read in one transaction that ends before any file is
// written. Throws CommandError with the message for the page; a file that already lies at the
// target path keeps its content on every failure. Blocks until the archive is complete.
BackupExportResult write_backup_snapshot(const std::string& database_path, const std::string& card_media_path,
                                         const std::string& deck_cover_path, const std::string& target_path,
                                         const std::string& exported_at, const std::optional<std::string>& deck_id);

}  // namespace tz::backup
