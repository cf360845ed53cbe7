/*
 * Exports the database and both image folders into a backup at the chosen target, optionally only
 * one deck, reading images beneath the folders the path check opened, and answers with the target
 * path and the counts written.
 */
#include "backup/backup_commands.h"
#include "backup/opened_image_folders.h"
#include "backup/write_backup_snapshot.h"

namespace tz::backup {

Json export_tavori_learn_backup_command(const ArgumentReader& args) {
  const auto [database_path, database_folder] = args.database_path("databasePath", PathRole::data_database);
  // The images are read beneath the folders the check opened, not looked up by their paths again.
  const OpenedPath card_media = args.opened_path("cardMediaPath", PathRole::data_card_media);
  const OpenedPath deck_covers = args.opened_path("deckCoverPath", PathRole::data_deck_covers);
  const OpenedPath target = args.opened_path("targetPath", PathRole::chosen_target);
  const std::string& target_path = target.path;
  const std::optional<std::string> deck_id = args.optional_string("deckId");
  const std::string exported_at = args.string("exportedAt");

  // The target's holding folder is passed only when the check opened one, otherwise null.
  const BackupExportResult result =
      write_backup_snapshot(database_path, card_media.path, deck_covers.path, target_path, exported_at, deck_id,
                            args.statement_bounds(), target.folder.valid() ? &target.folder : nullptr,
                            opened_image_folders(card_media, deck_covers), database_folder.get());
  // Reached only after the snapshot returned; any throw above skips it.
  args.made(target);

  Json answer = Json::object();
  answer["targetPath"] = result.target_path;
  answer["deckCount"] = result.deck_count;
  answer["noteCount"] = result.note_count;
  answer["cardCount"] = result.card_count;
  answer["reviewCount"] = result.review_count;
  answer["mediaCount"] = result.media_count;
  return answer;
}

}  // namespace tz::backup
