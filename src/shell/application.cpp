#include "shell/application.h"

#include <glib.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "backup/restore_journal.h"
#include "commands/unconfirmed_root.h"
#include "common/pending_temporaries.h"
#include "database/sqlite.h"
#include "shell/assets/asset_server.h"
#include "shell/services/dialog_service.h"
#include "shell/services/fs_service.h"
#include "shell/services/path_service.h"
#include "shell/services/sql_service.h"
#include "shell/services/store_service.h"
#include "shell/unnamed_images.h"

namespace tz::shell {
namespace {

// A store or grants file whose replacement was cut off by a kill leaves its "<name>.json.tmp" sibling.
void remove_cut_off_replacements(const std::filesystem::path& folder, std::string_view prefix) noexcept {
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    std::error_code ignored;
    if (name.starts_with(prefix) && name.ends_with(".json.tmp") && it->is_regular_file(ignored))
      std::filesystem::remove(it->path(), ignored);
  }
}

}  // namespace

ApplicationContext build_application_context() {
  if (!has_index_page()) throw std::runtime_error("the embedded page has no index.html");
  ApplicationContext context{AppFolders::from_environment(), PermissionSet::for_main_window(), {}, {}};
  const auto& f = context.folders;
  context.scope_folders = {f.config, f.data, f.local_data, f.cache, f.log};
  // Beside the data folder, not inside it: the page must not be able to grant itself folders.
  context.grants_file =
      std::filesystem::path(g_get_user_data_dir()) / (std::string(kAppIdentifier) + ".granted-folders.json");
  context.pending_temporaries =
      std::filesystem::path(g_get_user_data_dir()) / (std::string(kAppIdentifier) + ".pending-temporaries");
  // SQLite reads this once, when it starts; its temporary files then stay in the program's own cache
  // folder instead of a shared $TMPDIR.
  std::error_code ignored;
  std::filesystem::create_directories(f.cache, ignored);
  ::setenv("SQLITE_TMPDIR", f.cache.c_str(), 1);
  return context;
}

ShellApplication::ShellApplication(ApplicationContext context, DialogBackend& dialogs, OpenerBackend& opener)
    : context_(std::move(context)),
      scope_(context_.scope_folders, context_.grants_file,
             std::filesystem::path(context_.folders.data) / kBootstrapStore, context_.pending_temporaries),
      command_paths_(context_.folders, scope_),
      router_(executor_, context_.permissions, &command_paths_, {&command_stop_, context_.command_step_limit}),
      executor_() {
  // Before any thread of the window or a service can use SQLite.
  db::initialise_sqlite();
  // Before any command can run: what a killed run left outside the app's folders goes first.
  set_pending_temporaries_folder(context_.pending_temporaries);
  remove_abandoned_temporaries();
  remove_unconfirmed_roots(command_paths_.saved_root());
  remove_cut_off_replacements(context_.folders.data, "");
  remove_cut_off_replacements(context_.grants_file.parent_path(), context_.grants_file.filename().string());
  router_.register_service("store", std::make_unique<StoreService>(executor_, context_.folders.data));
  router_.register_service("dialog", std::make_unique<DialogService>(executor_, dialogs, scope_));
  router_.register_service("opener", std::make_unique<OpenerService>(executor_, opener, scope_));
  router_.register_service("fs", std::make_unique<FsService>(
                                     executor_, context_.folders, scope_,
                                     [this](const FileDescriptor& folder, const std::string& name, bool with_images) {
                                       return command_paths_.is_own_file(folder, name, with_images);
                                     }));
  // Opening a moved root's database takes the copy into use. An interrupted restore is finished on
  // the folders of the data root the database belongs to, whatever its journal says.
  auto finish_restore = [this](const std::string& database) {
    confirm_root_of_database(database);
    DataLocation location = command_paths_.location_of(database);
    backup::finish_interrupted_restore(database, location.card_media, location.deck_covers,
                                       {&command_stop_, context_.command_step_limit});
    // Once a run: later opens follow a restore or a move that set the folders up as its rows say.
    if (first_open_this_run(database))
      remove_unnamed_images(database, location, {&command_stop_, context_.command_step_limit});
  };
  command_paths_.finish_interrupted_restores_with([this](const std::string& database) {
    DataLocation location = command_paths_.location_of(database);
    backup::finish_interrupted_restore(database, location.card_media, location.deck_covers,
                                       {&command_stop_, context_.command_step_limit});
  });
  auto sql = std::make_unique<SqlService>(context_.folders.config, scope_, finish_restore);
  sql_ = sql.get();
  router_.register_service("sql", std::move(sql));
  router_.register_service("path", std::make_unique<PathService>(context_.folders));
}

ShellApplication::~ShellApplication() { stop_statements(); }

void ShellApplication::page_document_requested() { sql_->end_abandoned_transactions(); }

bool ShellApplication::first_open_this_run(const std::string& database) {
  std::lock_guard lock(opened_mutex_);
  return opened_databases_.insert(database).second;
}

void ShellApplication::stop_statements() {
  command_stop_.request();
  sql_->stop_statements();
}

}  // namespace tz::shell
