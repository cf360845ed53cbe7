#include "backup/backup_media_entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "common/command_error.h"
#include "common/file_descriptor.h"
#include "common/open_beneath.h"
#include "common/thread_budget.h"

namespace tz::backup {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kReadChunkSize = 256 * 1024;

std::vector<std::string_view> non_empty_parts(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

[[noreturn]] void fail_invalid(std::string_view stored_path) {
  throw CommandError("Ungueltiger Medienpfad im Backup: " + std::string(stored_path));
}

[[noreturn]] void fail_unsafe(std::string_view stored_path) {
  throw CommandError("Unsicherer Medienpfad im Backup: " + std::string(stored_path));
}

// Calls visit(stored path, folder name, image folder) for every image reference in archive order.
template <class Folder, class Visit>
void for_each_media_reference(const BackupData& data, const Folder& card_media_folder, const Folder& deck_cover_folder,
                              const Visit& visit) {
  for (const auto& media : data.card_media) visit(media.relative_path, kMediaFolderName, card_media_folder);
  for (const auto& media : data.note_media) visit(media.relative_path, kMediaFolderName, card_media_folder);
  for (const auto& deck : data.decks) {
    if (deck.cover_path) visit(*deck.cover_path, kDeckCoverFolderName, deck_cover_folder);
  }
}

CommandError read_failure(const MediaEntry& entry, int error) {
  return CommandError("Datei konnte nicht fuer das Backup gelesen werden (" + entry.source.string() + ")",
                      std::error_code(error, std::generic_category()));
}

// 0 when the file can be streamed, otherwise the error to report.
int regular_file_error(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  return S_ISREG(info.st_mode) ? 0 : EINVAL;
}

// Images up to this size are read and deflated on worker threads ahead of their turn; larger ones
// stream through the writer, so the memory held ahead stays small whatever the images weigh.
constexpr std::uint64_t kAheadLimit = 2 * 1024 * 1024;

// Opened beneath its image folder, so a link there that leads out of the folder is not followed.
FileDescriptor open_media_file(const MediaEntry& entry) {
  if (!entry.folder->valid()) throw read_failure(entry, ENOENT);
  std::error_code error;
  FileDescriptor file = open_beneath(*entry.folder, entry.relative.string(), O_RDONLY | O_NONBLOCK, error);
  if (error) throw read_failure(entry, error.value());
  if (int error = regular_file_error(file.get()); error != 0) throw read_failure(entry, error);
  return file;
}

// An image read and deflated ahead of its turn, with a failure kept for the moment it would have
// happened when written in turn: before its entry is started, or while its bytes are read.
struct PreparedMedia {
  std::optional<zip::DeflatedEntry> deflated;
  std::exception_ptr open_failure;
  std::exception_ptr read_failure;
  bool streamed = false;
};

PreparedMedia prepare_media(const MediaEntry& entry) {
  PreparedMedia prepared;
  if (entry.size > kAheadLimit) {
    prepared.streamed = true;
    return prepared;
  }
  std::optional<FileDescriptor> file;
  try {
    file.emplace(open_media_file(entry));
  } catch (...) {
    prepared.open_failure = std::current_exception();
    return prepared;
  }
  try {
    // Read straight into the buffer; a file that grew past the limit since it was measured is
    // left to stream in its turn.
    std::string bytes(static_cast<std::size_t>(entry.size) + 1, '\0');
    std::size_t filled = 0;
    while (true) {
      if (filled == bytes.size()) {
        if (bytes.size() > kAheadLimit) {
          prepared.streamed = true;
          return prepared;
        }
        bytes.resize(std::min<std::size_t>(kAheadLimit + 1, bytes.size() + kReadChunkSize));
      }
      ssize_t count = ::read(file->get(), bytes.data() + filled, bytes.size() - filled);
      if (count < 0) {
        if (errno == EINTR) continue;
        throw read_failure(entry, errno);
      }
      if (count == 0) break;
      filled += static_cast<std::size_t>(count);
    }
    bytes.resize(filled);
    prepared.deflated = zip::deflate_entry(bytes);
  } catch (...) {
    prepared.read_failure = std::current_exception();
  }
  return prepared;
}

// Workers prepare the entries in order, at most `window` beyond the one being written.
class MediaAhead {
 public:
  explicit MediaAhead(const std::vector<MediaEntry>& media)
      : media_(media), slots_(media.size()), window_(kMaxWorkers + 2) {
    for (std::size_t i = 0; i < std::min(kMaxWorkers, media.size()); ++i) {
      ThreadBudget::Slot worker = backup_thread_budget().try_take();
      if (!worker) break;
      workers_.emplace_back([this, worker = std::move(worker)] { work(); });
    }
  }
  ~MediaAhead() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
  }
  MediaAhead(const MediaAhead&) = delete;
  MediaAhead& operator=(const MediaAhead&) = delete;

  PreparedMedia take(std::size_t index) {
    std::unique_lock lock(mutex_);
    if (!slots_[index] && next_ == index) {
      // No worker has taken it (or there is none): the caller prepares it itself.
      ++next_;
      lock.unlock();
      PreparedMedia prepared = prepare_media(media_[index]);
      lock.lock();
      taken_ = index + 1;
      changed_.notify_all();
      return prepared;
    }
    changed_.wait(lock, [&] { return slots_[index].has_value(); });
    PreparedMedia prepared = std::move(*slots_[index]);
    slots_[index].reset();
    taken_ = index + 1;
    changed_.notify_all();
    return prepared;
  }

 private:
  static constexpr std::size_t kMaxWorkers = 8;

  void work() {
    while (true) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || next_ >= media_.size() || next_ < taken_ + window_; });
        if (stopped_ || next_ >= media_.size()) return;
        index = next_++;
      }
      PreparedMedia prepared = prepare_media(media_[index]);
      {
        std::lock_guard lock(mutex_);
        slots_[index] = std::move(prepared);
      }
      changed_.notify_all();
    }
  }

  const std::vector<MediaEntry>& media_;
  std::vector<std::optional<PreparedMedia>> slots_;
  const std::size_t window_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;
  std::size_t taken_ = 0;
  bool stopped_ = false;
  std::vector<std::jthread> workers_;  // last: joined before the rest goes
};

void start_media_entry(zip::ZipWriter& zip, const MediaEntry& entry) {
  try {
    zip.start_entry(entry.entry_name);
  } catch (const zip::ZipError& error) {
    throw CommandError("Backup-Dateieintrag konnte nicht angelegt werden", error);
  } catch (const std::system_error& error) {
    throw CommandError("Backup-Dateieintrag konnte nicht angelegt werden", error.code());
  }
}

// Writes an entry's data and finishes it; a failure of the writer or the disk gets the writing step's message.
void write_media_data(zip::ZipWriter& zip, const std::function<void()>& write) {
  try {
    write();
    zip.finish_entry();
  } catch (const zip::ZipError& error) {
    throw CommandError("Backup-Datei konnte nicht geschrieben werden", error);
  } catch (const std::system_error& error) {
    throw CommandError("Backup-Datei konnte nicht geschrieben werden", error.code());
  }
}

void add_prepared_media_entry(zip::ZipWriter& zip, const MediaEntry& entry, const PreparedMedia& prepared) {
  if (prepared.open_failure) std::rethrow_exception(prepared.open_failure);
  start_media_entry(zip, entry);
  write_media_data(zip, [&] {
    if (prepared.read_failure) std::rethrow_exception(prepared.read_failure);
    zip.write_deflated(*prepared.deflated);
  });
}

}  // namespace

CleanedMediaPath clean_media_path(std::string_view stored_path, std::string_view folder_name) {
  std::string slashed(stored_path);
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  std::vector<std::string_view> parts = non_empty_parts(slashed);
  if (parts.empty()) fail_invalid(stored_path);
  if (parts.front() == folder_name) parts.erase(parts.begin());
  if (parts.empty()) fail_invalid(stored_path);

  fs::path relative;
  std::string entry_name(folder_name);
  for (std::string_view part : parts) {
    if (part == "." || part == "..") fail_unsafe(stored_path);
    relative /= fs::path(part);
    entry_name += '/';
    entry_name += part;
  }
  // Only plain names may remain, so the file always lies inside its image folder.
  if (relative.has_root_path()) fail_unsafe(stored_path);
  for (const auto& component : relative) {
    if (component == "." || component == ".." || component.has_root_path()) fail_unsafe(stored_path);
  }
  return {std::move(entry_name), std::move(relative)};
}

namespace {

// The size of a regular file below the folder, 0 for anything else; false when nothing is there. A
// link that leads out of the folder is there: opening it for its bytes fails with its own message.
bool find_media_file(const FileDescriptor& folder, const fs::path& relative, std::uint64_t& size) {
  size = 0;
  if (!folder.valid()) return false;
  std::error_code error;
  FileDescriptor file = open_beneath(folder, relative.string(), O_PATH, error);
  if (error) return error == std::errc::cross_device_link || error == std::errc::too_many_symbolic_link_levels;
  struct stat info {};
  if (::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode)) size = static_cast<std::uint64_t>(info.st_size);
  return true;
}

}  // namespace

std::vector<MediaEntry> collect_media_entries(const BackupData& data, const ImageFolder& card_media_folder,
                                              const ImageFolder& deck_cover_folder) {
  std::vector<MediaEntry> entries;
  std::unordered_set<std::string> written;
  for_each_media_reference(
      data, card_media_folder, deck_cover_folder,
      [&](std::string_view stored_path, std::string_view folder_name, const ImageFolder& image_folder) {
        CleanedMediaPath cleaned = clean_media_path(stored_path, folder_name);
        if (!written.insert(cleaned.entry_name).second) return;
        fs::path source = image_folder.path / cleaned.relative_path;
        std::uint64_t size = 0;
        if (!find_media_file(image_folder.descriptor, cleaned.relative_path, size))
          throw CommandError("Backup unvollstaendig: Datei fehlt: " + source.string());
        entries.push_back({std::move(cleaned.entry_name), std::move(source), size, &image_folder.descriptor,
                           std::move(cleaned.relative_path)});
      });
  return entries;
}

std::uint64_t count_media_files(const BackupData& data) {
  std::unordered_set<std::string> names;
  const fs::path none;
  for_each_media_reference(data, none, none,
                           [&](std::string_view stored_path, std::string_view folder_name, const fs::path&) {
                             try {
                               names.insert(clean_media_path(stored_path, folder_name).entry_name);
                             } catch (const CommandError&) {
                             }
                           });
  return names.size();
}

void add_media_entry(zip::ZipWriter& zip, const MediaEntry& entry) {
  FileDescriptor file = open_media_file(entry);
  start_media_entry(zip, entry);
  std::string chunk(kReadChunkSize, '\0');
  write_media_data(zip, [&] {
    while (true) {
      ssize_t count = ::read(file.get(), chunk.data(), chunk.size());
      if (count < 0) {
        if (errno == EINTR) continue;
        throw read_failure(entry, errno);
      }
      if (count == 0) break;
      zip.write(std::string_view(chunk.data(), static_cast<std::size_t>(count)));
    }
  });
}

void add_media_entries(zip::ZipWriter& zip, const std::vector<MediaEntry>& media) {
  MediaAhead ahead(media);
  for (std::size_t i = 0; i < media.size(); ++i) {
    PreparedMedia prepared = ahead.take(i);
    if (prepared.streamed) {
      add_media_entry(zip, media[i]);
    } else {
      add_prepared_media_entry(zip, media[i], prepared);
    }
  }
}

}  // namespace tz::backup
