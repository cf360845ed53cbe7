/*
 * Checks a backup archive with check_backup and turns the checked manifest and counts into the
 * preview the page shows, then into its JSON answer.
 */
#include "backup/preview.h"

#include <exception>

#include "backup/backup_validation.h"
#include "common/command_error.h"
#include "common/free_heap.h"

namespace tz::backup {

BackupPreview preview_backup(const std::string& source_path) {
  // The whole backup is decoded to count it; what that took goes back once it is freed.
  const ReleaseFreeHeapAtEnd release_heap;
  CheckedBackup backup;
  try {
    backup = check_backup(source_path);
  } catch (const CommandError&) {
    throw;
  } catch (const std::exception& error) {
    throw CommandError("Backup-Pruefung ist fehlgeschlagen", error);
  }
  const BackupManifestFile& manifest = backup.manifest;
  BackupPreview preview;
  preview.version = manifest.version;
  preview.app_version = manifest.app_version;
  preview.exported_at = manifest.exported_at;
  preview.scope = manifest.scope;
  preview.includes_learning_progress = manifest.includes_learning_progress;
  // Decks are kept whole in the lists, so their count is the list size; notes, cards and reviews
  // were only counted during the check.
  preview.deck_count = backup.lists.decks.size();
  preview.note_count = backup.note_count;
  preview.card_count = backup.card_count;
  preview.review_count = backup.review_count;
  preview.media_count = manifest.counts.media_count;
  // Only a deck backup with at least one deck names it, by the first deck; otherwise deck_name
  // stays empty and to_json writes null.
  if (manifest.scope == kScopeDeck && !backup.lists.decks.empty()) preview.deck_name = backup.lists.decks.front().name;
  return preview;
}

Json to_json(const BackupPreview& preview) {
  Json answer = Json::object();
  answer["version"] = preview.version;
  answer["appVersion"] = preview.app_version;
  answer["exportedAt"] = preview.exported_at;
  answer["scope"] = preview.scope;
  answer["includesLearningProgress"] = preview.includes_learning_progress;
  answer["deckCount"] = preview.deck_count;
  answer["noteCount"] = preview.note_count;
  answer["cardCount"] = preview.card_count;
  answer["reviewCount"] = preview.review_count;
  answer["mediaCount"] = preview.media_count;
  answer["deckName"] = preview.deck_name ? Json(*preview.deck_name) : Json(nullptr);
  return answer;
}

}  // namespace tz::backup
