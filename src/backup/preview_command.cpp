#include "backup/backup_commands.h"
#include "backup/preview.h"

namespace tz::backup {

Json preview_tavori_learn_backup_command(const ArgumentReader& args) {
  // Read through what the check opened, so a file put at the path since is not the one read.
  const OpenedPath source = args.opened_path("sourcePath", PathRole::chosen_source);
  return to_json(preview_backup(chosen_archive_name(source)));
}

}  // namespace tz::backup
