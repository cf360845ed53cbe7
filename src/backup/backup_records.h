#pragma once

// The records of a backup archive as both documents hold them. Members are their JSON keys in
// snake case, declared in the order in which the writer emits them; the reader decodes into the
// same structs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/app_version.h"

namespace tz::backup {

inline constexpr std::string_view kBackupFormat = "tavori-learn-backup";
inline constexpr std::uint32_t kBackupVersion = 2;
using tz::kAppVersion;

inline constexpr std::string_view kScopeAll = "all";
inline constexpr std::string_view kScopeDeck = "deck";

inline constexpr std::string_view kManifestEntryName = "manifest.json";
inline constexpr std::string_view kDataEntryName = "data.json";
inline constexpr std::string_view kMediaFolderName = "media";
inline constexpr std::string_view kDeckCoverFolderName = "deck-covers";

// What a reader accepts; the writer refuses to produce anything beyond it.
inline constexpr std::uint64_t kMaxArchiveEntries = 100'000;
inline constexpr std::uint64_t kMaxTotalUncompressedSize = 8ULL * 1024 * 1024 * 1024;
inline constexpr std::uint64_t kMaxManifestSize = 1024 * 1024;
// The largest entry written without the large-file option: 0xFFFFFFFF itself would mean "look in
// the ZIP64 field". A heavy learner's four million reviews make a document of about 2.3 GB.
inline constexpr std::uint64_t kMaxDataSize = 0xFFFFFFFE;

struct BackupCounts {
  std::uint64_t subject_area_count = 0;
  std::uint64_t deck_count = 0;
  std::uint64_t note_count = 0;
  std::uint64_t card_count = 0;
  std::uint64_t review_count = 0;
  std::uint64_t media_count = 0;

  bool operator==(const BackupCounts&) const = default;
};

struct BackupManifestFile {
  std::string format;
  std::uint32_t version = 0;
  std::string app_version;
  std::string exported_at;
  std::string scope;
  bool includes_learning_progress = false;
  BackupCounts counts;

  bool operator==(const BackupManifestFile&) const = default;
};

struct BackupSubjectArea {
  std::string id;
  std::string name;
  std::int64_t sort_order = 0;
  std::string created_at;

  bool operator==(const BackupSubjectArea&) const = default;
};

struct BackupDeck {
  std::string id;
  std::string name;
  std::string description;
  std::string created_at;
  std::optional<std::string> subject_area_id;
  std::int64_t sort_order = 0;
  std::optional<std::string> cover_path;
  std::optional<std::string> cover_mime_type;
  std::optional<std::string> cover_original_name;

  bool operator==(const BackupDeck&) const = default;
};

struct BackupNote {
  std::string id;
  std::string deck_id;
  std::string card_type;
  std::string content_json;
  std::string created_at;
  std::string updated_at;

  bool operator==(const BackupNote&) const = default;
};

struct BackupCard {
  std::string id;
  std::string deck_id;
  std::string front;
  std::string back;
  std::string created_at;
  std::optional<std::string> fsrs_state;
  std::optional<std::string> next_review_at;
  std::optional<std::string> last_review_at;
  std::optional<std::string> note_id;
  std::optional<std::string> template_key;

  bool operator==(const BackupCard&) const = default;
};

struct BackupReview {
  std::string id;
  std::string card_id;
  std::int64_t rating = 0;
  std::string reviewed_at;
  std::string scheduled_at;
  std::int64_t state_before = 0;
  std::int64_t state_after = 0;
  std::string log_json;

  bool operator==(const BackupReview&) const = default;
};

struct BackupCardMedia {
  std::string id;
  std::string card_id;
  std::string side;
  std::string relative_path;
  std::string mime_type;
  std::string original_name;
  std::int64_t sort_order = 0;

  bool operator==(const BackupCardMedia&) const = default;
};

struct BackupNoteMedia {
  std::string id;
  std::string note_id;
  std::string role;
  std::string relative_path;
  std::string mime_type;
  std::string original_name;
  std::int64_t sort_order = 0;

  bool operator==(const BackupNoteMedia&) const = default;
};

struct BackupData {
  std::vector<BackupSubjectArea> subject_areas;
  std::vector<BackupDeck> decks;
  std::vector<BackupNote> notes;
  std::vector<BackupCard> cards;
  std::vector<BackupReview> reviews;
  std::vector<BackupCardMedia> card_media;
  std::vector<BackupNoteMedia> note_media;

  bool operator==(const BackupData&) const = default;
};

}  // namespace tz::backup
