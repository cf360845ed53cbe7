#include "backup/backup_commands.h"
#include "backup/write_backup_snapshot.h"

namespace tz::backup {

Json export_tavori_learn_backup_command(const ArgumentReader& args) {
  const std::string database_path = args.path("databasePath", PathRole::data_database);
  const std::string card_media_path = args.path("cardMediaPath", PathRole::data_card_media);
  const std::string deck_cover_path = args.path("deckCoverPath", PathRole::data_deck_covers);
  const OpenedPath target = args.opened_path("targetPath", PathRole::chosen_target);
  const std::string& target_path = target.path;
  const std::optional<std::string> deck_id = args.optional_string("deckId");
  const std::string exported_at = args.string("exportedAt");

  const BackupExportResult result =
      write_backup_snapshot(database_path, card_media_path, deck_cover_path, target_path, exported_at, deck_id,
                            args.statement_bounds(), target.folder.valid() ? &target.folder : nullptr);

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
