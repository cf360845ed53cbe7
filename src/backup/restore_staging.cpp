#include "backup/restore_staging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "backup/archive_reader.h"
#include "backup/restore_journal.h"
#include "common/command_error.h"
#include "common/durable.h"
#include "common/file_copy.h"
#include "common/file_descriptor.h"
#include "common/folder_copy.h"
#include "common/open_beneath.h"
#include "common/pending_temporaries.h"
#include "common/remove_tree.h"

namespace tz::backup {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kCopyChunk = 256 * 1024;

// Names a copied file in messages where it lies, also when the copy reached it through the /proc name
// of its folder (`reached`), which stands for `shown`.
struct Naming {
  std::string reached;
  fs::path shown;
  fs::path operator()(const fs::path& source) const {
    return reached.empty() ? source : shown / source.lexically_relative(reached);
  }
};

// Only regular files are staged; a folder that cannot be looked at holds nothing to keep.
void copy_regular_file(const FolderEntry& entry, const Naming& naming) {
  if (!entry.file.valid()) return;
  if (std::error_code error = copy_file_contents(entry.file, entry.target_folder, entry.name))
    throw CommandError("Datei konnte nicht kopiert werden (" + naming(entry.source).string() + ")", error);
}

// The restore's copies, with their failure texts.
FolderCopyPolicy restore_copy_policy(FolderCopyPolicy::Source source, bool follow_links,
                                     std::function<void(const FolderEntry&)> copy_entry) {
  return {
      .source = source,
      .follow_links = follow_links,
      .create_failed = "Ordner konnte nicht erstellt werden",
      .source_failed = "Ordner konnte nicht gelesen werden",
      .entry_failed = "Dateieintrag konnte nicht gelesen werden",
      .copy_entry = std::move(copy_entry),
  };
}

FolderCopyPolicy staging_copy_policy(Naming naming = {}) {
  return restore_copy_policy(FolderCopyPolicy::Source::unreadable_is_empty, true,
                             [naming](const FolderEntry& entry) { copy_regular_file(entry, naming); });
}

// The copy of a live folder lands where the page can read it on a rollback: links are followed only
// while they stay in the live image folders.
FolderCopyPolicy preservation_policy(Naming naming, std::vector<fs::path> image_folders) {
  FolderCopyPolicy policy = staging_copy_policy(naming);
  policy.link_scope = std::move(image_folders);
  policy.link_outside = "Die Verknüpfung führt aus den Bildordnern hinaus.";
  policy.link_refused = [naming](const fs::path& link, const fs::path&, std::string_view cause) {
    throw CommandError("Datei konnte nicht kopiert werden (" + naming(link).string() + ")", cause);
  };
  return policy;
}

std::error_code copy_link(const FolderEntry& entry) {
  std::string text;
  if (auto error = read_link_at(entry.folder, entry.name, text)) return error;
  if (::symlinkat(text.c_str(), entry.target_folder.get(), entry.name.c_str()) != 0) return last_system_error();
  return {};
}

// A hard link where the folder allows it, else a copy; a link is copied as a link.
void link_or_copy(const FolderEntry& entry, const Naming& naming) {
  if (::linkat(entry.folder.get(), entry.name.c_str(), entry.target_folder.get(), entry.name.c_str(), 0) == 0) return;
  std::error_code error;
  if (S_ISLNK(entry.info.st_mode)) {
    error = copy_link(entry);
  } else if (!entry.file.valid()) {
    error = entry.unreadable;
  } else {
    error = copy_file_contents(entry.file, entry.target_folder, entry.name);
  }
  if (error) throw CommandError("Datei konnte nicht kopiert werden (" + naming(entry.source).string() + ")", error);
}

FolderCopyPolicy relink_policy(Naming naming) {
  return restore_copy_policy(FolderCopyPolicy::Source::listed, false,
                             [naming](const FolderEntry& entry) { link_or_copy(entry, naming); });
}

// The live folder made anew beneath the folder that holds it (or the one there already), opened
// without following a link, so that what is copied into it lands in it.
FileDescriptor create_live_folder(const LiveFolder& live) {
  std::error_code error;
  FileDescriptor folder = make_folder_at(*live.parent, live.name, error);
  if (error) throw CommandError("Ordner konnte nicht erstellt werden", error);
  return folder;
}

// Copies `source`, one of the restore's own folders, into the live folder.
void copy_into_live(const fs::path& source, const LiveFolder& live) {
  FileDescriptor folder = create_live_folder(live);
  copy_folder(source, reaching_name(folder, live.path), staging_copy_policy());
}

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
  return stage_restore_files(source_path, data, live_folder_at(card_media_path), live_folder_at(deck_cover_path));
}

namespace {

// Where the live image folders lie as their descriptors say, not their paths: a link put at a name since
// never widens what the links inside them may reach.
std::vector<fs::path> live_image_folders(const StagedRestore& staged) {
  std::vector<fs::path> folders;
  for (const LiveFolder* live : {&staged.live_media, &staged.live_covers}) {
    std::error_code error;
    const FileDescriptor folder = open_live_folder(*live, error);
    if (error) continue;
    fs::path place = descriptor_path(folder, error);
    if (!error) folders.push_back(std::move(place));
  }
  return folders;
}

}  // namespace

fs::path restore_staging_parent(std::error_code& error) {
  error.clear();
  fs::path own = pending_temporaries_folder();
  if (own.empty()) return fs::temp_directory_path(error);
  own /= "restore-staging";
  fs::create_directories(own, error);
  return own;
}

StagedRestore stage_restore_files(const std::string& source_path, const BackupData& data, LiveFolder card_media,
                                  LiveFolder deck_covers) {
  std::string name = "tavori-learn-restore-" + std::to_string(::getpid()) + "-" + nanoseconds_since_epoch();
  std::error_code temp_error;
  fs::path temp = restore_staging_parent(temp_error);
  if (temp_error) throw CommandError("Restore-Staging konnte nicht erstellt werden", temp_error);

  StagedRestore staged;
  staged.root = temp / name;
  staged.staged_media = staged.root / "staged-media";
  staged.staged_covers = staged.root / "staged-covers";
  staged.current_media = staged.root / "current-media";
  staged.current_covers = staged.root / "current-covers";
  staged.live_media = std::move(card_media);
  staged.live_covers = std::move(deck_covers);

  // Created exclusively: the temporary folder is shared, and a root that is already there is not ours.
  create_staging_root(staged.root);
  StagingRootGuard guard(staged.root);
  create_staging_subfolder(staged.staged_media);
  create_staging_subfolder(staged.staged_covers);
  const std::vector<fs::path> image_folders = live_image_folders(staged);
  staged.media_existed = preserve_current_folder(staged.live_media, staged.current_media, image_folders);
  staged.covers_existed = preserve_current_folder(staged.live_covers, staged.current_covers, image_folders);
  extract_images(source_path, data, staged);
  guard.release();
  return staged;
}

bool preserve_current_folder(const LiveFolder& live, const fs::path& copy, const std::vector<fs::path>& image_folders) {
  std::error_code error;
  FileDescriptor folder = open_live_folder(live, error);
  if (error) {
    struct stat info {};
    if (::fstatat(live.parent->get(), live.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      // Only a folder that is certainly absent counts as absent: activation and rollback would
      // otherwise delete a folder they cannot rebuild.
      if (errno == ENOENT) return false;
      throw CommandError("Ordner konnte nicht gelesen werden", last_system_error());
    }
    throw CommandError("Erwarteter Datenordner ist keine Verzeichnisstruktur: " + live.path.string());
  }
  const std::string reached = reaching_name(folder, live.path);
  std::vector<fs::path> scope = image_folders;
  scope.emplace_back(reached);
  copy_folder(reached, copy, preservation_policy({reached, live.path}, std::move(scope)));
  return true;
}

void copy_folder_recursive(const fs::path& source, const fs::path& target) {
  copy_folder(source, target, staging_copy_policy());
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

namespace {

// The live folder set aside comes back as hard links (a copy where links fail), so that merging
// into it never changes a file the set-aside folder still holds. A link set aside is no folder.
void relink_set_aside(const LiveFolder& live) {
  const LiveFolder aside = set_aside_folder(live);
  std::error_code error;
  FileDescriptor source = open_live_folder(aside, error);
  FileDescriptor target = create_live_folder(live);
  if (error) return;
  const std::string reached = reaching_name(source, aside.path);
  copy_folder(reached, reaching_name(target, live.path), relink_policy({reached, aside.path}));
}

}  // namespace

// Activation never deletes a live folder: it moves it aside (see restore_journal.h), so a restore
// killed before its commit can still put the old images back.
void activate_staged_files(const StagedRestore& staged, std::string_view scope, const ActivationStepHook& hook) {
  int step = 0;
  auto before_step = [&] {
    ++step;
    if (hook) hook(staged, step);
  };
  auto merge = [](const fs::path& source, const LiveFolder& live) {
    set_aside_live_folder(live);
    relink_set_aside(live);
    copy_into_live(source, live);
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
    copy_into_live(staged.staged_media, staged.live_media);
    before_step();
    copy_into_live(staged.staged_covers, staged.live_covers);
  } else {
    throw CommandError("Ungueltiger Backup-Umfang.");
  }
  // The commit that follows says the new images are in place: they, and the renames that set the
  // old ones aside, reach the disk first.
  for (const LiveFolder* live : {&staged.live_media, &staged.live_covers}) {
    std::error_code error;
    FileDescriptor folder = open_live_folder(*live, error);
    if (error == std::errc::no_such_file_or_directory) continue;
    if (!error) error = sync_tree(reaching_name(folder, live->path));
    if (!error) error = sync_folder(*live->parent);
    if (error) throw CommandError("Dateien konnten nicht gesichert werden", error);
  }
}

namespace {

// Removes what lies at the live folder's name, a link itself; nothing there is no error.
void remove_live(const LiveFolder& live) {
  struct stat info {};
  if (::fstatat(live.parent->get(), live.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (auto error = remove_tree_at(*live.parent, live.name)) {
    throw CommandError(
        S_ISDIR(info.st_mode) ? "Ordner konnte nicht entfernt werden" : "Datei konnte nicht entfernt werden", error);
  }
}

// A live folder that activation set aside is put back as it is: no copy, so no room is needed on
// a disk that may just have run full. Otherwise it is rebuilt from the staged copy.
void rebuild_live_folder(const LiveFolder& live, const fs::path& copy, bool existed) {
  const LiveFolder aside = set_aside_folder(live);
  struct stat info {};
  const int parent = live.parent->get();
  if (::fstatat(parent, aside.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) {
    if (::renameat(parent, aside.name.c_str(), parent, live.name.c_str()) != 0)
      throw CommandError("Ordner konnte nicht wiederhergestellt werden", last_system_error());
    return;
  }
  if (existed) copy_into_live(copy, live);
}

}  // namespace

void rollback_restored_files(const StagedRestore& staged) {
  remove_live(staged.live_media);
  remove_live(staged.live_covers);
  rebuild_live_folder(staged.live_media, staged.current_media, staged.media_existed);
  rebuild_live_folder(staged.live_covers, staged.current_covers, staged.covers_existed);
}

void remove_staging_folder(const StagedRestore& staged) noexcept {
  std::error_code ignored;
  fs::remove_all(staged.root, ignored);
}

}  // namespace tz::backup
