#include "commands/unconfirmed_root.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "common/atomic_replace.h"
#include "common/command_error.h"
#include "common/durable.h"
#include "common/file_descriptor.h"
#include "common/json.h"
#include "common/open_beneath.h"
#include "common/pending_temporaries.h"
#include "common/remove_tree.h"

namespace tz {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kSuffix = ".unconfirmed";

struct Record {
  fs::path file;
  fs::path root;
  Json json;
};

fs::path normal(const fs::path& path) {
  fs::path plain = fs::absolute(path).lexically_normal();
  if (!plain.has_filename() && plain.has_relative_path()) plain = plain.parent_path();
  return plain;
}

std::vector<Record> read_records() {
  std::vector<Record> records;
  fs::path folder = pending_temporaries_folder();
  if (folder.empty()) return records;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& file = it->path();
    std::string name = file.filename().string();
    if (is_temporary_sibling_name(name) && name.find(kSuffix) != std::string::npos) {
      std::error_code ignored;
      fs::remove(file, ignored);  // cut off while written: its rename never happened
      continue;
    }
    if (!name.ends_with(kSuffix)) continue;
    std::ifstream in(file, std::ios::binary);
    Json json = Json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
    if (!json.is_object() || !json.contains("root") || !json["root"].is_string()) {
      std::error_code ignored;
      fs::remove(file, ignored);
      continue;
    }
    records.push_back({file, normal(json["root"].get<std::string>()), std::move(json)});
  }
  return records;
}

void drop(const Record& record) noexcept {
  std::error_code ignored;
  fs::remove(record.file, ignored);
}

// Exactly what a move writes: a database the page has open has its "-wal" and "-shm" beside it.
bool looks_as_moved(const fs::path& root) {
  static const std::set<std::string> kMoved = {"tavori-learn.db", "media", "deck-covers"};
  std::error_code error;
  if (fs::symlink_status(root, error).type() != fs::file_type::directory) return false;
  for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    if (!kMoved.contains(it->path().filename().string())) return false;
  }
  return !error;
}

// True when nothing is left at `root`. Checked and removed beneath the folder that holds it.
bool remove_copy(const Record& record) noexcept {
  std::string name;
  std::error_code error;
  const FileDescriptor folder = find_holding_folder(record.root, name, error);
  struct stat info {};
  if (!error && ::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) error = last_system_error();
  if (error) {
    if (error != std::errc::no_such_file_or_directory) return false;  // the record stays for the next try
    drop(record);
    return true;
  }
  if (!names_identity(record.json, info) || !looks_as_moved(record.root)) {
    drop(record);  // the copy was taken into use, or is not the move's
    return false;
  }
  if (remove_tree_at(folder, name)) return false;  // the record stays for the next try
  sync_folder(folder);
  drop(record);
  return true;
}

}  // namespace

void record_unconfirmed_root(const fs::path& root, const FileDescriptor& copy) {
  fs::path folder = pending_temporaries_folder();
  if (folder.empty()) return;
  std::error_code error;
  Json json = this_process_stamp(error);
  json["root"] = normal(root).string();
  const Json identity = identity_record(copy);
  if (identity.is_null())
    throw CommandError("TAVORI Zirer-Zielordner konnte nicht erstellt werden", last_system_error());
  json.update(identity);
  if (!error) fs::create_directories(folder, error);
  if (!error)
    error = replace_file_atomically(folder / new_record_name(kSuffix), json.dump(), {.mode = 0600, .recorded = false});
  if (error) throw CommandError("TAVORI Zirer-Zielordner konnte nicht erstellt werden", error);
}

void drop_unconfirmed_root(const fs::path& root) noexcept {
  try {
    for (const Record& record : read_records()) {
      if (record.root == normal(root)) drop(record);
    }
  } catch (const std::exception&) {
    // Only a copy that stays recorded; the next start settles it.
  }
}

void confirm_root_of_database(const fs::path& database) noexcept {
  if (database.filename() != "tavori-learn.db") return;
  drop_unconfirmed_root(database.parent_path());
}

bool remove_unconfirmed_root(const fs::path& root) noexcept {
  try {
    for (const Record& record : read_records()) {
      if (record.root == normal(root)) return remove_copy(record);
    }
  } catch (const std::exception&) {
  }
  return false;
}

void remove_unconfirmed_roots(const std::optional<fs::path>& saved_root) noexcept {
  try {
    for (const Record& record : read_records()) {
      if (stamped_process_alive(record.json)) continue;
      // Saved before the kill: the page takes the copy into use at this start.
      if (saved_root && normal(*saved_root) == record.root) {
        drop(record);
        continue;
      }
      remove_copy(record);
    }
  } catch (const std::exception&) {
  }
}

}  // namespace tz
