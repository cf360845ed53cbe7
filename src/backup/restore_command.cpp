#include "backup/backup_commands.h"
#include "backup/restore.h"

namespace tz::backup {

Json restore_tavori_learn_backup_command(const ArgumentReader& args) {
  RestoreRequest request;
  request.source_path = args.string("sourcePath");
  request.database_path = args.string("databasePath");
  request.card_media_path = args.string("cardMediaPath");
  request.deck_cover_path = args.string("deckCoverPath");
  request.safety_exported_at = args.string("safetyExportedAt");
  return to_json(restore_backup(request));
}

}  // namespace tz::backup
