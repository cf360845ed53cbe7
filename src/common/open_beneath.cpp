/*
 * Opens files below a root folder descriptor without leaving it. openat2 with RESOLVE flags does
 * the resolving, and where the kernel answers ENOSYS, walk_without_links opens one component at a
 * time with O_NOFOLLOW. The other functions work on descriptors rather than names: they reopen
 * through /proc/self/fd, open or make a child folder, read links, and tell files and mounts apart
 * by device, inode and mount id.
 */
#include "common/open_beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace tz {
namespace {

std::error_code make_loop_error() { return std::make_error_code(std::errc::too_many_symbolic_link_levels); }

// Splits on '/', dropping empty parts and ".", so "a//./b/" gives {"a", "b"}; ".." stays for the
// walk. The loop runs while start <= size, so "a/b" takes "a" at 0 and "b" at 2, then stops at 4.
std::vector<std::string> components_of(const std::string& relative) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    std::string part = relative.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = end + 1;
  }
  return parts;
}

bool is_link_at(int folder, const std::string& name) {
  struct stat info {};
  return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

bool is_link(const FileDescriptor& file) {
  struct stat info {};
  return ::fstat(file.get(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The walk for kernels without openat2: no link is followed at all (ELOOP, as openat2 says), ".."
// never climbs above root, and no step leaves the root's mount (EXDEV).
FileDescriptor walk_without_links(const FileDescriptor& root, const std::string& relative, int flags,
                                  std::error_code& error, mode_t mode, bool same_mount) {
  // The chain of folders from the root to the current one. The next part opens in back(), and ".."
  // pops it, so ".." is never looked up by the kernel.
  std::vector<FileDescriptor> folders;
  folders.push_back(duplicate(root));
  if (!folders.back().valid()) return error = last_system_error(), FileDescriptor();
  MountIdentity root_mount;
  if (same_mount) {
    if (auto failed = mount_of(root, root_mount)) return error = failed, FileDescriptor();
  }
  auto leaves_mount = [&](const FileDescriptor& file) {
    MountIdentity mount;
    // A mount that cannot be read counts as another one, so the walk stops rather than guess.
    return same_mount && (mount_of(file, mount) || mount != root_mount);
  };
  std::vector<std::string> parts = components_of(relative);
  // A path of nothing but slashes and ".", such as "" or "./", means the root itself, reopened
  // with the caller's flags.
  if (parts.empty()) return reopen(folders.back(), flags, error);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (parts[i] == "..") {
      // Climbing from the root's own level would lead above it; EXDEV matches what openat2 answers
      // under RESOLVE_BENEATH.
      if (folders.size() == 1) return error = std::make_error_code(std::errc::cross_device_link), FileDescriptor();
      folders.pop_back();
      if (last) return reopen(folders.back(), flags, error);
      continue;
    }
    // Steps on the way are opened O_PATH | O_DIRECTORY, so only folders are passed through. For
    // "a/b/c" with O_RDONLY, a and b open as path-only folders and c as O_RDONLY | O_NOFOLLOW.
    const int step_flags = last ? flags | O_NOFOLLOW : O_PATH | O_DIRECTORY | O_NOFOLLOW;
    FileDescriptor next(::openat(folders.back().get(), parts[i].c_str(), step_flags | O_CLOEXEC, mode));
    if (!next.valid()) {
      error = last_system_error();
      // O_NOFOLLOW answers a link on the way with ENOTDIR; it is a link all the same.
      if (error.value() == ENOTDIR && is_link_at(folders.back().get(), parts[i])) error = make_loop_error();
      return FileDescriptor();
    }
    // O_PATH with O_NOFOLLOW opens a final link itself, which only a caller asking for that may get.
    if (last && (flags & O_PATH) != 0 && (flags & O_NOFOLLOW) == 0 && is_link(next))
      return error = make_loop_error(), FileDescriptor();
    // The mount is checked on the opened descriptor, so an entry that is itself a mount point is
    // caught at the step onto it.
    if (leaves_mount(next)) return error = std::make_error_code(std::errc::cross_device_link), FileDescriptor();
    if (last) return next;
    folders.push_back(std::move(next));
  }
  return FileDescriptor();
}

}  // namespace

FileDescriptor open_beneath(const FileDescriptor& root, const std::string& relative, int flags, std::error_code& error,
                            mode_t mode) {
  error.clear();
  // A NUL would end the C string early, and the kernel would open a shorter path than the one
  // given.
  if (relative.find('\0') != std::string::npos)
    return error = std::make_error_code(std::errc::invalid_argument), FileDescriptor();
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  // openat2 fails with EINVAL for a nonzero mode without O_CREAT or O_TMPFILE, so mode is passed
  // only then.
  how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS | RESOLVE_NO_XDEV;
  const char* name = relative.empty() ? "." : relative.c_str();
  for (;;) {
    long fd = ::syscall(SYS_openat2, root.get(), name, &how, sizeof how);
    if (fd >= 0) return FileDescriptor(static_cast<int>(fd));
    if (errno == EINTR || errno == EAGAIN) continue;  // EAGAIN: a rename elsewhere raced the walk
    // The fallback is stricter than openat2: it fails on any link, not only on those that lead
    // out.
    if (errno == ENOSYS) return walk_without_links(root, relative, flags, error, mode, true);
    error = last_system_error();
    return FileDescriptor();
  }
}

FileDescriptor open_without_links(const std::string& path, int flags, std::error_code& error) {
  error.clear();
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos)
    return error = std::make_error_code(std::errc::invalid_argument), FileDescriptor();
  FileDescriptor root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!root.valid()) return error = last_system_error(), FileDescriptor();
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  // RESOLVE_NO_SYMLINKS fails any link on the way with ELOOP; without RESOLVE_NO_XDEV, mounts may
  // be crossed.
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  // Leading slashes are stripped to resolve from the "/" descriptor, so "//etc/x" becomes "etc/x"
  // and "/" alone becomes ".".
  const std::string relative =
      path.find_first_not_of('/') == std::string::npos ? "." : path.substr(path.find_first_not_of('/'));
  for (;;) {
    long fd = ::syscall(SYS_openat2, root.get(), relative.c_str(), &how, sizeof how);
    if (fd >= 0) return FileDescriptor(static_cast<int>(fd));
    if (errno == EINTR || errno == EAGAIN) continue;
    if (errno == ENOSYS) return walk_without_links(root, relative, flags, error, 0, false);
    error = last_system_error();
    return FileDescriptor();
  }
}

// Opening the /proc entry follows its magic link to the inode the descriptor holds; descriptor 7
// gives "/proc/self/fd/7". It needs /proc to be mounted.
FileDescriptor reopen(const FileDescriptor& file, int flags, std::error_code& error) {
  error.clear();
  std::string magic = "/proc/self/fd/" + std::to_string(file.get());
  FileDescriptor opened(::open(magic.c_str(), flags | O_CLOEXEC));
  if (!opened.valid()) error = last_system_error();
  return opened;
}

FileDescriptor open_folder_at(const FileDescriptor& parent, const std::string& name, std::error_code& error) {
  error.clear();
  FileDescriptor folder(::openat(parent.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.valid()) error = last_system_error();
  return folder;
}

FileDescriptor make_folder_at(const FileDescriptor& parent, const std::string& name, std::error_code& error) {
  // EEXIST is accepted so that an existing entry is opened instead; one that is not a folder, or
  // is a link, then fails in open_folder_at, which also clears error.
  if (::mkdirat(parent.get(), name.c_str(), 0755) != 0 && errno != EEXIST) {
    error = last_system_error();
    return FileDescriptor();
  }
  return open_folder_at(parent, name, error);
}

namespace {

// The folder that holds `path` as a path, and the entry's name in it.
std::filesystem::path holding_path(const std::filesystem::path& path, std::string& name) {
  // Normalised first so a trailing slash leaves no empty name: "a/b/" gives name "b" in "a", and
  // "b" alone gives "b" in ".".
  std::filesystem::path entry = path.lexically_normal();
  if (!entry.has_filename()) entry = entry.parent_path();
  name = entry.filename().string();
  return entry.parent_path().empty() ? "." : entry.parent_path();
}

FileDescriptor open_folder_path(const std::filesystem::path& folder, std::error_code& error) {
  // Opened by path, so links along the way are followed, unlike open_beneath; error is only set
  // here, never cleared.
  FileDescriptor opened(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!opened.valid()) error = last_system_error();
  return opened;
}

}  // namespace

FileDescriptor open_holding_folder(const std::filesystem::path& path, std::string& name, std::error_code& error) {
  const std::filesystem::path parent = holding_path(path, name);
  std::filesystem::create_directories(parent, error);
  if (error) return FileDescriptor();
  return open_folder_path(parent, error);
}

FileDescriptor find_holding_folder(const std::filesystem::path& path, std::string& name, std::error_code& error) {
  error.clear();
  return open_folder_path(holding_path(path, name), error);
}

std::string reaching_name(const FileDescriptor& file, const std::string& fallback) {
  std::string name = "/proc/self/fd/" + std::to_string(file.get());
  // The /proc entry is used only where access finds it; while the descriptor stays open it reaches
  // the same inode.
  return ::access(name.c_str(), F_OK) == 0 ? name : fallback;
}

namespace {

std::error_code read_link(int folder, const char* name, std::string& text) {
  text.assign(PATH_MAX, '\0');
  const ssize_t length = ::readlinkat(folder, name, text.data(), text.size());
  if (length < 0) return last_system_error();
  // readlinkat neither terminates nor reports truncation, so a result filling all PATH_MAX bytes
  // is treated as possibly cut.
  if (static_cast<std::size_t>(length) == text.size()) return std::make_error_code(std::errc::filename_too_long);
  text.resize(static_cast<std::size_t>(length));
  return {};
}

}  // namespace

std::error_code read_link_at(const FileDescriptor& folder, const std::string& name, std::string& text) {
  return read_link(folder.get(), name.c_str(), text);
}

std::filesystem::path descriptor_path(const FileDescriptor& file, std::error_code& error) {
  const std::string magic = "/proc/self/fd/" + std::to_string(file.get());
  std::string target;
  error = read_link(AT_FDCWD, magic.c_str(), target);
  return error ? std::filesystem::path() : std::filesystem::path(target);
}

std::error_code mount_of(const FileDescriptor& file, MountIdentity& mount) {
  // With an empty name and AT_EMPTY_PATH, statx describes the descriptor itself. The mount id is
  // only requested, and stx_mask says whether the kernel filled it.
  struct statx info {};
  if (::statx(file.get(), "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &info) != 0)
    return last_system_error();
  mount.device = makedev(info.stx_dev_major, info.stx_dev_minor);
  if ((info.stx_mask & STATX_MNT_ID) != 0) {
    mount.mount = info.stx_mnt_id;
    return {};
  }
  // Kernels before 5.8 name the mount only with a file handle; a file system without handles has
  // its device alone to tell it apart.
  union {
    file_handle handle;
    char bytes[sizeof(file_handle) + MAX_HANDLE_SZ];
  } buffer{};
  buffer.handle.handle_bytes = MAX_HANDLE_SZ;
  int mount_id = 0;
  // When this fails too, mount.mount stays as the caller passed it (0 for a new MountIdentity),
  // and the device alone tells files apart.
  if (::name_to_handle_at(file.get(), "", &buffer.handle, &mount_id, AT_EMPTY_PATH) == 0)
    mount.mount = static_cast<std::uint64_t>(mount_id);
  return {};
}

std::error_code identity_of(const FileDescriptor& file, FileIdentity& identity) {
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return last_system_error();
  identity = {info.st_dev, info.st_ino};
  return {};
}

}  // namespace tz
