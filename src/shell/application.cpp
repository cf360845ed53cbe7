#include "shell/application.h"

#include <glib.h>

#include <stdexcept>

#include "backup/restore_journal.h"
#include "shell/assets/asset_server.h"
#include "shell/services/dialog_service.h"
#include "shell/services/fs_service.h"
#include "shell/services/path_service.h"
#include "shell/services/sql_service.h"
#include "shell/services/store_service.h"

namespace tz::shell {

ApplicationContext build_application_context() {
  if (!has_index_page()) throw std::runtime_error("the embedded page has no index.html");
  ApplicationContext context{AppFolders::from_environment(), PermissionSet::for_main_window(), {}, {}};
  const auto& f = context.folders;
  context.scope_folders = {f.config, f.data, f.local_data, f.cache, f.log};
  // Beside the data folder, not inside it: the page must not be able to grant itself folders.
  context.grants_file =
      std::filesystem::path(g_get_user_data_dir()) / (std::string(kAppIdentifier) + ".granted-folders.json");
  return context;
}

ShellApplication::ShellApplication(ApplicationContext context, DialogBackend& dialogs, OpenerBackend& opener)
    : context_(std::move(context)),
      scope_(context_.scope_folders, context_.grants_file,
             std::filesystem::path(context_.folders.data) / kBootstrapStore),
      command_paths_(context_.folders, scope_),
      router_(executor_, context_.permissions, &command_paths_),
      executor_() {
  router_.register_service("store", std::make_unique<StoreService>(executor_, context_.folders.data));
  router_.register_service("dialog", std::make_unique<DialogService>(executor_, dialogs, scope_));
  router_.register_service("opener", std::make_unique<OpenerService>(executor_, opener));
  router_.register_service("fs", std::make_unique<FsService>(executor_, context_.folders, scope_));
  // An interrupted restore is finished on the folders of the data root the database belongs to,
  // whatever its journal says.
  auto finish_restore = [this](const std::string& database) {
    DataLocation location = command_paths_.location_of(database);
    backup::finish_interrupted_restore(database, location.card_media, location.deck_covers);
  };
  router_.register_service("sql", std::make_unique<SqlService>(context_.folders.config, scope_, finish_restore));
  router_.register_service("path", std::make_unique<PathService>(context_.folders));
}

ShellApplication::~ShellApplication() = default;

}  // namespace tz::shell
