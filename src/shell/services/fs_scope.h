#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tz::shell {

// The paths the page may touch: the application folders, folders granted through the folder
// dialog (kept in a file outside the scope, so the page cannot widen its own reach), and, for
// this run only, the exact files picked in the open and save dialogs. A few files the host keeps
// are never written by the page, wherever a grant reaches: the grants file, the bootstrap store
// (written only through the store service) and restore journals.
class FsScope {
 public:
  FsScope(std::vector<std::filesystem::path> app_folders, std::filesystem::path grants_file,
          std::filesystem::path bootstrap_store = {});

  // Whether an absolute path lies inside the scope, judged by whole components after symlinks
  // are resolved.
  bool allows(const std::filesystem::path& path) const;
  // Whether an absolute path lies in a folder granted through the folder dialog.
  bool granted_folder_holds(const std::filesystem::path& path) const;
  // Why the page may not create or replace the absolute `path` (the text after the path in a
  // refusal); nullopt when it may.
  std::optional<std::string> write_refusal(const std::filesystem::path& path) const;
  // The same for removing `path` with everything below it.
  std::optional<std::string> removal_refusal(const std::filesystem::path& path) const;
  void grant_folder(const std::filesystem::path& folder, bool recursive);
  void grant_file(const std::filesystem::path& file);

 private:
  struct Grant {
    std::filesystem::path path;
    bool recursive;
  };
  struct KeptFile {
    std::filesystem::path path;
    const char* name;
    const char* rule;
  };
  void load_grants();
  void save_grants() const;

  std::filesystem::path grants_file_;
  std::vector<KeptFile> kept_files_;
  mutable std::mutex mutex_;
  std::vector<Grant> folders_;
  std::vector<Grant> persisted_;
  std::vector<std::filesystem::path> files_;
};

// The real location of a path: symlinks of the existing part resolved, the rest normalised.
std::filesystem::path resolve_real_path(const std::filesystem::path& path);
// Where a write to `path` lands: the parent folder resolved and a final link followed, also one
// whose target does not exist yet (opening with O_CREAT would create that target). Throws
// std::system_error (ELOOP) for a chain of links that does not end.
std::filesystem::path resolve_write_target(const std::filesystem::path& path);
// Refuses a path holding a NUL character, which the system would cut the path at.
void refuse_nul(const std::string& path);
// Whether `path` equals `root` or lies below it, comparing whole components.
bool is_within(const std::filesystem::path& path, const std::filesystem::path& root);
// Whether a component of `path` is named like a restore journal ("<database>.restore-journal").
bool names_restore_journal(const std::filesystem::path& path);

}  // namespace tz::shell
