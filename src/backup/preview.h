#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/json.h"

namespace tz::backup {

// What the page shows of a backup before the user confirms a restore.
struct BackupPreview {
  std::uint32_t version = 0;
  std::string app_version;
  std::string exported_at;
  std::string scope;
  bool includes_learning_progress = false;
  std::uint64_t deck_count = 0;
  std::uint64_t note_count = 0;
  std::uint64_t card_count = 0;
  std::uint64_t review_count = 0;
  std::uint64_t media_count = 0;
  std::optional<std::string> deck_name;  // the one deck's name in a deck backup
};

// Reads and validates the archive exactly as a restore does; reads nothing else and writes nothing.
// Throws CommandError with the validation's message.
BackupPreview preview_backup(const std::string& source_path);

Json to_json(const BackupPreview& preview);

}  // namespace tz::backup
