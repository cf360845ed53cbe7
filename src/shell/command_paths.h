#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ipc/path_policy.h"
#include "shell/app_folders.h"
#include "shell/services/fs_scope.h"

namespace tz::shell {

// The page's store of the saved data root, in the data folder.
inline constexpr std::string_view kBootstrapStore = "storage-bootstrap.json";

// Where the data of one installation lies.
struct DataLocation {
  std::filesystem::path database;
  std::filesystem::path card_media;
  std::filesystem::path deck_covers;
};

// The commands' path arguments against the page's scope: the data paths are those of the current
// data location, a new data root lies in a folder granted through the folder dialog, and the files
// the user chose lie in the scope (picked files included) and are never files the host keeps.
class CommandPaths : public PathPolicy {
 public:
  CommandPaths(const AppFolders& folders, const FsScope& scope);

  std::string resolve(std::string_view key, const std::string& path, PathRole role) const override;
  // Chosen files keep their descriptors: the source itself, the target's folder. Image folders and
  // a new data root keep the folder itself and the folder that holds it.
  OpenedPath open(std::string_view key, const std::string& path, PathRole role) const override;
  void made(const OpenedPath& target) const override;

  DataLocation default_location() const;
  // As the page resolves it: the saved custom root when its database is there and inside the
  // scope, else the default location.
  DataLocation current_location() const;
  // The image folders of the data root a database file belongs to: the default ones for the
  // default database, the root's own for a "tavori-learn.db" elsewhere; empty for any other file.
  DataLocation location_of(const std::filesystem::path& database) const;
  // The data root the page saved, as it saved it; none in default mode.
  std::optional<std::filesystem::path> saved_root() const;
  // The saved custom root's location while the scope holds it, its database there or not.
  std::optional<DataLocation> saved_location() const;
  // Whether `name` in `folder` is one of the installation's own files: a database of a data location
  // or a file beside it that belongs to it, a safety backup and, `with_images`, an image folder or
  // anything in one.
  bool is_own_file(const FileDescriptor& folder, const std::string& name, bool with_images) const;

  // Who finishes a restore that ended half way beside a database; a command's database argument
  // is handed to it before the command opens the file. Set once, before any command runs.
  using FinishRestore = std::function<void(const std::string& database)>;
  void finish_interrupted_restores_with(FinishRestore finish) { finish_restore_ = std::move(finish); }

 private:
  OpenedPath open_folder(std::string_view key, const std::string& path, PathRole role) const;
  OpenedPath open_database(std::string_view key, const std::string& path, PathRole role) const;
  void make_missing_parents(const std::string& path, std::string_view failed, bool granted_only) const;

  const AppFolders& folders_;
  const FsScope& scope_;
  FinishRestore finish_restore_;
};

}  // namespace tz::shell
