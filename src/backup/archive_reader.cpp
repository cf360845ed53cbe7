/*
 * Opens and checks a backup zip archive and streams its data records to a visitor. The directory
 * is located first and its entry count capped. Then every entry is opened and its name, folder,
 * uniqueness and summed size are checked, the manifest is read whole within a size limit, and the
 * data entry is opened as a stream. A fast decoder reads the data first; when it refuses, the
 * entry is opened again and the strict decoder reads it from the start, skipping what the fast one
 * already handed on. Helpers turn stored media paths into checked relative paths and entry names.
 */
#include "backup/archive_reader.h"

#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include "backup/backup_decoding.h"
#include "backup/backup_decoding_fast.h"
#include "common/command_error.h"

namespace tz::backup {
namespace {

// U+0000 to U+001F and U+007F to U+009F, looked for in UTF-8 text.
bool contains_control_character(std::string_view text) {
  // UTF-8 writes U+0080–U+009F as byte 0xC2 followed by 0x80–0x9F, for example U+0085 as C2 85;
  // bytes below 0x20 and 0x7F cover the rest.
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    if (byte == 0xC2 && i + 1 < text.size()) {
      auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

std::vector<std::string_view> split_at_slash(std::string_view text) {
  // Empty parts are kept: "a//b" gives a, an empty part and b; "a/" gives a and an empty part; an
  // empty text gives one empty part.
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t slash = text.find('/', start);
    if (slash == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, slash - start));
    start = slash + 1;
  }
}

bool has_unsafe_part(std::string_view text) {
  for (std::string_view part : split_at_slash(text)) {
    // Empty parts come from leading, trailing or doubled slashes, so those are refused along with
    // . and ..
    if (part.empty() || part == "." || part == "..") return true;
  }
  return false;
}

bool starts_with_folder(std::string_view name, std::string_view folder) {
  // Needs the folder, a slash and at least one more byte: with folder "f", "f/a" and "f/" match,
  // while "f" and "fx/a" do not.
  return name.size() > folder.size() && name.substr(0, folder.size()) == folder && name[folder.size()] == '/';
}

[[noreturn]] void unsafe_media_path(std::string_view stored_path) {
  throw CommandError("Unsicherer Medienpfad im Backup: " + std::string(stored_path));
}

// What a restore can create below an image folder wherever that folder lies: a name that leaves
// room for a temporary sibling's dot, random part and ".tmp" within the usual 255-byte name limit
// (as the export's own target names do), and a path short and shallow enough to be created and
// copied within the system's limits for a whole path and for open folders.
constexpr std::size_t kMaxMediaNameLength = 200;
constexpr std::size_t kMaxMediaPathLength = 1024;
constexpr std::size_t kMaxMediaFolderDepth = 32;

bool fits_file_system(const std::vector<std::string_view>& parts) {
  // One part more than the depth limit is allowed because the last part is the file name: at most
  // 32 folders and a name.
  if (parts.size() > kMaxMediaFolderDepth + 1) return false;
  std::size_t length = 0;
  for (std::string_view part : parts) {
    if (part.size() > kMaxMediaNameLength) return false;
    // Each part is counted with one separator, so three 10-byte parts count as 33 bytes.
    length += part.size() + 1;
  }
  return length <= kMaxMediaPathLength;
}

// Runs the name, limit and duplicate checks of every entry, in directory order.
std::unordered_set<std::string> check_entries(const zip::ZipReader& archive) {
  std::unordered_set<std::string> names;
  names.reserve(archive.entries().size());
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < archive.entries().size(); ++i) {
    try {
      // Each entry is opened and the stream thrown away, so an entry that cannot be opened fails
      // here, before any content is read.
      archive.open(i);
    } catch (const zip::ZipError& error) {
      throw CommandError("Backup-Eintrag konnte nicht gelesen werden", error);
    }
    const zip::ZipEntry& entry = archive.entries()[i];
    if (!is_safe_entry_name(entry.name)) throw CommandError("Unsicherer Dateipfad im Backup: " + entry.name);
    if (!is_allowed_entry_name(entry.name)) throw CommandError("Unbekannter Dateieintrag im Backup: " + entry.name);
    if (!names.insert(entry.name).second) throw CommandError("Doppelter Dateieintrag im Backup: " + entry.name);
    // Checked before adding, so the sum cannot wrap around.
    if (entry.uncompressed_size > std::numeric_limits<std::uint64_t>::max() - total) {
      throw CommandError("Backup-Groesse ist ungueltig.");
    }
    total += entry.uncompressed_size;
    // The total is compared after each entry, so the check stops at the first entry that takes it
    // over the limit.
    if (total > kMaxTotalUncompressedSize) throw CommandError("Backup ist zu gross.");
  }
  return names;
}

CommandError data_read_failure(std::string_view cause) {
  return CommandError("Backup-Eintrag konnte nicht gelesen werden (" + std::string(kDataEntryName) + ")", cause);
}

// Lets the decoders read a zip entry as a JSON byte stream and reports the size the directory
// declares.
class EntryBytes : public json::ByteStream {
 public:
  EntryBytes(zip::ZipEntryStream& entry, std::uint64_t declared) : entry_(entry), declared_(declared) {}
  std::size_t read(char* buffer, std::size_t capacity) override { return entry_.read(buffer, capacity); }
  // The entry's declared size; an entry that inflates past it fails as it is read.
  std::optional<std::uint64_t> declared_size() const override { return declared_; }

 private:
  zip::ZipEntryStream& entry_;
  std::uint64_t declared_;
};

// Hands on what follows the first `skip` calls: the strict decoder reading a document again
// after the fast reader has handed those on.
class SkippingVisitor : public UniformRecordVisitor<SkippingVisitor> {
 public:
  // skip counts begin_list calls and take calls alike: with skip 3, the first three calls of
  // either kind are dropped and the fourth is passed on.
  SkippingVisitor(BackupRecordVisitor& next, std::uint64_t skip) : next_(next), skip_(skip) {}
  void begin_list(std::size_t index) override {
    if (!skipped()) next_.begin_list(index);
  }

 private:
  bool skipped() {
    if (skip_ == 0) return false;
    --skip_;
    return true;
  }
  // The friend declaration lets the base template call the private take.
  friend class UniformRecordVisitor<SkippingVisitor>;
  template <class Record>
  void take(const Record& record) {
    if (!skipped()) next_.visit(record);
  }

  BackupRecordVisitor& next_;
  std::uint64_t skip_;
};

// Reads the rest of data.json, so that a damaged entry is reported before its content is.
void drain(json::ByteStream& bytes) {
  // Reads in 256 KiB chunks and throws the bytes away; only a zip read error is turned into a data
  // read failure, which then takes the place of the error about to be reported.
  std::vector<char> scratch(256 * 1024);
  try {
    while (bytes.read(scratch.data(), scratch.size()) != 0) {
    }
  } catch (const zip::ZipError& error) {
    throw data_read_failure(error.what());
  }
}

// Declared here and defined after read_backup_archive, which uses it.
zip::ZipEntryStream open_limited_entry(const zip::ZipReader& archive, std::string_view name, std::uint64_t limit);

}  // namespace

bool is_safe_entry_name(std::string_view name) {
  if (name.empty()) return false;
  // Refuses names that start at a root, names with a backslash or colon anywhere, control
  // characters, and empty, . or .. parts.
  if (name.front() == '/' || name.front() == '\\') return false;
  if (name.find('\\') != std::string_view::npos || name.find(':') != std::string_view::npos) return false;
  if (contains_control_character(name)) return false;
  return !has_unsafe_part(name);
}

// Allows the manifest, the data entry, and names inside the media folder or the deck cover folder;
// nothing else.
bool is_allowed_entry_name(std::string_view name) {
  return name == kManifestEntryName || name == kDataEntryName || starts_with_folder(name, kMediaFolderName) ||
         starts_with_folder(name, kDeckCoverFolderName);
}

std::unique_ptr<zip::ArchiveFile> open_backup_file(const std::string& source_path) {
  std::error_code error;
  // The constructor reports failure through error instead of throwing.
  auto file = std::make_unique<zip::ArchiveFile>(source_path, error);
  if (error) throw CommandError("Backup-Datei konnte nicht geoeffnet werden", error);
  return file;
}

LoadedBackup read_backup_archive(const std::string& source_path) {
  // The temporary unique_ptr lives until the end of the full expression, so the file stays open
  // for the whole read.
  return read_backup_archive(*open_backup_file(source_path));
}

LoadedBackup read_backup_archive(const zip::ArchiveInput& input) {
  LoadedBackup loaded;
  // Every record is collected into loaded.data.
  CollectingVisitor collect(loaded.data);
  ArchiveHead head = read_backup_archive(input, collect);
  loaded.manifest = std::move(head.manifest);
  loaded.entry_names = std::move(head.entry_names);
  return loaded;
}

ArchiveHead read_backup_archive(const zip::ArchiveInput& input, BackupRecordVisitor& sink) {
  zip::ZipDirectoryLocation location;
  try {
    location = zip::ZipReader::locate_directory(input);
  } catch (const zip::ZipError& error) {
    throw CommandError("Ungueltiges TAVORI-Backup", error);
  }
  // Refused before the directory itself is read, so a huge declared count costs nothing.
  if (location.entry_count > kMaxArchiveEntries) throw CommandError("Backup enthaelt zu viele Dateieintraege.");
  // Kept in an optional so it can be built inside the try while the reader outlives that block.
  std::optional<zip::ZipReader> archive;
  try {
    archive.emplace(input, location);
  } catch (const zip::ZipError& error) {
    throw CommandError("Ungueltiges TAVORI-Backup", error);
  }

  ArchiveHead head;
  // All entries are checked before any content is read.
  head.entry_names = check_entries(*archive);
  std::string manifest_bytes = read_limited_entry(*archive, kManifestEntryName, kMaxManifestSize);
  // Opened but not read whole; the records are decoded straight from the stream.
  zip::ZipEntryStream data = open_limited_entry(*archive, kDataEntryName, kMaxDataSize);
  // find cannot come back empty here, because open_limited_entry has just found the same name.
  const zip::ZipEntry& data_entry = archive->entries()[*archive->find(kDataEntryName)];
  EntryBytes data_bytes(data, data_entry.uncompressed_size);
  // The data entry's checksum and size, as the directory states them, are passed back to the
  // caller.
  head.data_crc32 = data_entry.crc32;
  head.data_size = data_entry.uncompressed_size;

  std::optional<std::string> manifest_error;
  try {
    head.manifest = decode_backup_manifest(manifest_bytes);
  } catch (const DecodeError& error) {
    manifest_error = in_context("Backup-Manifest ist ungueltig", error.what());
  }
  // data.json is read to its end before any document is judged.
  if (manifest_error) {
    // Draining first means a damaged data entry is reported as a read failure instead of as the
    // manifest error.
    drain(data_bytes);
    throw CommandError(*manifest_error);
  }
  // The fast reader first; where it refuses, the strict decoder reads the document again and
  // decides, handing on only what the fast reader has not.
  std::optional<zip::ZipEntryStream> again;
  std::optional<EntryBytes> again_bytes;
  // Points at the stream being decoded when an error arrives: the first stream if the fast reader
  // threw, the reopened one once the strict decoder runs.
  json::ByteStream* strict_input = &data_bytes;
  try {
    std::uint64_t handed_on = 0;
    // handed_on counts what the fast reader has already passed to sink; on success the head is
    // returned at once.
    if (decode_backup_data_stream_fast(data_bytes, sink, handed_on)) return head;
    // The first stream has been partly read, so the entry is opened again and read from its start.
    again.emplace(open_limited_entry(*archive, kDataEntryName, kMaxDataSize));
    strict_input = &again_bytes.emplace(*again, data_entry.uncompressed_size);
    SkippingVisitor rest(sink, handed_on);
    decode_backup_data_stream(*strict_input, rest);
  } catch (const DecodeError& error) {
    drain(*strict_input);
    throw CommandError("Backup-Daten sind ungueltig", error);
  } catch (const zip::ZipError& error) {
    // Read errors and running out of memory become data read failures without draining.
    throw data_read_failure(error.what());
  } catch (const std::bad_alloc&) {
    throw data_read_failure("out of memory");
  }
  return head;
}

namespace {

zip::ZipEntryStream open_limited_entry(const zip::ZipReader& archive, std::string_view name, std::uint64_t limit) {
  std::string quoted_name(name);
  auto index = archive.find(name);
  // A missing entry and one that cannot be opened give the same message.
  if (!index) throw CommandError("Backup-Datei enthaelt " + quoted_name + " nicht.");
  std::optional<zip::ZipEntryStream> stream;
  try {
    stream.emplace(archive.open(*index));
  } catch (const zip::ZipError&) {
    throw CommandError("Backup-Datei enthaelt " + quoted_name + " nicht.");
  }
  // The limit is checked against the declared uncompressed size, so an entry that is too large is
  // refused before any byte is read.
  if (archive.entries()[*index].uncompressed_size > limit) {
    throw CommandError("Backup-Eintrag ist zu gross: " + quoted_name);
  }
  return std::move(*stream);
}

}  // namespace

std::string read_limited_entry(const zip::ZipReader& archive, std::string_view name, std::uint64_t limit,
                               std::size_t spare_capacity) {
  std::string quoted_name(name);
  zip::ZipEntryStream stream = open_limited_entry(archive, name, limit);
  try {
    // spare_capacity is passed on to read_all for the string it returns.
    return stream.read_all(spare_capacity);
  } catch (const zip::ZipError& error) {
    throw CommandError("Backup-Eintrag konnte nicht gelesen werden (" + quoted_name + ")", error);
  } catch (const std::bad_alloc&) {
    throw CommandError("Backup-Eintrag konnte nicht gelesen werden (" + quoted_name + ")", "out of memory");
  }
}

std::filesystem::path normalize_media_path(std::string_view stored_path, std::string_view folder_name) {
  std::string copy(stored_path);
  for (char& c : copy) {
    // Backslashes are turned into slashes first, so stored paths may use either separator, unlike
    // entry names.
    if (c == '\\') c = '/';
  }
  if (copy.empty() || copy.front() == '/' || copy.find(':') != std::string::npos || contains_control_character(copy) ||
      has_unsafe_part(copy)) {
    unsafe_media_path(stored_path);
  }
  std::vector<std::string_view> parts = split_at_slash(copy);
  // A leading part equal to the folder name is dropped: with folder "f", "f/a/b.png" and "a/b.png"
  // both become a/b.png, while "f" alone leaves nothing and is refused.
  if (parts.front() == folder_name) parts.erase(parts.begin());
  if (parts.empty()) throw CommandError("Ungueltiger Medienpfad im Backup: " + std::string(stored_path));
  if (!fits_file_system(parts)) throw CommandError("Medienpfad im Backup ist zu lang: " + std::string(stored_path));

  std::filesystem::path relative;
  for (std::string_view part : parts) {
    std::filesystem::path component(part);
    // Each part is checked again as a filesystem path, so a part that the platform reads as a root
    // or as more than one component is refused as well.
    if (component.has_root_path() || component != component.filename() || component == "." || component == "..") {
      unsafe_media_path(stored_path);
    }
    relative /= component;
  }
  return relative;
}

std::string media_entry_name(std::string_view stored_path, std::string_view folder_name) {
  std::filesystem::path relative = normalize_media_path(stored_path, folder_name);
  std::string name(folder_name);
  // Components are joined with '/' whatever the platform separator is: stored "f\a\b.png" with
  // folder "f" gives "f/a/b.png".
  for (const auto& component : relative) {
    name += '/';
    name += component.string();
  }
  return name;
}

}  // namespace tz::backup
