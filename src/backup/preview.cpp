#include "backup/preview.h"

#include <exception>

#include "backup/backup_validation.h"
#include "common/command_error.h"

namespace tz::backup {

BackupPreview preview_backup(const std::string& source_path) {
  ValidatedBackup backup;
  try {
    backup = read_and_validate_backup(source_path);
  } catch (const CommandError&) {
    throw;
  } catch (const std::exception& error) {
    throw CommandError(std::string("Backup-Pruefung ist fehlgeschlagen: ") + error.what());
  }
  const BackupManifestFile& manifest = backup.manifest;
  BackupPreview preview;
  preview.version = manifest.version;
  preview.appVersion = manifest.appVersion;
  preview.exportedAt = manifest.exportedAt;
  preview.scope = manifest.scope;
  preview.includesLearningProgress = manifest.includesLearningProgress;
  preview.deckCount = backup.data.decks.size();
  preview.noteCount = backup.data.notes.size();
  preview.cardCount = backup.data.cards.size();
  preview.reviewCount = backup.data.reviews.size();
  preview.mediaCount = manifest.counts.mediaCount;
  if (manifest.scope == kScopeDeck && !backup.data.decks.empty()) preview.deckName = backup.data.decks.front().name;
  return preview;
}

Json to_json(const BackupPreview& preview) {
  Json answer = Json::object();
  answer["version"] = preview.version;
  answer["appVersion"] = preview.appVersion;
  answer["exportedAt"] = preview.exportedAt;
  answer["scope"] = preview.scope;
  answer["includesLearningProgress"] = preview.includesLearningProgress;
  answer["deckCount"] = preview.deckCount;
  answer["noteCount"] = preview.noteCount;
  answer["cardCount"] = preview.cardCount;
  answer["reviewCount"] = preview.reviewCount;
  answer["mediaCount"] = preview.mediaCount;
  answer["deckName"] = preview.deckName ? Json(*preview.deckName) : Json(nullptr);
  return answer;
}

}  // namespace tz::backup
