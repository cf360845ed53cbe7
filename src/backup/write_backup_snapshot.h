#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "backup/opened_image_folders.h"
#include "common/file_descriptor.h"
#include "common/statement_bounds.h"

namespace tz::backup {

struct BackupExportResult {
  std::string target_path;
  std::uint64_t deck_count = 0;
  std::uint64_t note_count = 0;
  std::uint64_t card_count = 0;
  std::uint64_t review_count = 0;
  std::uint64_t media_count = 0;
};

// Writes a backup archive of the live database: all decks, or with a deck identifier (an empty one
// too) that one deck. The seven tables are read in one transaction that ends before any file is
// written. Throws CommandError with the message for the page; a file that already lies at the
// target path keeps its content on every failure. Blocks until the archive is complete; its statements
// are held to `bounds`. `target_folder`, when given, is the target's folder as the scope opened it;
// the images are read beneath `image_folders`; the database beneath `database_folder`, when given.
BackupExportResult write_backup_snapshot(const std::string& database_path, const std::string& card_media_path,
                                         const std::string& deck_cover_path, const std::string& target_path,
                                         const std::string& exported_at, const std::optional<std::string>& deck_id,
                                         StatementBounds bounds = {}, const FileDescriptor* target_folder = nullptr,
                                         OpenedImageFolders image_folders = {},
                                         const FileDescriptor* database_folder = nullptr);

}  // namespace tz::backup
