#include "common/folder_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "common/command_error.h"
#include "common/folder_listing.h"
#include "common/lies_inside.h"
#include "common/open_beneath.h"

namespace tz {
namespace fs = std::filesystem;
namespace {

// The folders a link may lead into, resolved.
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

// A folder the copy is in now: what it is and where the kernel says it lies.
struct Entered {
  FileIdentity identity;
  fs::path place;
};

class FolderWalk {
 public:
  explicit FolderWalk(const FolderCopyPolicy& policy) : policy_(policy) {
    bounded_ = policy.follow_links && !policy.link_scope.empty();
    if (bounded_) scope_ = resolved_folders(policy.link_scope);
  }

  // `source` is open for listing; `target` is the copy's folder.
  void copy(const FileDescriptor& source, const FileDescriptor& target, const fs::path& from, const fs::path& to) {
    enter(source, policy_.source_failed);
    std::vector<ListedEntry> entries;
    if (auto error = list_folder(source, entries)) throw CommandError(policy_.source_failed, error);
    for (const ListedEntry& entry : entries)
      copy_entry(source, entry.name, entry.type, target, from / entry.name, to / entry.name);
    entered_.pop_back();
  }

 private:
  void enter(const FileDescriptor& folder, std::string_view failed) {
    Entered entered;
    std::error_code error = identity_of(folder, entered.identity);
    if (!error && !top_mount_) error = mount_of(folder, top_mount_.emplace());
    if (!error && bounded_) entered.place = descriptor_path(folder, error);
    if (error) throw CommandError(failed, error);
    entered_.push_back(std::move(entered));
  }

  // A walk stays on the mount it began on: a bind mount or another file system below the source is
  // someone else's folder, whatever its name.
  void refuse_other_mount(const FileDescriptor& file) const {
    MountIdentity mount;
    std::error_code error = mount_of(file, mount);
    if (!error && top_mount_ && mount != *top_mount_) error = std::make_error_code(std::errc::cross_device_link);
    if (error) throw CommandError(policy_.entry_failed, error);
  }

  // Whether `place` holds a folder the copy is in (or is one): copying it would never end.
  bool holds_entered(const fs::path& place, const FileIdentity& identity) const {
    for (const Entered& inner : entered_) {
      if (inner.identity == identity || (bounded_ && lies_inside(inner.place, place))) return true;
    }
    return false;
  }

  void copy_entry(const FileDescriptor& folder, const std::string& name, unsigned char type,
                  const FileDescriptor& target, const fs::path& from, const fs::path& to) {
    struct stat info {};
    if (type == DT_UNKNOWN) {
      if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return vanished(last_system_error());
      type = IFTODT(info.st_mode);
    }
    if (type == DT_LNK && policy_.follow_links) return copy_linked(folder, name, target, from, to);
    if (type == DT_DIR) {
      FileDescriptor inner(
          ::openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
      if (!inner.valid()) return vanished(last_system_error());
      refuse_other_mount(inner);
      return descend(inner, target, name, from, to);
    }
    if (type == DT_LNK) {
      if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return vanished(last_system_error());
      return hand_over(folder, name, FileDescriptor(), info, std::make_error_code(std::errc::invalid_argument), target,
                       from, to);
    }
    // Whatever it is, opened without blocking and known by the type of what was opened.
    FileDescriptor file(::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
      const std::error_code refused = last_system_error();
      if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return vanished(last_system_error());
      return hand_over(folder, name, FileDescriptor(), info, refused, target, from, to);
    }
    if (::fstat(file.get(), &info) != 0) throw CommandError(policy_.entry_failed, last_system_error());
    refuse_other_mount(file);
    hand_over(folder, name, std::move(file), info, {}, target, from, to);
  }

  // Opened through the link once; what the kernel found is checked and then copied from the same descriptor.
  void copy_linked(const FileDescriptor& folder, const std::string& name, const FileDescriptor& target,
                   const fs::path& from, const fs::path& to) {
    FileDescriptor reached(::openat(folder.get(), name.c_str(), O_PATH | O_CLOEXEC));
    struct stat info {};
    std::error_code error =
        reached.valid() && ::fstat(reached.get(), &info) == 0 ? std::error_code() : last_system_error();
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) return;
    if (error) return refuse_link(from, to, error);
    refuse_other_mount(reached);
    if (bounded_) {
      const fs::path place = descriptor_path(reached, error);
      if (error) return refuse_link(from, to, error);
      if (!inside_any(place, scope_)) return policy_.link_refused(from, to, policy_.link_outside);
      if (S_ISDIR(info.st_mode) && holds_entered(place, {info.st_dev, info.st_ino}))
        return refuse_link(from, to, std::make_error_code(std::errc::too_many_symbolic_link_levels));
    } else if (S_ISDIR(info.st_mode) && holds_entered({}, {info.st_dev, info.st_ino})) {
      throw CommandError(policy_.entry_failed, std::make_error_code(std::errc::too_many_symbolic_link_levels));
    }
    if (S_ISDIR(info.st_mode)) {
      FileDescriptor inner = reopen(reached, O_RDONLY | O_DIRECTORY | O_NONBLOCK, error);
      if (error) throw CommandError(policy_.entry_failed, error);
      return descend(inner, target, name, from, to);
    }
    FileDescriptor file = reopen(reached, O_RDONLY | O_NONBLOCK, error);
    hand_over(folder, name, std::move(file), info, error, target, from, to);
  }

  void refuse_link(const fs::path& from, const fs::path& to, std::error_code error) {
    if (bounded_) return policy_.link_refused(from, to, error.message());
    throw CommandError(policy_.entry_failed, error);
  }

  void descend(const FileDescriptor& inner, const FileDescriptor& target, const std::string& name, const fs::path& from,
               const fs::path& to) {
    std::error_code error;
    FileDescriptor copy = make_folder_at(target, name, error);
    if (error) throw CommandError(policy_.create_failed, error);
    this->copy(inner, copy, from, to);
  }

  // Only a regular file stays open; for anything else the entry says why it cannot be read.
  void hand_over(const FileDescriptor& folder, const std::string& name, FileDescriptor file, const struct stat& info,
                 std::error_code unreadable, const FileDescriptor& target, const fs::path& from, const fs::path& to) {
    if (file.valid() && !S_ISREG(info.st_mode)) {
      file = FileDescriptor();
      unreadable = std::make_error_code(std::errc::invalid_argument);
    }
    policy_.copy_entry({folder, name, file, info, unreadable, target, from, to});
  }

  // An entry gone since the folder was listed is nothing to copy.
  void vanished(std::error_code error) {
    if (error == std::errc::no_such_file_or_directory) return;
    throw CommandError(policy_.entry_failed, error);
  }

  const FolderCopyPolicy& policy_;
  bool bounded_ = false;
  std::vector<fs::path> scope_;
  std::vector<Entered> entered_;
  std::optional<MountIdentity> top_mount_;
};

// The source open for listing; invalid when the policy counts it as nothing to copy: a source that
// cannot be looked at at all (only one that is not there, for `missing_is_empty`). One that can be
// looked at but not listed, a file say, fails.
FileDescriptor open_source(const fs::path& source, const FolderCopyPolicy& policy) {
  FileDescriptor folder(::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
  if (folder.valid() || policy.source == FolderCopyPolicy::Source::listed) {
    if (!folder.valid()) throw CommandError(policy.source_failed, last_system_error());
    return folder;
  }
  const std::error_code refused = last_system_error();
  struct stat info {};
  if (::stat(source.c_str(), &info) == 0) throw CommandError(policy.source_failed, refused);
  const std::error_code error = last_system_error();
  if (policy.source == FolderCopyPolicy::Source::unreadable_is_empty) return folder;
  if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) return folder;
  throw CommandError(policy.source_failed, error);
}

}  // namespace

void copy_folder(const fs::path& source, const fs::path& target, const FolderCopyPolicy& policy) {
  std::error_code error;
  fs::create_directories(target, error);
  if (error) throw CommandError(policy.create_failed, error);
  FileDescriptor copy(::open(target.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!copy.valid()) throw CommandError(policy.create_failed, last_system_error());
  const FileDescriptor folder = open_source(source, policy);
  if (!folder.valid()) return;
  FolderWalk(policy).copy(folder, copy, source, target);
}

}  // namespace tz
