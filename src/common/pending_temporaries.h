#pragma once

// Temporary files and folders the program makes outside its own folders (an export's sibling of
// the chosen file, a storage move's partial root) are recorded, while they exist, in a folder of
// the host's own. A process killed before it could remove one leaves its record behind, and the
// next start removes what such a record names: only paths the program itself made, and only when
// they still look the way it made them.

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "common/file_descriptor.h"
#include "common/json.h"

namespace tz {

enum class TemporaryKind {
  file,
  folder,
  // A folder that `replace_with_copy` writes into, recorded until the work has ended well: the next
  // start removes the copies' temporary siblings below it.
  copies_into_folder,
};

// Where records are kept; set once at start. Without it nothing is recorded.
void set_pending_temporaries_folder(std::filesystem::path folder);

// Records `path` before it is created and drops the record when destroyed, once the path has been
// renamed into place or removed; a path that could not be removed keeps its record for the next
// start. When the record cannot be written, `error` says why and nothing is recorded. With `made`, the
// record names that file from the start. Not `durable`, it is not synced: for a name that lives only
// between a link and a rename, which a kill can cut but a power loss leaves to its shape.
class PendingTemporary {
 public:
  PendingTemporary(std::filesystem::path path, TemporaryKind kind, std::error_code& error,
                   const FileDescriptor* made = nullptr, bool durable = true);
  ~PendingTemporary();
  PendingTemporary(PendingTemporary&& other) noexcept;
  PendingTemporary(const PendingTemporary&) = delete;
  PendingTemporary& operator=(const PendingTemporary&) = delete;

  // Adds what the made path is (`made`, a descriptor of it) to the record, so that the next start
  // removes only that, whatever was put at the name since. Without it the name's shape decides.
  void identify(const FileDescriptor& made) noexcept;

  // Drops the record now, for a path that turned out to be not this process's to remove.
  void forget() noexcept;

 private:
  std::filesystem::path path_;
  std::filesystem::path record_;
  Json json_;
};

// The device and inode of `file` as a record keeps them, and whether a record's pair names what
// `info` describes; a record without a pair names whatever is there.
Json identity_record(const FileDescriptor& file);
bool names_identity(const Json& record, const struct stat& info);

// Removes what the records of processes that are gone name, and those records. Never fails.
void remove_abandoned_temporaries() noexcept;

// For records of other kinds kept in the same folder: the folder (empty when none was set), this
// process as a record names it ({"pid", "started"}; `error` when its start cannot be read), and whether the process a
// record names runs.
std::filesystem::path pending_temporaries_folder();
Json this_process_stamp(std::error_code& error);
bool stamped_process_alive(const Json& record);
// A random file name with `suffix`, for a new record.
std::string new_record_name(std::string_view suffix);

}  // namespace tz
