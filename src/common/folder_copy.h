#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace tz {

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
  // cause is `link_outside` or the system's error text.
  std::vector<std::filesystem::path> link_scope;
  std::string_view link_outside;
  std::function<void(const std::filesystem::path& source, const std::filesystem::path& target, std::string_view cause)>
      link_refused;
  std::string_view create_failed;
  std::string_view source_failed;
  std::string_view entry_failed;
  // Copies one entry that is no folder to `target`; throws to end the copy.
  std::function<void(const std::filesystem::path& source, const std::filesystem::path& target,
                     std::filesystem::file_status status)>
      copy_entry;
};

// Merges `source` into `target` (created with its parents), folder by folder.
void copy_folder(const std::filesystem::path& source, const std::filesystem::path& target,
                 const FolderCopyPolicy& policy);

}  // namespace tz
