/*
 * Writes the backup archive in a fixed order. First the manifest is serialized, the size of
 * data.json is taken as given or measured from the source, the image entries are collected, and
 * the planned sizes are checked against the reader's restore limits before any entry is written.
 * Then the manifest, the streamed data.json and the images go into one ZipWriter over a
 * BackupTargetFile. The sizes actually written are checked again, and only after that is the ZIP
 * finished and the target file committed. Each step's ZIP, system or JSON failure is rethrown as
 * CommandError with that step's German message.
 */
#include "backup/backup_archive_writer.h"

#include <fcntl.h>

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "backup/backup_documents.h"
#include "backup/backup_media_entries.h"
#include "backup/backup_size_limits.h"
#include "backup/backup_target_file.h"
#include "common/command_error.h"
#include "json/json_pretty_writer.h"
#include "zip/zip_writer.h"

namespace tz::backup {
namespace {

namespace fs = std::filesystem;

// Runs one step; a ZIP or system failure becomes the cause of a failure under `context`.
template <class Step>
auto run_step(std::string_view context, Step&& step) {
  try {
    return step();
  } catch (const zip::ZipError& error) {
    throw CommandError(context, error);
  } catch (const std::system_error& error) {
    throw CommandError(context, error.code());
  }
}

// Like run_step, but for serializing a document: only the pretty writer's InvalidJsonText becomes
// a CommandError under `context`, and the serializer's result is returned unchanged.
template <class Serialize>
auto serialize(std::string_view context, Serialize&& serialize_document) {
  try {
    return serialize_document();
  } catch (const json::PrettyJsonWriter::InvalidJsonText& error) {
    throw CommandError(context, error);
  }
}

// The two messages of one document entry: one for starting the entry, and one for writing its
// bytes and closing it.
struct DocumentMessages {
  std::string_view created;
  std::string_view written;
};

// The document is held whole, so it is written in one piece, and the entry is closed under the
// same message as the write.
void add_document_entry(zip::ZipWriter& zip, std::string_view name, const std::string& text,
                        const DocumentMessages& messages) {
  run_step(messages.created, [&] { zip.start_entry(std::string(name)); });
  run_step(messages.written, [&] {
    zip.write_whole(text);
    zip.finish_entry();
  });
}

// The entry count is the two documents plus one per image. The total starts at manifest plus data
// and adds every image, saturating instead of wrapping. A 500-byte manifest, 10000 bytes of data
// and images of 2000 and 3000 bytes give 4 entries and a total of 15500.
ArchiveSizes planned_sizes(const std::string& manifest, std::uint64_t data_size, const std::vector<MediaEntry>& media) {
  ArchiveSizes sizes{2 + media.size(), add_saturating(manifest.size(), data_size), manifest.size(), data_size};
  for (const auto& entry : media) sizes.total_size = add_saturating(sizes.total_size, entry.size);
  return sizes;
}

// restore_limit_violation yields a message when the sizes break one of the reader's limits, and
// that message alone becomes the CommandError.
void check_restorable(const ArchiveSizes& sizes) {
  if (auto violation = restore_limit_violation(sizes)) throw CommandError(*violation);
}

// Entries are written without the large-file option; refusing here saves compressing gigabytes first.
void check_entry_sizes(const std::vector<MediaEntry>& media) {
  for (const auto& entry : media) {
    if (entry.size >= zip::kMax32) {
      throw CommandError("Backup-Datei konnte nicht geschrieben werden",
                         "Dateieintrag " + entry.entry_name + " erreicht 4 GiB und ist zu gross fuer das Archiv");
    }
  }
}

void create_parent_folder(const fs::path& target_path) {
  const fs::path parent = target_path.parent_path();
  // A target given as a bare file name has an empty parent, so there is nothing to create.
  if (parent.empty()) return;
  std::error_code ec;
  // create_directories also succeeds when the folders already exist; only a real failure sets ec.
  fs::create_directories(parent, ec);
  if (ec) throw CommandError("Backup-Zielordner konnte nicht erstellt werden", ec);
}

// Declared here so that the two public overloads below can forward to it. An empty
// `known_data_size` means the data must still be measured.
void write_backup_archive(const fs::path& target_path, const fs::path& card_media_folder,
                          const fs::path& deck_cover_folder, const BackupManifestFile& manifest,
                          const BackupData& lists, std::optional<std::uint64_t> known_data_size,
                          BackupDataSource& source, const FileDescriptor* target_folder,
                          OpenedImageFolders image_folders);

}  // namespace

void write_backup_archive(const fs::path& target_path, const fs::path& card_media_folder,
                          const fs::path& deck_cover_folder, const BackupManifestFile& manifest,
                          const BackupData& data) {
  // With no measured size, the document is measured from this in-memory source. With no target
  // folder, the parent is created by path, and with empty image folders each folder is opened by
  // its path.
  MemoryDataSource source(data);
  write_backup_archive(target_path, card_media_folder, deck_cover_folder, manifest, data, std::nullopt, source, nullptr,
                       {});
}

void write_backup_archive(const fs::path& target_path, const fs::path& card_media_folder,
                          const fs::path& deck_cover_folder, const BackupManifestFile& manifest,
                          const BackupData& lists, std::uint64_t data_size, BackupDataSource& source,
                          const FileDescriptor* target_folder, OpenedImageFolders image_folders) {
  // The given size is wrapped so that the shared writer skips measuring and later compares the
  // written size against it.
  write_backup_archive(target_path, card_media_folder, deck_cover_folder, manifest, lists,
                       std::optional<std::uint64_t>(data_size), source, target_folder, image_folders);
}

namespace {

// The folder as the path check opened it, else opened here once by its path.
const FileDescriptor& image_folder(const FileDescriptor* opened, const fs::path& path, FileDescriptor& own) {
  // A folder opened by the caller is used as it is. Otherwise `own` keeps the descriptor opened
  // here, and the returned reference is only good while `own` lives.
  if (opened != nullptr) return *opened;
  own = FileDescriptor(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  return own;
}

void write_backup_archive(const fs::path& target_path, const fs::path& card_media_folder,
                          const fs::path& deck_cover_folder, const BackupManifestFile& manifest,
                          const BackupData& lists, std::optional<std::uint64_t> known_data_size,
                          BackupDataSource& source, const FileDescriptor* target_folder,
                          OpenedImageFolders image_folders) {
  // When a target folder descriptor is given, the archive is made beneath it and no folders are
  // created by path.
  if (target_folder == nullptr) create_parent_folder(target_path);
  std::optional<BackupTargetFile> file;
  // The file sits in an optional so that its construction can run inside run_step. It is committed
  // only as the very last step, so any throw before that leaves it uncommitted.
  run_step("Backup-Datei konnte nicht erstellt werden", [&] { file.emplace(target_path, target_folder); });
  zip::ZipWriter zip(*file);

  constexpr std::string_view kDataSerializeFailed = "Backup-Daten konnten nicht serialisiert werden";
  const std::string manifest_text =
      serialize("Backup-Manifest konnte nicht serialisiert werden", [&] { return serialize_manifest(manifest); });
  // A measured size is trusted as given; otherwise the size is taken from the source under the
  // serialize message, so a document that cannot be serialized fails here, before anything is
  // written.
  const std::uint64_t data_size =
      known_data_size ? *known_data_size : serialize(kDataSerializeFailed, [&] { return data_document_size(source); });
  // Descriptors for folders the caller did not pass. They live to the end of the function, past
  // every use of the two image folders.
  FileDescriptor own_media, own_covers;
  const ImageFolder media_folder{card_media_folder,
                                 image_folder(image_folders.card_media, card_media_folder, own_media)};
  const ImageFolder cover_folder{deck_cover_folder,
                                 image_folder(image_folders.deck_covers, deck_cover_folder, own_covers)};
  const std::vector<MediaEntry> media = collect_media_entries(lists, media_folder, cover_folder);
  // Both checks come before the first entry, so an archive the reader would refuse, or an image
  // too large for a 32-bit entry, fails without writing anything.
  check_restorable(planned_sizes(manifest_text, data_size, media));
  check_entry_sizes(media);

  add_document_entry(
      zip, kManifestEntryName, manifest_text,
      {"Backup-Manifest konnte nicht angelegt werden", "Backup-Manifest konnte nicht geschrieben werden"});

  // data.json is streamed: each piece the source yields goes straight into the entry. A write
  // failure in any piece carries the data-write message, while a serialization failure carries the
  // serialize message.
  run_step("Backup-Daten konnten nicht angelegt werden", [&] { zip.start_entry(std::string(kDataEntryName)); });
  constexpr std::string_view kDataWriteFailed = "Backup-Daten konnten nicht geschrieben werden";
  const std::uint64_t written_data = serialize(kDataSerializeFailed, [&] {
    return write_data_document(
        source, [&](std::string_view piece) { run_step(kDataWriteFailed, [&] { zip.write_streamed(piece); }); });
  });
  run_step(kDataWriteFailed, [&] { zip.finish_entry(); });
  // The measured size decided the checks above; a document of another size means the measuring is wrong.
  if (known_data_size && written_data != *known_data_size) {
    throw CommandError(kDataWriteFailed, "data.json hat " + std::to_string(written_data) + " statt der gemessenen " +
                                             std::to_string(*known_data_size) + " Bytes");
  }
  // Reached only after the whole document is written and, when a size was given, confirmed.
  source.done();
  // The images follow both documents, in the order collect_media_entries returned them.
  add_media_entries(zip, media);

  // Data or an image that grew after it was measured must not slip past the reader's limit either.
  ArchiveSizes written = planned_sizes(manifest_text, written_data, media);
  // The writer's own count of uncompressed bytes replaces the planned sum of entry sizes; the
  // entry count and document sizes stay as planned.
  written.total_size = zip.total_uncompressed_size();
  check_restorable(written);

  run_step("Backup konnte nicht abgeschlossen werden", [&] {
    // Finishing writes the ZIP's closing records, and committing then puts the complete archive in
    // place of the target; both share one message.
    zip.finish();
    file->commit();
  });
}

}  // namespace
}  // namespace tz::backup
