#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/file_descriptor.h"

namespace tz {

// One entry that is no folder, as the copy reached it. The copy works on descriptors only: each folder
// is opened beneath the one that lists it, so a link or a folder put at a name while the copy runs
// changes nothing about what it reads and where it writes.
struct FolderEntry {
  const FileDescriptor& folder;         // the source folder that lists it
  const std::string& name;              // its name there and in `target_folder`
  const FileDescriptor& file;           // open for reading when a regular file was reached, else invalid
  const struct stat& info;              // what was reached: the link itself when links are not followed
  std::error_code unreadable;           // without `file`: why it cannot be read as a file
  const FileDescriptor& target_folder;  // the copy's folder, made already
  std::filesystem::path source;         // for messages
  std::filesystem::path target;         // for messages
};

// How a folder copy treats what it finds. The texts are the contexts of the caller's failure
// messages, whose cause is the system's error text; failures throw CommandError.
struct FolderCopyPolicy {
  enum class Source {
    listed,               // listed at once: a source that is not there fails
    missing_is_empty,     // only a source that does not exist is nothing to copy
    unreadable_is_empty,  // a source that cannot be looked at is nothing to copy
  };
  Source source = Source::listed;
  // Looks at an entry through a link, passing over a link whose target is gone; otherwise at the
  // link itself.
  bool follow_links = true;
  // With `follow_links`: the folders links may lead into (none: anywhere). A link to a file or folder
  // elsewhere, or to a folder the copy is already inside, goes to `link_refused`, which throws; the
  // cause is `link_outside` or the system's error text. What the link led to is checked where the
  // kernel found it and then copied from that descriptor.
  std::vector<std::filesystem::path> link_scope;
  std::string_view link_outside;
  std::function<void(const std::filesystem::path& source, const std::filesystem::path& target, std::string_view cause)>
      link_refused;
  std::string_view create_failed;
  std::string_view source_failed;
  std::string_view entry_failed;
  // Copies one entry that is no folder; throws to end the copy.
  std::function<void(const FolderEntry& entry)> copy_entry;
};

// Merges `source` into `target` (created with its parents), folder by folder.
void copy_folder(const std::filesystem::path& source, const std::filesystem::path& target,
                 const FolderCopyPolicy& policy);

}  // namespace tz
