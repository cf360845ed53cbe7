#pragma once

// The file side of a restore. Before any row changes, the backup's images are extracted into a
// private staging folder beside a copy of the live image folders; after the rows are written the
// images are brought into the live folders, and after a failure the live folders are rebuilt from
// the copies. Every failure throws CommandError with the message for the page.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/backup_records.h"
#include "backup/live_folder.h"
#include "zip/zip_reader.h"

namespace tz::backup {

struct StagedRestore {
  std::filesystem::path root;
  std::filesystem::path staged_media;
  std::filesystem::path staged_covers;
  std::filesystem::path current_media;
  std::filesystem::path current_covers;
  LiveFolder live_media;
  LiveFolder live_covers;
  bool media_existed = false;
  bool covers_existed = false;
};

// Called before each step of the activation with the step's number, counted from 1. Only tests
// pass one, to change the live folders between two steps.
using ActivationStepHook = std::function<void(const StagedRestore&, int step)>;

// Where restores stage their files: beneath the program's own folder for work in progress once the
// host has set one, so that the host reads no environment variable; a caller without one (a tool, a
// test) gets the system's temporary folder. Made when missing.
std::filesystem::path restore_staging_parent(std::error_code& error);

// Creates the staging root (exclusively, mode 0700) inside the system's temporary folder, copies the
// live folders and extracts every image the data references, each entry once. Never touches the
// live folders; removes its own root again when it fails.
StagedRestore stage_restore_files(const std::string& source_path, const BackupData& data, LiveFolder card_media,
                                  LiveFolder deck_covers);
// The same with the live folders found by their paths.
StagedRestore stage_restore_files(const std::string& source_path, const BackupData& data,
                                  const std::string& card_media_path, const std::string& deck_cover_path);

// Scope "deck" merges the staged images into the live folders; scope "all" replaces the live
// folders with them. Either way each live folder is first moved to its set-aside place
// (restore_journal.h), where it stays untouched until the restore ends. The live folders are
// reached only beneath the folders that hold them; a link found in their place is not followed.
void activate_staged_files(const StagedRestore& staged, std::string_view scope, const ActivationStepHook& hook = {});

// Rebuilds the live folders as they were at staging time: a set-aside folder is moved back, else
// the staged copy is copied in; a folder that did not exist is removed.
void rollback_restored_files(const StagedRestore& staged);

// Removes the staging root with everything in it; errors are ignored.
void remove_staging_folder(const StagedRestore& staged) noexcept;

// Copies the tree of `source` into `target`, replacing same-named files and keeping all others.
// A missing source copies nothing; links are followed, dangling links skipped.
void copy_folder_recursive(const std::filesystem::path& source, const std::filesystem::path& target);

// Copies the live folder into `copy`, following links only into `image_folders`; false when the live
// folder does not exist.
bool preserve_current_folder(const LiveFolder& live, const std::filesystem::path& copy,
                             const std::vector<std::filesystem::path>& image_folders);

// Removes a folder with its tree, or a file; a path that is not there is no error.
void remove_path(const std::filesystem::path& path);

// Streams one entry's bytes into a new file at `target`, checked against its size and CRC-32.
void extract_archive_entry(const zip::ZipReader& archive, std::string_view entry_name,
                           const std::filesystem::path& target);

}  // namespace tz::backup
