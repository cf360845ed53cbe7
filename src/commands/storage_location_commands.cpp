/*
 * Turns three page commands into storage moves. Each reads its named path arguments through
 * opened_path with the PathRole that argument must fit, passes them to the OpenedPath overload in
 * storage_location.h and answers with a null Json. A thrown CommandError is not caught here.
 */
#include "commands/storage_location_commands.h"

#include "commands/storage_location.h"

namespace tz {

// The folders and database files are reached through what the check opened, not looked up by their paths again.
Json migrate_storage_files_command(const ArgumentReader& args) {
  // Every path is opened before any copying starts, so the move works on what was checked.
  auto source_database = args.opened_path("sourceDatabase", PathRole::data_database);
  auto source_media = args.opened_path("sourceMedia", PathRole::data_card_media);
  auto source_covers = args.opened_path("sourceCovers", PathRole::data_deck_covers);
  auto target_root = args.opened_path("targetRoot", PathRole::new_data_root);
  migrate_storage_files(source_database, source_media, source_covers, target_root);
  return nullptr;
}

Json restore_storage_files_command(const ArgumentReader& args) {
  auto source_database = args.opened_path("sourceDatabase", PathRole::data_database);
  auto source_media = args.opened_path("sourceMedia", PathRole::data_card_media);
  auto source_covers = args.opened_path("sourceCovers", PathRole::data_deck_covers);
  // The targets are checked under the default_ roles and the sources under the data_ roles.
  auto target_database = args.opened_path("targetDatabase", PathRole::default_database);
  auto target_media = args.opened_path("targetMedia", PathRole::default_card_media);
  auto target_covers = args.opened_path("targetCovers", PathRole::default_deck_covers);
  restore_storage_files(source_database, source_media, source_covers, target_database, target_media, target_covers);
  return nullptr;
}

Json rollback_default_database_command(const ArgumentReader& args) {
  rollback_default_database(args.opened_path("targetDatabase", PathRole::default_database));
  return nullptr;
}

}  // namespace tz
