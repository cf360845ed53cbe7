#include "common/pending_temporaries.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "common/atomic_replace.h"
#include "common/durable.h"
#include "common/file_descriptor.h"
#include "common/json.h"
#include "common/open_beneath.h"
#include "common/random_name.h"
#include "common/read_file.h"
#include "common/remove_tree.h"

namespace tz {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kRecordSuffix = ".pending";

std::mutex folder_mutex;
fs::path records_folder;

fs::path current_folder() {
  std::lock_guard lock(folder_mutex);
  return records_folder;
}

constexpr std::size_t kMaxRecordBytes = 64 * 1024;

// The process's start time in clock ticks since boot (field 22 of /proc/<pid>/stat), so that a
// reused process id does not pass for the process that wrote a record. Empty when the text has no such field.
std::error_code start_time(pid_t pid, std::string& started) {
  started.clear();
  std::string text;
  if (auto error = read_regular_file(fs::path("/proc/" + std::to_string(pid) + "/stat"), text, kMaxRecordBytes))
    return error;
  std::size_t end_of_name = text.rfind(')');
  if (end_of_name == std::string::npos) return {};
  std::size_t at = end_of_name + 2;  // field 3
  for (int field = 3; field < 22 && at != std::string::npos; ++field) {
    at = text.find(' ', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos) return {};
  started = text.substr(at, text.find(' ', at) - at);
  return {};
}

bool process_alive(pid_t pid, const std::string& started) {
  if (pid <= 0) return false;
  if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
  std::string now;
  // A process that is there but cannot be looked at may be the one: what it records is kept.
  if (start_time(pid, now)) return true;
  return now == started;
}

std::string_view kind_name(TemporaryKind kind) {
  switch (kind) {
    case TemporaryKind::file:
      return "file";
    case TemporaryKind::folder:
      return "folder";
    case TemporaryKind::copies_into_folder:
      return "copies";
  }
  return "file";
}

TemporaryKind kind_named(std::string_view name) {
  if (name == "folder") return TemporaryKind::folder;
  if (name == "copies") return TemporaryKind::copies_into_folder;
  return TemporaryKind::file;
}

// The shapes the program gives its temporary paths: a hidden sibling ending in ".tmp" or ".partial".
bool looks_like_ours(const fs::path& path, TemporaryKind kind) {
  std::string name = path.filename().string();
  if (!path.is_absolute() || name.empty()) return false;
  if (kind == TemporaryKind::folder) return name.size() > 9 && name.starts_with('.') && name.ends_with(".partial");
  if (kind == TemporaryKind::copies_into_folder) return true;
  return name.size() > 5 && name.starts_with('.') && name.ends_with(".tmp");
}

bool copy_sibling(const fs::directory_entry& entry) {
  std::string name = entry.path().filename().string();
  std::error_code ignored;
  return is_temporary_sibling_name(name) && entry.symlink_status(ignored).type() == fs::file_type::regular;
}

// Links below the folder are not followed: only the folder's own tree is searched.
void remove_copy_siblings(const fs::path& folder) {
  std::error_code error;
  std::vector<fs::path> found;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (copy_sibling(*it)) found.push_back(it->path());
  }
  for (const fs::path& path : found) {
    std::error_code ignored;
    fs::remove(path, ignored);
  }
}

// Checked and removed beneath the folder that holds it, so what is removed is what was checked.
void remove_named(const fs::path& path, TemporaryKind kind, const Json& record) {
  if (!looks_like_ours(path, kind)) return;
  std::string name;
  std::error_code error;
  const FileDescriptor folder = find_holding_folder(path, name, error);
  struct stat info {};
  if (error || ::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!names_identity(record, info)) return;
  if (kind == TemporaryKind::copies_into_folder && S_ISDIR(info.st_mode)) {
    const FileDescriptor copies = open_folder_at(folder, name, error);
    if (!error) remove_copy_siblings(reaching_name(copies, path.string()));
    return;
  }
  if (kind == TemporaryKind::file && S_ISREG(info.st_mode)) ::unlinkat(folder.get(), name.c_str(), 0);
  if (kind == TemporaryKind::folder && S_ISDIR(info.st_mode)) remove_tree_at(folder, name);
  sync_folder(folder);
}

}  // namespace

void set_pending_temporaries_folder(fs::path folder) {
  std::lock_guard lock(folder_mutex);
  records_folder = std::move(folder);
}

fs::path pending_temporaries_folder() { return current_folder(); }

Json this_process_stamp(std::error_code& error) {
  pid_t pid = ::getpid();
  std::string started;
  error = start_time(pid, started);
  return {{"pid", pid}, {"started", started}};
}

bool stamped_process_alive(const Json& record) {
  return record.is_object() && record.value("pid", 0) > 0 &&
         process_alive(record.value("pid", 0), record.value("started", std::string()));
}

std::string new_record_name(std::string_view suffix) { return random_name_part(16) + std::string(suffix); }

PendingTemporary::PendingTemporary(fs::path path, TemporaryKind kind, std::error_code& error,
                                   const FileDescriptor* made, bool durable)
    : path_(std::move(path)) {
  error.clear();
  fs::path folder = current_folder();
  if (folder.empty()) return;
  fs::create_directories(folder, error);
  if (error) return;
  Json record = this_process_stamp(error);
  if (error) return;
  const fs::path absolute = fs::absolute(path_, error);
  if (error) return;
  record["path"] = absolute.lexically_normal().string();
  record["kind"] = kind_name(kind);
  if (made != nullptr) {
    if (Json identity = identity_record(*made); !identity.is_null()) record.update(identity);
  }
  fs::path target = folder / new_record_name(kRecordSuffix);
  // The next start relies on the record, so it is durable before the path it names exists.
  error = replace_file_atomically(target, record.dump(), {.mode = 0600, .durable = durable, .recorded = false});
  if (error) return;
  record_ = std::move(target);
  json_ = std::move(record);
}

void PendingTemporary::identify(const FileDescriptor& made) noexcept {
  if (record_.empty()) return;
  try {
    Json identity = identity_record(made);
    if (identity.is_null()) return;
    Json record = json_;
    record.update(identity);
    // Not synced: a record that loses the pair to a power loss still names the path by its shape.
    if (!replace_file_atomically(record_, record.dump(), {.mode = 0600, .durable = false, .recorded = false}))
      json_ = std::move(record);
  } catch (const std::exception&) {
    // The record keeps naming the path alone.
  }
}

Json identity_record(const FileDescriptor& file) {
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return nullptr;
  return {{"device", static_cast<std::uint64_t>(info.st_dev)}, {"inode", static_cast<std::uint64_t>(info.st_ino)}};
}

bool names_identity(const Json& record, const struct stat& info) {
  if (!record.is_object() || !record.contains("device") || !record.contains("inode")) return true;
  if (!record["device"].is_number_unsigned() || !record["inode"].is_number_unsigned()) return false;
  return record["device"].get<std::uint64_t>() == static_cast<std::uint64_t>(info.st_dev) &&
         record["inode"].get<std::uint64_t>() == static_cast<std::uint64_t>(info.st_ino);
}

PendingTemporary::~PendingTemporary() {
  struct stat info {};
  if (record_.empty() || ::lstat(path_.c_str(), &info) == 0) return;
  ::unlink(record_.c_str());
}

void PendingTemporary::forget() noexcept {
  if (!record_.empty()) ::unlink(record_.c_str());
  record_.clear();
}

void remove_abandoned_temporaries() noexcept {
  fs::path folder = current_folder();
  if (folder.empty()) return;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& record = it->path();
    std::string name = record.filename().string();
    // A record whose writing was killed.
    if (is_temporary_sibling_name(name)) {
      std::error_code ignored;
      fs::remove(record, ignored);
      continue;
    }
    if (!name.ends_with(kRecordSuffix)) continue;
    std::string text;
    if (read_regular_file(record, text, kMaxRecordBytes)) continue;  // tried again at the next start
    Json json = Json::parse(text, nullptr, false);
    if (stamped_process_alive(json)) continue;
    if (json.is_object() && json.contains("path") && json["path"].is_string()) {
      TemporaryKind kind = kind_named(json.value("kind", std::string()));
      remove_named(json["path"].get<std::string>(), kind, json);
    }
    std::error_code ignored;
    fs::remove(record, ignored);
  }
}

}  // namespace tz
