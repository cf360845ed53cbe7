#include "backup/backup_commands.h"
#include "backup/preview.h"

namespace tz::backup {

Json preview_tavori_learn_backup_command(const ArgumentReader& args) {
  const std::string source_path = args.path("sourcePath", PathRole::chosen_source);
  return to_json(preview_backup(source_path));
}

}  // namespace tz::backup
