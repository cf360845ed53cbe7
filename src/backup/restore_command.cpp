#include <tuple>

#include "backup/backup_commands.h"
#include "backup/live_folder.h"
#include "backup/restore.h"

namespace tz::backup {

Json restore_tavori_learn_backup_command(const ArgumentReader& args) {
  RestoreRequest request;
  // Read through what the check opened, so a file put at the path since is not the one restored.
  const OpenedPath source = args.opened_path("sourcePath", PathRole::chosen_source);
  std::tie(request.database_path, request.database_folder) =
      args.database_path("databasePath", PathRole::data_database);
  // The image folders are set aside, replaced and put back beneath the folders the check opened.
  OpenedPath card_media = args.opened_path("cardMediaPath", PathRole::data_card_media);
  OpenedPath deck_covers = args.opened_path("deckCoverPath", PathRole::data_deck_covers);
  request.card_media_path = card_media.path;
  request.deck_cover_path = deck_covers.path;
  request.card_media_folder = live_folder_of(std::move(card_media));
  request.deck_cover_folder = live_folder_of(std::move(deck_covers));
  request.safety_exported_at = args.string("safetyExportedAt");
  // Every argument is checked before a missing archive is named.
  request.source_path = chosen_archive_name(source);
  request.statement_bounds = args.statement_bounds();
  return to_json(restore_backup(request));
}

}  // namespace tz::backup
