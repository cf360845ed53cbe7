#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "common/file_descriptor.h"
#include "common/pending_temporaries.h"

namespace tz {

struct ReplaceOptions {
  mode_t mode = 0644;
  // Syncs the bytes before the rename, so a power loss leaves the old or the new contents too.
  bool durable = true;
  // Records the temporary while it has a name, so that the next start removes it after a kill.
  // Off only where the folder's own sweep finds such names (the records themselves, copies into a
  // recorded folder).
  bool recorded = true;
};

// The step a replace failed in, for a message that names it.
enum class ReplaceStep { create, write, rename };

// "." + name + "." + random part + ".tmp": the name a replacement has between its link and its rename,
// or for its whole life where the file system has no unnamed files.
std::string temporary_sibling_name(std::string_view name);
bool is_temporary_sibling_name(std::string_view name);

// A new file in `folder` that takes the place of `name` only in publish(), so that a reader sees the
// old or the new contents, never a torn file, and a hard link or a link at `name` is replaced rather
// than written through. The file is unnamed where the file system allows (a kill leaves nothing),
// else it gets a fresh random name, made exclusively: no other writer's file is ever opened, written
// or removed. Dropped unpublished, it removes what it made.
class ReplacementFile {
 public:
  ReplacementFile(const FileDescriptor& folder, std::string name, ReplaceOptions options, std::error_code& error);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  int get() const { return file_.get(); }
  // Sets the permission bits, syncs when durable and renames the file onto `name`, then syncs the
  // folder. `failed_step` says where a failure happened.
  std::error_code publish(ReplaceStep* failed_step = nullptr);

 private:
  std::error_code give_name();
  void remove_own_name() noexcept;

  FileDescriptor folder_;
  std::string name_;
  ReplaceOptions options_;
  FileDescriptor file_;
  std::string temporary_name_;  // empty while the file has no name
  // Outlives the name: a kill before it is gone leaves the record for the next start.
  std::optional<PendingTemporary> pending_;
  bool published_ = false;
};

// The whole file at once: `bytes` replace the entry `name` of `folder`.
std::error_code replace_file_at(const FileDescriptor& folder, std::string_view name, std::string_view bytes,
                                ReplaceOptions options = {}, ReplaceStep* failed_step = nullptr);

// The same for a path: its folder is opened once and the replace acts on that folder.
std::error_code replace_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                        ReplaceOptions options = {});

}  // namespace tz
