#include "backup/backup_commands.h"
#include "backup/restore.h"

namespace tz::backup {

Json restore_tavori_learn_backup_command(const ArgumentReader& args) {
  RestoreRequest request;
  // Read through what the check opened, so a file put at the path since is not the one restored.
  const OpenedPath source = args.opened_path("sourcePath", PathRole::chosen_source);
  request.source_path = source.source_name();
  request.database_path = args.path("databasePath", PathRole::data_database);
  request.card_media_path = args.path("cardMediaPath", PathRole::data_card_media);
  request.deck_cover_path = args.path("deckCoverPath", PathRole::data_deck_covers);
  request.safety_exported_at = args.string("safetyExportedAt");
  request.statement_bounds = args.statement_bounds();
  return to_json(restore_backup(request));
}

}  // namespace tz::backup
