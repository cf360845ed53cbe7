#include "common/atomic_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/durable.h"
#include "common/open_beneath.h"
#include "common/random_name.h"

namespace tz {
namespace {

constexpr std::size_t kRandomLength = 12;
constexpr std::string_view kSuffix = ".tmp";
// Leaves room for the dots, the random part and ".tmp" within the usual 255-byte name limit.
constexpr std::size_t kMaxStem = 200;
constexpr int kCreateAttempts = 16;

// Cut at a character's start, so the name stays valid UTF-8.
std::string_view stem_of(std::string_view name) {
  if (name.size() <= kMaxStem) return name;
  std::size_t end = kMaxStem;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

// File systems without unnamed files say so in one of these ways.
bool no_unnamed_files(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

bool same_file(const FileDescriptor& folder, const std::string& name, const FileDescriptor& file) {
  struct stat at_name {
  }, open{};
  return ::fstatat(folder.get(), name.c_str(), &at_name, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(file.get(), &open) == 0 &&
         at_name.st_dev == open.st_dev && at_name.st_ino == open.st_ino;
}

// Where a name in `folder` lies, for a record; empty when the folder's path cannot be read.
std::filesystem::path place_of(const FileDescriptor& folder, const std::string& name) {
  std::error_code error;
  std::filesystem::path path = descriptor_path(folder, error);
  return error ? std::filesystem::path() : path / name;
}

}  // namespace

std::string temporary_sibling_name(std::string_view name) {
  return "." + std::string(stem_of(name)) + "." + random_name_part(kRandomLength) + std::string(kSuffix);
}

bool is_temporary_sibling_name(std::string_view name) {
  if (name.size() < 1 + 1 + kRandomLength + kSuffix.size() || !name.starts_with('.') || !name.ends_with(kSuffix))
    return false;
  name.remove_suffix(kSuffix.size());
  return name[name.size() - kRandomLength - 1] == '.' &&
         is_random_name_part(name.substr(name.size() - kRandomLength), kRandomLength);
}

ReplacementFile::ReplacementFile(const FileDescriptor& folder, std::string name, ReplaceOptions options,
                                 std::error_code& error)
    : folder_(duplicate(folder)), name_(std::move(name)), options_(options) {
  error.clear();
  if (!folder_.valid()) {
    error = last_system_error();
    return;
  }
  file_ = FileDescriptor(::openat(folder_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, options_.mode));
  if (file_.valid()) return;
  if (!no_unnamed_files(errno)) {
    error = last_system_error();
    return;
  }
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    std::string candidate = temporary_sibling_name(name_);
    if (auto place = place_of(folder_, candidate); options_.recorded && !place.empty()) {
      pending_.emplace(std::move(place), TemporaryKind::file, error);
      if (error) return;
    }
    file_ = FileDescriptor(::openat(folder_.get(), candidate.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, options_.mode));
    if (file_.valid()) {
      if (pending_) pending_->identify(file_);
      temporary_name_ = std::move(candidate);
      return;
    }
    error = last_system_error();
    // A file already at that name is not this writer's.
    if (pending_) pending_->forget();
    pending_.reset();
    if (errno != EEXIST) return;
  }
}

ReplacementFile::~ReplacementFile() {
  if (!published_) remove_own_name();
}

// Only the name this object gave its own file is removed, and only while it still names that file.
void ReplacementFile::remove_own_name() noexcept {
  if (temporary_name_.empty() || !file_.valid()) return;
  if (same_file(folder_, temporary_name_, file_)) ::unlinkat(folder_.get(), temporary_name_.c_str(), 0);
  temporary_name_.clear();
}

// An unnamed file gets a fresh name to be renamed from; the record names it before the name exists.
std::error_code ReplacementFile::give_name() {
  if (!temporary_name_.empty()) return {};
  const std::string proc = "/proc/self/fd/" + std::to_string(file_.get());
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    std::string candidate = temporary_sibling_name(name_);
    if (auto place = place_of(folder_, candidate); options_.recorded && !place.empty()) {
      std::error_code error;
      pending_.emplace(std::move(place), TemporaryKind::file, error, &file_, false);
      if (error) return error;
    }
    if (::linkat(AT_FDCWD, proc.c_str(), folder_.get(), candidate.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        ::linkat(file_.get(), "", folder_.get(), candidate.c_str(), AT_EMPTY_PATH) == 0) {
      temporary_name_ = std::move(candidate);
      return {};
    }
    const std::error_code error = last_system_error();
    if (pending_) pending_->forget();
    pending_.reset();
    if (error != std::errc::file_exists) return error;
  }
  return std::make_error_code(std::errc::file_exists);
}

std::error_code ReplacementFile::publish(ReplaceStep* failed_step) {
  auto failed_in = [failed_step](ReplaceStep step, std::error_code error) {
    if (failed_step != nullptr) *failed_step = step;
    return error;
  };
  if (!file_.valid()) return failed_in(ReplaceStep::create, std::make_error_code(std::errc::bad_file_descriptor));
  if (::fchmod(file_.get(), options_.mode) != 0) return failed_in(ReplaceStep::write, last_system_error());
  if (options_.durable && ::fsync(file_.get()) != 0) return failed_in(ReplaceStep::write, last_system_error());
  if (auto error = give_name()) return failed_in(ReplaceStep::rename, error);
  if (::renameat(folder_.get(), temporary_name_.c_str(), folder_.get(), name_.c_str()) != 0)
    return failed_in(ReplaceStep::rename, last_system_error());
  published_ = true;
  temporary_name_.clear();
  pending_.reset();
  // A close after fsync loses nothing; a close without one may still report lost bytes.
  if (auto error = file_.close(); error && !options_.durable) return failed_in(ReplaceStep::write, error);
  // The new contents are in place; a failed folder sync only leaves the rename less durable.
  if (options_.durable) sync_folder(folder_);
  return {};
}

std::error_code replace_file_at(const FileDescriptor& folder, std::string_view name, std::string_view bytes,
                                ReplaceOptions options, ReplaceStep* failed_step) {
  std::error_code error;
  ReplacementFile file(folder, std::string(name), options, error);
  if (error) {
    if (failed_step != nullptr) *failed_step = ReplaceStep::create;
    return error;
  }
  if ((error = write_all(file.get(), bytes))) {
    if (failed_step != nullptr) *failed_step = ReplaceStep::write;
    return error;
  }
  return file.publish(failed_step);
}

std::error_code replace_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                        ReplaceOptions options) {
  const std::filesystem::path parent = path.parent_path();
  FileDescriptor folder(::open(parent.empty() ? "." : parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.valid()) return last_system_error();
  return replace_file_at(folder, path.filename().native(), bytes, options);
}

}  // namespace tz
