#include "common/folder_copy.h"

#include <string>
#include <system_error>

#include "common/command_error.h"
#include "common/lies_inside.h"

namespace tz {
namespace fs = std::filesystem;
namespace {

// The folders a link may lead into, resolved, and the folders the copy is in now, outermost first.
struct LinkBounds {
  std::vector<fs::path> scope;
  std::vector<fs::path> entered;
};

// The folders as the kernel resolves them; one that cannot be resolved holds nothing a link may reach.
std::vector<fs::path> resolved_folders(const std::vector<fs::path>& folders) {
  std::vector<fs::path> resolved;
  for (const fs::path& folder : folders) {
    std::error_code error;
    fs::path real = fs::canonical(folder, error);
    if (!error) resolved.push_back(std::move(real));
  }
  return resolved;
}

bool inside_any(const fs::path& path, const std::vector<fs::path>& folders) {
  for (const fs::path& folder : folders) {
    if (lies_inside(path, folder)) return true;
  }
  return false;
}

// Whether a folder the copy is in lies in `folder` (or is it): copying it would never end.
bool contains_entered(const fs::path& folder, const std::vector<fs::path>& entered) {
  for (const fs::path& inner : entered) {
    if (lies_inside(inner, folder)) return true;
  }
  return false;
}

enum class LinkCheck { copy, skip };

// A link in a bounded copy: skipped when its target is gone, refused when it leads out of the scope
// or back into a folder being copied.
LinkCheck check_link(const fs::path& link, const fs::path& target, const FolderCopyPolicy& policy,
                     const LinkBounds& bounds) {
  std::error_code error;
  const fs::path resolved = fs::canonical(link, error);
  if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) return LinkCheck::skip;
  if (error) policy.link_refused(link, target, error.message());
  if (!inside_any(resolved, bounds.scope)) {
    policy.link_refused(link, target, policy.link_outside);
  }
  if (fs::is_directory(resolved, error) && contains_entered(resolved, bounds.entered)) {
    policy.link_refused(link, target, std::make_error_code(std::errc::too_many_symbolic_link_levels).message());
  }
  return LinkCheck::copy;
}

void copy_folder_within(const fs::path& source, const fs::path& target, const FolderCopyPolicy& policy,
                        LinkBounds* bounds);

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

void copy_folder_within(const fs::path& source, const fs::path& target, const FolderCopyPolicy& policy,
                        LinkBounds* bounds) {
  std::error_code error;
  fs::create_directories(target, error);
  if (error) throw CommandError(policy.create_failed, error);
  if (!source_to_copy(source, policy)) return;

  fs::directory_iterator entries(source, error);
  if (error) throw CommandError(policy.source_failed, error);
  if (bounds) bounds->entered.push_back(fs::canonical(source, error));
  if (error) throw CommandError(policy.source_failed, error);
  for (const fs::directory_iterator end; entries != end; entries.increment(error)) {
    const fs::path& entry_path = entries->path();
    const fs::path target_path = target / entry_path.filename();
    if (bounds && entries->is_symlink(error) && check_link(entry_path, target_path, policy, *bounds) == LinkCheck::skip)
      continue;
    if (error) throw CommandError(policy.entry_failed, error);
    const fs::file_status status = policy.follow_links ? fs::status(entry_path, error) : entries->symlink_status(error);
    if (policy.follow_links && status.type() == fs::file_type::not_found) continue;
    if (error) throw CommandError(policy.entry_failed, error);
    if (fs::is_directory(status)) {
      copy_folder_within(entry_path, target_path, policy, bounds);
    } else {
      policy.copy_entry(entry_path, target_path, status);
    }
  }
  if (error) throw CommandError(policy.entry_failed, error);
  if (bounds) bounds->entered.pop_back();
}

}  // namespace

void copy_folder(const fs::path& source, const fs::path& target, const FolderCopyPolicy& policy) {
  if (!policy.follow_links || policy.link_scope.empty()) return copy_folder_within(source, target, policy, nullptr);
  LinkBounds bounds{resolved_folders(policy.link_scope), {}};
  copy_folder_within(source, target, policy, &bounds);
}

}  // namespace tz
