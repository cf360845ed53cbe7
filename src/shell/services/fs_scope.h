#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/file_descriptor.h"
#include "common/open_beneath.h"

namespace tz::shell {

// What a request means to do with the entry it names.
enum class Reach {
  look,    // read or reveal: links below the root are followed
  write,   // create or replace: a final link is followed while it stays below the root
  remove,  // remove: a final link is removed itself
};

// One entry of the scope as the kernel resolved it beneath the root that holds it. The operation
// acts on these descriptors; the path text is never looked up again.
struct ScopedEntry {
  std::filesystem::path shown;  // the path as the request wrote it, for messages
  // look: the entry itself (O_PATH), invalid when it does not exist.
  FileDescriptor target;
  // write and remove: the folder that holds the entry (O_PATH) and the entry's name in it.
  FileDescriptor folder;
  std::string name;
  bool picked = false;  // the exact file picked in a dialog

  bool exists() const { return target.valid(); }
  // Where the entry lies now, links resolved; for write and remove the folder's place and the name.
  std::filesystem::path real_path() const;
};

// The paths the page may touch: the application folders, folders granted through the folder dialog
// (kept in a file outside the scope with their device and inode, so the page cannot widen its own
// reach and a folder put in a granted one's place is not taken for it) and, for this run only, the
// exact files picked in the open and save dialogs. Each root is opened once and pinned; requests
// resolve beneath its descriptor. A few entries the host keeps are never written or removed by the
// page, wherever a grant reaches: the grants file, the bootstrap store (written only through the
// store service), the records of pending temporaries and restore journals.
class FsScope {
 public:
  FsScope(std::vector<std::filesystem::path> app_folders, std::filesystem::path grants_file,
          std::filesystem::path bootstrap_store = {}, std::filesystem::path pending_records = {});
  ~FsScope();

  // Throws CommandError with the German refusal (the path, then why) when the scope does not hold
  // `path` for `reach`; `granted_only` takes only folders granted through the folder dialog.
  ScopedEntry resolve(const std::string& path, Reach reach, bool granted_only = false) const;
  // Creates the missing folders of `path`, each beneath the one before it.
  void create_folders(const std::string& path, bool recursive) const;
  // Removes the entry, a folder with everything below it when `recursive`; links are never followed.
  void remove(const ScopedEntry& entry, bool recursive) const;

  // The app made or replaced `name` in `folder`: a picked file there is now that file.
  void note_made(const FileDescriptor& folder, const std::string& name) const;

  void grant_folder(const std::filesystem::path& folder, bool recursive);
  void grant_file(const std::filesystem::path& file);

  struct Root;
  struct Picked;
  struct Kept;

 private:
  void load_grants();
  void save_grants() const;
  // Why the page may not write or remove `name` in `folder`; nullopt when it may.
  std::optional<std::string> kept_refusal(const FileDescriptor& folder, const std::string& name) const;
  std::optional<ScopedEntry> resolve_picked(const std::filesystem::path& path, Reach reach) const;

  std::filesystem::path grants_file_;
  std::vector<std::unique_ptr<Kept>> kept_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Root>> roots_;
  std::vector<std::shared_ptr<Picked>> picked_;
};

// Refuses a path holding a NUL character, which the system would cut the path at.
void refuse_nul(const std::string& path);
// Whether a component of `path` is named like a restore journal ("<database>.restore-journal").
bool names_restore_journal(const std::filesystem::path& path);
// The refusal text every service and command starts with.
inline constexpr std::string_view kRefused = "Zugriff verweigert: ";
// Why a write to one of the installation's own files is refused.
inline constexpr std::string_view kOwnFileRefusal =
    "ist eine Datei, die die App selbst verwaltet (die Datenbank mit ihren Begleitdateien, die Bildordner, "
    "eine Sicherung), und wird von keinem Befehl überschrieben";

}  // namespace tz::shell
