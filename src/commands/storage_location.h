#pragma once

#include <filesystem>

#include "ipc/path_policy.h"

namespace tz {

// Moving an installation's data (database file, "media", "deck-covers") between the default places
// and a custom data root. Everything is copied, never moved: the sources stay as they are.
// Every failure throws CommandError with the German message the page shows unchanged.

// Merges source into target (created with its parents). A missing source is nothing to copy. Links are
// followed while they stay inside source; one that leads elsewhere fails the copy. The moves allow
// links between their two source image folders.
void copy_dir_recursive(const std::filesystem::path& source, const std::filesystem::path& target);

void migrate_storage_files(const std::filesystem::path& source_database, const std::filesystem::path& source_media,
                           const std::filesystem::path& source_covers, const std::filesystem::path& target_root);
// The same with the paths as the check opened them: the sources are read through the folders themselves
// and the database beneath the folder that holds it, and the new root is built and renamed beneath the
// folder that holds it.
void migrate_storage_files(const OpenedPath& source_database, const OpenedPath& source_media,
                           const OpenedPath& source_covers, const OpenedPath& target_root);

void restore_storage_files(const std::filesystem::path& source_database, const std::filesystem::path& source_media,
                           const std::filesystem::path& source_covers, const std::filesystem::path& target_database,
                           const std::filesystem::path& target_media, const std::filesystem::path& target_covers);
// The same with the paths as the check opened them: the sources are read through the folders themselves
// and the database beneath the folder that holds it, the targets are merged into and replaced beneath
// the folders that hold them.
void restore_storage_files(const OpenedPath& source_database, const OpenedPath& source_media,
                           const OpenedPath& source_covers, const OpenedPath& target_database,
                           const OpenedPath& target_media, const OpenedPath& target_covers);

// Puts "tavori-learn.db.before-restore.bak" back in place of the default database, if there is one.
void rollback_default_database(const std::filesystem::path& target_database);
// The same beneath the folder the path check opened.
void rollback_default_database(const OpenedPath& target_database);

}  // namespace tz
