#include "backup/restore_staging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "backup/archive_reader.h"
#include "backup/restore_journal.h"
#include "common/command_error.h"
#include "common/durable.h"
#include "common/file_copy.h"
#include "common/file_descriptor.h"
#include "common/folder_copy.h"

namespace tz::backup {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kCopyChunk = 256 * 1024;

// Only regular files are staged; a folder that cannot be looked at holds nothing to keep.
void copy_regular_file(const fs::path& source, const fs::path& target, fs::file_status status) {
  if (!fs::is_regular_file(status)) return;
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  if (error) throw CommandError("Zielordner konnte nicht erstellt werden", error);
  error = copy_file_contents(source, target);
  if (error) throw CommandError("Datei konnte nicht kopiert werden (" + source.string() + ")", error);
}

const FolderCopyPolicy kStagingCopyPolicy{
    .source = FolderCopyPolicy::Source::unreadable_is_empty,
    .follow_links = true,
    .create_failed = "Ordner konnte nicht erstellt werden",
    .source_failed = "Ordner konnte nicht gelesen werden",
    .entry_failed = "Dateieintrag konnte nicht gelesen werden",
    .copy_entry = copy_regular_file,
};

// A hard link where the folder allows it, else a copy; a link is copied as a link.
void link_or_copy(const fs::path& source, const fs::path& target, fs::file_status status) {
  if (::link(source.c_str(), target.c_str()) == 0) return;
  std::error_code error;
  if (fs::is_symlink(status)) {
    fs::copy_symlink(source, target, error);
  } else {
    error = copy_file_contents(source, target);
  }
  if (error) throw CommandError("Datei konnte nicht kopiert werden (" + source.string() + ")", error);
}

const FolderCopyPolicy kRelinkPolicy{
    .source = FolderCopyPolicy::Source::listed,
    .follow_links = false,
    .create_failed = "Ordner konnte nicht erstellt werden",
    .source_failed = "Ordner konnte nicht gelesen werden",
    .entry_failed = "Dateieintrag konnte nicht gelesen werden",
    .copy_entry = link_or_copy,
};

std::string decimal(unsigned __int128 value) {
  if (value == 0) return "0";
  std::string digits;
  while (value > 0) {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  }
  return digits;
}

std::string nanoseconds_since_epoch() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  if (since_epoch.count() < 0) throw CommandError("Systemzeit konnte nicht gelesen werden: Systemzeit liegt vor 1970");
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
  auto sub_second = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds);
  unsigned __int128 total = static_cast<unsigned __int128>(seconds.count()) * 1'000'000'000u +
                            static_cast<unsigned __int128>(sub_second.count());
  return decimal(total);
}

// Removes a staging root that this staging created, whatever happens to the rest of it.
class StagingRootGuard {
 public:
  explicit StagingRootGuard(const fs::path& root) : root_(root) {}
  ~StagingRootGuard() {
    if (armed_) {
      std::error_code ignored;
      fs::remove_all(root_, ignored);
    }
  }
  StagingRootGuard(const StagingRootGuard&) = delete;
  StagingRootGuard& operator=(const StagingRootGuard&) = delete;
  void release() { armed_ = false; }

 private:
  fs::path root_;
  bool armed_ = true;
};

void create_staging_root(const fs::path& root) {
  if (::mkdir(root.c_str(), 0700) != 0)
    throw CommandError("Restore-Staging konnte nicht erstellt werden", last_system_error());
}

void create_staging_subfolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw CommandError("Restore-Staging konnte nicht erstellt werden", error);
}

struct ImageReference {
  const std::string& stored_path;
  std::string_view folder_name;
  const fs::path& target_folder;
};

std::vector<ImageReference> image_references(const BackupData& data, const StagedRestore& staged) {
  std::vector<ImageReference> references;
  references.reserve(data.card_media.size() + data.note_media.size() + data.decks.size());
  for (const auto& media : data.card_media)
    references.push_back({media.relative_path, kMediaFolderName, staged.staged_media});
  for (const auto& media : data.note_media)
    references.push_back({media.relative_path, kMediaFolderName, staged.staged_media});
  for (const auto& deck : data.decks) {
    if (deck.cover_path) references.push_back({*deck.cover_path, kDeckCoverFolderName, staged.staged_covers});
  }
  return references;
}

void extract_images(const std::string& source_path, const BackupData& data, const StagedRestore& staged) {
  std::unique_ptr<zip::ArchiveFile> file = open_backup_file(source_path);
  std::optional<zip::ZipReader> archive;
  try {
    archive.emplace(*file);
  } catch (const zip::ZipError& error) {
    throw CommandError("Backup konnte nicht gelesen werden", error);
  }
  std::unordered_set<std::string> extracted;
  for (const ImageReference& reference : image_references(data, staged)) {
    std::string entry_name = media_entry_name(reference.stored_path, reference.folder_name);
    if (!extracted.insert(entry_name).second) continue;
    fs::path relative = normalize_media_path(reference.stored_path, reference.folder_name);
    extract_archive_entry(*archive, entry_name, reference.target_folder / relative);
  }
}

}  // namespace

StagedRestore stage_restore_files(const std::string& source_path, const BackupData& data,
                                  const std::string& card_media_path, const std::string& deck_cover_path) {
  std::string name = "tavori-learn-restore-" + std::to_string(::getpid()) + "-" + nanoseconds_since_epoch();
  std::error_code temp_error;
  fs::path temp = fs::temp_directory_path(temp_error);
  if (temp_error) throw CommandError("Restore-Staging konnte nicht erstellt werden", temp_error);

  StagedRestore staged;
  staged.root = temp / name;
  staged.staged_media = staged.root / "staged-media";
  staged.staged_covers = staged.root / "staged-covers";
  staged.current_media = staged.root / "current-media";
  staged.current_covers = staged.root / "current-covers";
  staged.live_media = card_media_path;
  staged.live_covers = deck_cover_path;

  // Created exclusively: the temporary folder is shared, and a root that is already there is not ours.
  create_staging_root(staged.root);
  StagingRootGuard guard(staged.root);
  create_staging_subfolder(staged.staged_media);
  create_staging_subfolder(staged.staged_covers);
  staged.media_existed = preserve_current_folder(staged.live_media, staged.current_media);
  staged.covers_existed = preserve_current_folder(staged.live_covers, staged.current_covers);
  extract_images(source_path, data, staged);
  guard.release();
  return staged;
}

bool preserve_current_folder(const fs::path& live, const fs::path& copy) {
  struct stat info {};
  if (::stat(live.c_str(), &info) != 0) {
    // Only a folder that is certainly absent counts as absent: activation and rollback would
    // otherwise delete a folder they cannot rebuild.
    if (errno == ENOENT) return false;
    throw CommandError("Ordner konnte nicht gelesen werden", last_system_error());
  }
  if (!S_ISDIR(info.st_mode)) {
    throw CommandError("Erwarteter Datenordner ist keine Verzeichnisstruktur: " + live.string());
  }
  copy_folder_recursive(live, copy);
  return true;
}

void copy_folder_recursive(const fs::path& source, const fs::path& target) {
  copy_folder(source, target, kStagingCopyPolicy);
}

void remove_path(const fs::path& path) {
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  if (error) return;
  if (fs::is_directory(status)) {
    fs::remove_all(path, error);
    if (error) throw CommandError("Ordner konnte nicht entfernt werden", error);
    return;
  }
  fs::remove(path, error);
  if (error) throw CommandError("Datei konnte nicht entfernt werden", error);
}

void extract_archive_entry(const zip::ZipReader& archive, std::string_view entry_name, const fs::path& target) {
  std::optional<zip::ZipEntryStream> stream;
  auto index = archive.find(entry_name);
  try {
    if (index) stream.emplace(archive.open(*index));
  } catch (const zip::ZipError&) {
    stream.reset();
  }
  if (!stream) throw CommandError("Backup-Datei fehlt: " + std::string(entry_name));
  if (!entry_name.empty() && (entry_name.back() == '/' || entry_name.back() == '\\')) {
    throw CommandError("Ungueltiger Datei-Eintrag: " + std::string(entry_name));
  }

  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  if (error) throw CommandError("Restore-Zielordner konnte nicht erstellt werden", error);
  FileDescriptor file(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (!file.valid()) throw CommandError("Restore-Datei konnte nicht angelegt werden", last_system_error());

  std::vector<char> buffer(kCopyChunk);
  try {
    while (std::size_t count = stream->read(buffer.data(), buffer.size())) {
      if (auto write_error = write_all(file.get(), std::string_view(buffer.data(), count))) {
        throw CommandError("Restore-Datei konnte nicht geschrieben werden", write_error);
      }
    }
  } catch (const zip::ZipError& zip_error) {
    throw CommandError("Restore-Datei konnte nicht geschrieben werden", zip_error);
  }
  if (auto close_error = file.close()) throw CommandError("Restore-Datei konnte nicht geschrieben werden", close_error);
}

// The live folder set aside comes back as hard links (a copy where links fail), so that merging
// into it never changes a file the set-aside folder still holds.
void relink_folder(const fs::path& source, const fs::path& target) { copy_folder(source, target, kRelinkPolicy); }

// Activation never deletes a live folder: it moves it aside (see restore_journal.h), so a restore
// killed before its commit can still put the old images back.
void activate_staged_files(const StagedRestore& staged, std::string_view scope, const ActivationStepHook& hook) {
  int step = 0;
  auto before_step = [&] {
    ++step;
    if (hook) hook(staged, step);
  };
  auto merge = [](const fs::path& source, const fs::path& live) {
    fs::path aside = set_aside_path(live);
    set_aside_live_folder(live);
    std::error_code error;
    if (fs::is_directory(aside, error)) relink_folder(aside, live);
    copy_folder_recursive(source, live);
  };
  if (scope == kScopeDeck) {
    before_step();
    merge(staged.staged_media, staged.live_media);
    before_step();
    merge(staged.staged_covers, staged.live_covers);
  } else if (scope == kScopeAll) {
    before_step();
    set_aside_live_folder(staged.live_media);
    before_step();
    set_aside_live_folder(staged.live_covers);
    before_step();
    copy_folder_recursive(staged.staged_media, staged.live_media);
    before_step();
    copy_folder_recursive(staged.staged_covers, staged.live_covers);
  } else {
    throw CommandError("Ungueltiger Backup-Umfang.");
  }
  // The commit that follows says the new images are in place: they, and the renames that set the
  // old ones aside, reach the disk first.
  for (const fs::path& live : {staged.live_media, staged.live_covers}) {
    std::error_code error;
    if (!fs::exists(live, error) && !error) continue;
    if (!error) error = sync_tree(live);
    if (!error) error = sync_parent_folder(live);
    if (error) throw CommandError("Dateien konnten nicht gesichert werden", error);
  }
}

// A live folder that activation set aside is put back as it is: no copy, so no room is needed on
// a disk that may just have run full. Otherwise it is rebuilt from the staged copy.
void rebuild_live_folder(const fs::path& live, const fs::path& copy, bool existed) {
  fs::path aside = set_aside_path(live);
  std::error_code error;
  if (fs::symlink_status(aside, error).type() != fs::file_type::not_found) {
    if (::rename(aside.c_str(), live.c_str()) != 0)
      throw CommandError("Ordner konnte nicht wiederhergestellt werden", last_system_error());
    return;
  }
  if (existed) copy_folder_recursive(copy, live);
}

void rollback_restored_files(const StagedRestore& staged) {
  remove_path(staged.live_media);
  remove_path(staged.live_covers);
  rebuild_live_folder(staged.live_media, staged.current_media, staged.media_existed);
  rebuild_live_folder(staged.live_covers, staged.current_covers, staged.covers_existed);
}

void remove_staging_folder(const StagedRestore& staged) noexcept {
  std::error_code ignored;
  fs::remove_all(staged.root, ignored);
}

}  // namespace tz::backup
