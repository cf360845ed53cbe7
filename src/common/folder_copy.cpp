#include "common/folder_copy.h"

#include <string>
#include <system_error>

#include "common/command_error.h"

namespace tz {
namespace fs = std::filesystem;
namespace {

// False when the policy counts the source as nothing to copy.
bool source_to_copy(const fs::path& source, const FolderCopyPolicy& policy) {
  if (policy.source == FolderCopyPolicy::Source::listed) return true;
  std::error_code error;
  const fs::file_status status = fs::status(source, error);
  if (policy.source == FolderCopyPolicy::Source::unreadable_is_empty) return !error;
  if (status.type() == fs::file_type::not_found) return false;
  if (error) throw CommandError(policy.source_failed, error);
  return true;
}

}  // namespace

void copy_folder(const fs::path& source, const fs::path& target, const FolderCopyPolicy& policy) {
  std::error_code error;
  fs::create_directories(target, error);
  if (error) throw CommandError(policy.create_failed, error);
  if (!source_to_copy(source, policy)) return;

  fs::directory_iterator entries(source, error);
  if (error) throw CommandError(policy.source_failed, error);
  for (const fs::directory_iterator end; entries != end; entries.increment(error)) {
    const fs::path& entry_path = entries->path();
    const fs::path target_path = target / entry_path.filename();
    const fs::file_status status = policy.follow_links ? fs::status(entry_path, error) : entries->symlink_status(error);
    if (policy.follow_links && status.type() == fs::file_type::not_found) continue;
    if (error) throw CommandError(policy.entry_failed, error);
    if (fs::is_directory(status)) {
      copy_folder(entry_path, target_path, policy);
    } else {
      policy.copy_entry(entry_path, target_path, status);
    }
  }
  if (error) throw CommandError(policy.entry_failed, error);
}

}  // namespace tz
