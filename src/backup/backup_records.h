#pragma once

// The records of a backup archive as both documents hold them. Members are named after their JSON
// keys and declared in the order in which the writer emits them; the reader decodes into the same
// structs.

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
inline constexpr std::uint64_t kMaxDataSize = 256 * 1024 * 1024;

struct BackupCounts {
  std::uint64_t subjectAreaCount = 0;
  std::uint64_t deckCount = 0;
  std::uint64_t noteCount = 0;
  std::uint64_t cardCount = 0;
  std::uint64_t reviewCount = 0;
  std::uint64_t mediaCount = 0;

  bool operator==(const BackupCounts&) const = default;
};

struct BackupManifestFile {
  std::string format;
  std::uint32_t version = 0;
  std::string appVersion;
  std::string exportedAt;
  std::string scope;
  bool includesLearningProgress = false;
  BackupCounts counts;

  bool operator==(const BackupManifestFile&) const = default;
};

struct BackupSubjectArea {
  std::string id;
  std::string name;
  std::int64_t sortOrder = 0;
  std::string createdAt;

  bool operator==(const BackupSubjectArea&) const = default;
};

struct BackupDeck {
  std::string id;
  std::string name;
  std::string description;
  std::string createdAt;
  std::optional<std::string> subjectAreaId;
  std::int64_t sortOrder = 0;
  std::optional<std::string> coverPath;
  std::optional<std::string> coverMimeType;
  std::optional<std::string> coverOriginalName;

  bool operator==(const BackupDeck&) const = default;
};

struct BackupNote {
  std::string id;
  std::string deckId;
  std::string cardType;
  std::string contentJson;
  std::string createdAt;
  std::string updatedAt;

  bool operator==(const BackupNote&) const = default;
};

struct BackupCard {
  std::string id;
  std::string deckId;
  std::string front;
  std::string back;
  std::string createdAt;
  std::optional<std::string> fsrsState;
  std::optional<std::string> nextReviewAt;
  std::optional<std::string> lastReviewAt;
  std::optional<std::string> noteId;
  std::optional<std::string> templateKey;

  bool operator==(const BackupCard&) const = default;
};

struct BackupReview {
  std::string id;
  std::string cardId;
  std::int64_t rating = 0;
  std::string reviewedAt;
  std::string scheduledAt;
  std::int64_t stateBefore = 0;
  std::int64_t stateAfter = 0;
  std::string logJson;

  bool operator==(const BackupReview&) const = default;
};

struct BackupCardMedia {
  std::string id;
  std::string cardId;
  std::string side;
  std::string relativePath;
  std::string mimeType;
  std::string originalName;
  std::int64_t sortOrder = 0;

  bool operator==(const BackupCardMedia&) const = default;
};

struct BackupNoteMedia {
  std::string id;
  std::string noteId;
  std::string role;
  std::string relativePath;
  std::string mimeType;
  std::string originalName;
  std::int64_t sortOrder = 0;

  bool operator==(const BackupNoteMedia&) const = default;
};

struct BackupData {
  std::vector<BackupSubjectArea> subjectAreas;
  std::vector<BackupDeck> decks;
  std::vector<BackupNote> notes;
  std::vector<BackupCard> cards;
  std::vector<BackupReview> reviews;
  std::vector<BackupCardMedia> cardMedia;
  std::vector<BackupNoteMedia> noteMedia;

  bool operator==(const BackupData&) const = default;
};

}  // namespace tz::backup
