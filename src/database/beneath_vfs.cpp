#include "database/beneath_vfs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

#include "common/open_beneath.h"

namespace tz::db {
namespace {

// The unix VFS keeps everything it does with a file (POSIX locks keyed by device and inode, the
// shared-memory file beside the database, the deferred closes that keep a process's locks) only as
// long as it opens the files itself, and it opens them through its table of system calls. So this
// VFS hands it names of the form "/tz-beneath/<fd>-<device>-<inode>/<file>" and replaces the calls
// that take a name: the folder descriptor is read from the text and the file is opened beneath it
// with `open_beneath`. No such name means anything to the kernel, so a call left out fails instead of
// resolving text. The identity in the name refuses a descriptor number closed and taken by another
// folder since (the shared-memory file is removed by the name of the connection that opened it first).
constexpr std::string_view kPrefix = "/tz-beneath/";

struct Named {
  int folder = -1;
  std::string file;  // empty: the folder itself
};

enum class Kind { other, named, malformed };

template <typename Number>
bool read_number(std::string_view& text, Number& number) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

bool read_separator(std::string_view& text) {
  if (!text.starts_with('-')) return false;
  text.remove_prefix(1);
  return true;
}

bool held_folder(int fd, dev_t device, ino_t inode) {
  struct stat info {};
  return fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_dev == device && info.st_ino == inode;
}

Kind classify(const char* path, Named& named) {
  if (path == nullptr) return Kind::other;
  std::string_view text(path);
  if (!text.starts_with(kPrefix)) return Kind::other;
  text.remove_prefix(kPrefix.size());
  dev_t device = 0;
  ino_t inode = 0;
  if (!read_number(text, named.folder) || !read_separator(text) || !read_number(text, device) ||
      !read_separator(text) || !read_number(text, inode))
    return Kind::malformed;
  if (!held_folder(named.folder, device, inode)) return Kind::malformed;
  if (text.empty()) return Kind::named;
  if (text.front() != '/') return Kind::malformed;
  text.remove_prefix(1);
  if (text.empty() || text == "." || text == ".." || text.find('/') != std::string_view::npos) return Kind::malformed;
  named.file = std::string(text);
  return Kind::named;
}

std::optional<Named> parse(const char* path) {
  Named named;
  if (classify(path, named) != Kind::named) return std::nullopt;
  return named;
}

// The folder belongs to the connection; a call only looks through it.
class Borrowed {
 public:
  explicit Borrowed(int fd) : fd_(fd) {}
  Borrowed(const Borrowed&) = delete;
  Borrowed& operator=(const Borrowed&) = delete;
  ~Borrowed() { fd_.release(); }
  const FileDescriptor& get() const { return fd_; }

 private:
  FileDescriptor fd_;
};

int failed(int code) {
  errno = code;
  return -1;
}

int open_in_folder(const Named& named, int flags, mode_t mode) {
  Borrowed folder(named.folder);
  std::error_code error;
  if (named.file.empty()) {
    FileDescriptor opened = open_beneath(folder.get(), "", flags | O_DIRECTORY, error);
    return error ? failed(error.value()) : opened.release();
  }
  // Non-blocking, so a FIFO in the file's place is refused instead of waited on.
  FileDescriptor file = open_beneath(folder.get(), named.file, flags | O_NOFOLLOW | O_NONBLOCK, error, mode);
  if (error) return failed(error.value());
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return -1;
  // Only a file of its own: a second name could lie outside the folder and carry every write there.
  int refusal = S_ISDIR(info.st_mode) ? EISDIR : !S_ISREG(info.st_mode) ? ENXIO : info.st_nlink != 1 ? EMLINK : 0;
  if (refusal == 0 && (flags & O_NONBLOCK) == 0 &&
      ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK) != 0)
    refusal = errno;
  if (refusal != 0) {
    file = FileDescriptor();
    return failed(refusal);
  }
  return file.release();
}

int system_open(const char* path, int flags, int mode) {
  Named named;
  switch (classify(path, named)) {
    case Kind::other:
      return ::open(path, flags, static_cast<mode_t>(mode));
    case Kind::malformed:
      return failed(ENOENT);
    case Kind::named:
      break;
  }
  return open_in_folder(named, flags, static_cast<mode_t>(mode));
}

// The unix VFS compares identities and copies the database's mode this way; a link is reported as one.
int named_stat(const Named& named, struct stat* info) {
  if (named.file.empty()) return ::fstat(named.folder, info);
  return ::fstatat(named.folder, named.file.c_str(), info, AT_SYMLINK_NOFOLLOW);
}

int system_stat(const char* path, struct stat* info) {
  Named named;
  switch (classify(path, named)) {
    case Kind::other:
      return ::stat(path, info);
    case Kind::malformed:
      return failed(ENOENT);
    case Kind::named:
      break;
  }
  return named_stat(named, info);
}

int system_lstat(const char* path, struct stat* info) {
  Named named;
  switch (classify(path, named)) {
    case Kind::other:
      return ::lstat(path, info);
    case Kind::malformed:
      return failed(ENOENT);
    case Kind::named:
      break;
  }
  return named_stat(named, info);
}

int system_access(const char* path, int mode) {
  Named named;
  switch (classify(path, named)) {
    case Kind::other:
      return ::access(path, mode);
    case Kind::malformed:
      return failed(ENOENT);
    case Kind::named:
      break;
  }
  return ::faccessat(named.folder, named.file.empty() ? "." : named.file.c_str(), mode, AT_SYMLINK_NOFOLLOW);
}

int system_unlink(const char* path) {
  Named named;
  switch (classify(path, named)) {
    case Kind::other:
      return ::unlink(path);
    case Kind::malformed:
      return failed(ENOENT);
    case Kind::named:
      break;
  }
  if (named.file.empty()) return failed(EISDIR);
  return ::unlinkat(named.folder, named.file.c_str(), 0);
}

sqlite3_vfs* unix_of(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

int vfs_open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags) {
  // A temporary file has no name: the unix VFS makes it in SQLite's temporary folder.
  if (name != nullptr && !parse(name)) {
    file->pMethods = nullptr;
    return SQLITE_CANTOPEN;
  }
  return unix_of(vfs)->xOpen(unix_of(vfs), name, file, flags, out_flags);
}

int vfs_delete(sqlite3_vfs*, const char* name, int sync_folder) {
  auto named = parse(name);
  if (!named || named->file.empty()) return SQLITE_IOERR_DELETE;
  if (::unlinkat(named->folder, named->file.c_str(), 0) != 0)
    return errno == ENOENT ? SQLITE_IOERR_DELETE_NOENT : SQLITE_IOERR_DELETE;
  if ((sync_folder & 1) == 0) return SQLITE_OK;
  Borrowed folder(named->folder);
  std::error_code error;
  FileDescriptor readable = open_beneath(folder.get(), "", O_RDONLY | O_DIRECTORY, error);
  if (error || ::fsync(readable.get()) != 0) return SQLITE_IOERR_DIR_FSYNC;
  return SQLITE_OK;
}

int vfs_access(sqlite3_vfs*, const char* name, int flags, int* result) {
  *result = 0;
  auto named = parse(name);
  if (!named || named->file.empty()) return SQLITE_OK;
  if (flags == SQLITE_ACCESS_READWRITE) {
    *result = ::faccessat(named->folder, named->file.c_str(), R_OK | W_OK, AT_SYMLINK_NOFOLLOW) == 0;
    return SQLITE_OK;
  }
  // As the unix VFS counts it: an empty file is no journal.
  struct stat info {};
  *result = named_stat(*named, &info) == 0 && (!S_ISREG(info.st_mode) || info.st_size > 0);
  return SQLITE_OK;
}

// The name already says where the file lies; resolving its links as text is what this VFS avoids.
int vfs_full_pathname(sqlite3_vfs*, const char* name, int size, char* out) {
  if (!parse(name)) return SQLITE_CANTOPEN;
  std::size_t length = std::strlen(name);
  if (size < 0 || length >= static_cast<std::size_t>(size)) return SQLITE_CANTOPEN;
  std::memcpy(out, name, length + 1);
  return SQLITE_OK;
}

// Extensions are never loaded.
void* vfs_dl_open(sqlite3_vfs*, const char*) { return nullptr; }
void vfs_dl_error(sqlite3_vfs*, int size, char* out) {
  if (size > 0) std::snprintf(out, static_cast<std::size_t>(size), "%s", "extensions are not loaded");
}
void (*vfs_dl_sym(sqlite3_vfs*, void*, const char*))(void) { return nullptr; }
void vfs_dl_close(sqlite3_vfs*, void*) {}

int vfs_randomness(sqlite3_vfs* vfs, int size, char* out) { return unix_of(vfs)->xRandomness(unix_of(vfs), size, out); }
int vfs_sleep(sqlite3_vfs* vfs, int micros) { return unix_of(vfs)->xSleep(unix_of(vfs), micros); }
int vfs_current_time(sqlite3_vfs* vfs, double* now) { return unix_of(vfs)->xCurrentTime(unix_of(vfs), now); }
int vfs_last_error(sqlite3_vfs* vfs, int size, char* out) {
  return unix_of(vfs)->xGetLastError(unix_of(vfs), size, out);
}
int vfs_current_time_int64(sqlite3_vfs* vfs, sqlite3_int64* now) {
  return unix_of(vfs)->xCurrentTimeInt64(unix_of(vfs), now);
}

sqlite3_vfs make_vfs(sqlite3_vfs* unix_vfs) {
  sqlite3_vfs vfs{};
  vfs.iVersion = 2;
  vfs.szOsFile = unix_vfs->szOsFile;
  vfs.mxPathname = unix_vfs->mxPathname;
  vfs.zName = kBeneathVfs;
  vfs.pAppData = unix_vfs;
  vfs.xOpen = vfs_open;
  vfs.xDelete = vfs_delete;
  vfs.xAccess = vfs_access;
  vfs.xFullPathname = vfs_full_pathname;
  vfs.xDlOpen = vfs_dl_open;
  vfs.xDlError = vfs_dl_error;
  vfs.xDlSym = vfs_dl_sym;
  vfs.xDlClose = vfs_dl_close;
  vfs.xRandomness = vfs_randomness;
  vfs.xSleep = vfs_sleep;
  vfs.xCurrentTime = vfs_current_time;
  vfs.xGetLastError = vfs_last_error;
  vfs.xCurrentTimeInt64 = vfs_current_time_int64;
  return vfs;
}

template <typename Call>
bool replace_system_call(sqlite3_vfs* unix_vfs, const char* name, Call* call) {
  return unix_vfs->xSetSystemCall(unix_vfs, name, reinterpret_cast<sqlite3_syscall_ptr>(call)) == SQLITE_OK;
}

}  // namespace

void register_beneath_vfs() {
  sqlite3_vfs* unix_vfs = sqlite3_vfs_find("unix");
  if (unix_vfs == nullptr || unix_vfs->iVersion < 3 || unix_vfs->xSetSystemCall == nullptr) return;
  // Names of other forms still reach the system calls unchanged, so the rest of SQLite is as before.
  bool replaced =
      replace_system_call(unix_vfs, "open", system_open) && replace_system_call(unix_vfs, "stat", system_stat) &&
      replace_system_call(unix_vfs, "lstat", system_lstat) && replace_system_call(unix_vfs, "access", system_access) &&
      replace_system_call(unix_vfs, "unlink", system_unlink);
  if (!replaced) return;
  static sqlite3_vfs vfs = make_vfs(unix_vfs);
  sqlite3_vfs_register(&vfs, 0);
}

std::string beneath_name(int folder_fd, std::string_view name) {
  struct stat info {};
  if (::fstat(folder_fd, &info) != 0) return {};
  return std::string(kPrefix) + std::to_string(folder_fd) + "-" + std::to_string(info.st_dev) + "-" +
         std::to_string(info.st_ino) + "/" + std::string(name);
}

}  // namespace tz::db
