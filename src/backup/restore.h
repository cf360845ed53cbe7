#pragma once

// Replacing the installation's decks with a backup, in the order that keeps a way back at every
// step: validate the whole archive, write a safety backup of all decks beside the database, stage
// the images, write the rows in one transaction and check them, activate the images, commit. A
// restore of all decks writes its rows into a new database file, whose rename onto the live one
// is the commit.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "backup/live_folder.h"
#include "backup/restore_staging.h"
#include "common/file_descriptor.h"
#include "common/json.h"
#include "common/statement_bounds.h"
#include "database/sqlite.h"

namespace tz::backup {

struct RestoreRequest {
  std::string source_path;
  std::string database_path;
  std::string card_media_path;
  std::string deck_cover_path;
  std::string safety_exported_at;
  StatementBounds statement_bounds;
  // The image folders as the path check found them; found by their paths when not given.
  std::optional<LiveFolder> card_media_folder;
  std::optional<LiveFolder> deck_cover_folder;
  // The folder that holds the database as the path check opened it; null: found by the path.
  std::shared_ptr<const FileDescriptor> database_folder;
};

struct BackupRestoreResult {
  std::uint64_t deck_count = 0;
  std::uint64_t note_count = 0;
  std::uint64_t card_count = 0;
  std::uint64_t review_count = 0;
  std::uint64_t media_count = 0;
  std::string safety_backup_path;
};

// Moments inside the building and the putting in place of a new database, in this order.
enum class ReplacementStep { schema_written, rows_written, file_synced, live_prepared, live_replaced };

// Points between the steps of a restore where tests change the world to make a later step fail.
// The command never sets them.
struct RestoreHooks {
  std::function<void()> after_validation;
  std::function<void()> after_safety_backup;
  std::function<void()> after_staging;
  ActivationStepHook before_activation_step;
  std::function<void(db::Connection&)> before_commit;
  std::function<void()> after_commit;
  // Only a restore of all decks, which builds a new database file, passes these.
  std::function<void(ReplacementStep)> at_replacement_step;
};

// Throws CommandError with the message for the page. After a failure past the safety backup, the
// database and the live image folders are as before, unless the message says that the rollback of
// the files failed too.
BackupRestoreResult restore_backup(const RestoreRequest& request, const RestoreHooks& hooks = {});

// Every character other than an ASCII letter or digit becomes one "-".
std::string sanitize_file_stamp(std::string_view stamp);

// "tavori-learn-before-restore-<stamp>.tavori" in the database's folder.
std::filesystem::path safety_backup_path(const std::string& database_path, std::string_view stamp);

Json to_json(const BackupRestoreResult& result);

}  // namespace tz::backup
