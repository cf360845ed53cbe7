#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/file_descriptor.h"

namespace tz {

// Opens `relative` below the folder `root` the way the kernel resolves it: links that stay below
// the folder are followed, a link or a ".." that leads above it fails with EXDEV, so does a step onto
// another mount (a bind mount, FUSE, a network share), and a magic link (/proc/self/fd/N) fails with
// ELOOP. `flags` are open(2)'s; O_CLOEXEC is always added. Where openat2(2) is missing (Linux before
// 5.6), the path is walked one component at a time, every link on the way fails with ELOOP (a final
// one too, unless `flags` hold O_PATH and O_NOFOLLOW) and each step's mount is compared with the root's.
FileDescriptor open_beneath(const FileDescriptor& root, const std::string& relative, int flags, std::error_code& error,
                            mode_t mode = 0);

// Opens the absolute `path` with no link anywhere on the way (ELOOP where one is), as a path the
// kernel resolved before must be when nothing has been put in its place since.
FileDescriptor open_without_links(const std::string& path, int flags, std::error_code& error);

// Opens the file a descriptor (also an O_PATH one) stands for again, with other flags: no name is
// looked up, so the inode is the one the descriptor holds.
FileDescriptor reopen(const FileDescriptor& file, int flags, std::error_code& error);

// The folder `name` directly in `parent` (O_PATH), a link in its place not followed.
FileDescriptor open_folder_at(const FileDescriptor& parent, const std::string& name, std::error_code& error);

// The same, made first (mode 0755) when nothing is there.
FileDescriptor make_folder_at(const FileDescriptor& parent, const std::string& name, std::error_code& error);

// The folder that holds `path`, opened by its path (O_PATH) and made with its parents when missing,
// and the entry's name in it.
FileDescriptor open_holding_folder(const std::filesystem::path& path, std::string& name, std::error_code& error);

// The same where nothing is made: the error when the folder is not there.
FileDescriptor find_holding_folder(const std::filesystem::path& path, std::string& name, std::error_code& error);

// A name that reaches the descriptor's file (also an O_PATH one) for code that works on names: its
// /proc entry, or `fallback` where there is no /proc.
std::string reaching_name(const FileDescriptor& file, const std::string& fallback);

// The text of the link `name` in `folder`.
std::error_code read_link_at(const FileDescriptor& folder, const std::string& name, std::string& text);

// Where the descriptor's file lies now, as the kernel names it.
std::filesystem::path descriptor_path(const FileDescriptor& file, std::error_code& error);

// A device and inode pair: what a file is, whatever its name.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

std::error_code identity_of(const FileDescriptor& file, FileIdentity& identity);

// The mount a file lies on: two bind mounts of one file system share the device, not the mount.
struct MountIdentity {
  dev_t device = 0;
  std::uint64_t mount = 0;
  friend bool operator==(const MountIdentity&, const MountIdentity&) = default;
};

std::error_code mount_of(const FileDescriptor& file, MountIdentity& mount);

}  // namespace tz
