/*
 * Adapts the storage-location operations to the command signature: each handler reads its named
 * string arguments from the reader in a fixed order, passes them on, and answers null, so failures
 * leave as exceptions.
 */
#include "lib/storage_location_commands.h"

#include "lib/storage_location.h"

namespace tz {

Json migrate_storage_files_command(const ArgumentReader& args) {
  auto source_database = args.string("sourceDatabase");
  auto source_media = args.string("sourceMedia");
  auto source_covers = args.string("sourceCovers");
  auto target_root = args.string("targetRoot");
  migrate_storage_files(source_database, source_media, source_covers, target_root);
  return nullptr;
}

// The three source paths come before the three target paths, the order restore_storage_files takes
// them in.
Json restore_storage_files_command(const ArgumentReader& args) {
  auto source_database = args.string("sourceDatabase");
  auto source_media = args.string("sourceMedia");
  auto source_covers = args.string("sourceCovers");
  auto target_database = args.string("targetDatabase");
  auto target_media = args.string("targetMedia");
  auto target_covers = args.string("targetCovers");
  restore_storage_files(source_database, source_media, source_covers, target_database, target_media, target_covers);
  return nullptr;
}

Json rollback_default_database_command(const ArgumentReader& args) {
  rollback_default_database(args.string("targetDatabase"));
  return nullptr;
}

}  // namespace tz
