#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/json.h"

namespace tz::backup {

// What the page shows of a backup before the user confirms a restore.
struct BackupPreview {
  std::uint32_t version = 0;
  std::string appVersion;
  std::string exportedAt;
  std::string scope;
  bool includesLearningProgress = false;
  std::uint64_t deckCount = 0;
  std::uint64_t noteCount = 0;
  std::uint64_t cardCount = 0;
  std::uint64_t reviewCount = 0;
  std::uint64_t mediaCount = 0;
  std::optional<std::string> deckName;  // the one deck's name in a deck backup
};

// Reads and validates the archive exactly as a restore does; reads nothing else and writes nothing.
// Throws CommandError with the validation's message.
BackupPreview preview_backup(const std::string& source_path);

Json to_json(const BackupPreview& preview);

}  // namespace tz::backup
