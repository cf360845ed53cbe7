#include "backup/backup_archive_writer.h"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "backup/backup_documents.h"
#include "backup/backup_media_entries.h"
#include "backup/backup_size_limits.h"
#include "backup/backup_target_file.h"
#include "backup/json_pretty_writer.h"
#include "backup/zip_writer.h"
#include "common/command_error.h"

namespace tz::backup {
namespace {

namespace fs = std::filesystem;

// Runs one step; a ZIP or system failure becomes prefix + its text.
template <class Step>
auto run_step(std::string_view prefix, Step&& step) {
  try {
    return step();
  } catch (const ZipError& error) {
    throw CommandError(std::string(prefix) + error.what());
  } catch (const std::system_error& error) {
    throw CommandError(std::string(prefix) + error.code().message());
  }
}

template <class Serialize>
std::string serialize(std::string_view prefix, Serialize&& serialize_document) {
  try {
    return serialize_document();
  } catch (const PrettyJsonWriter::InvalidJsonText& error) {
    throw CommandError(std::string(prefix) + error.what());
  }
}

struct DocumentMessages {
  std::string_view created;
  std::string_view written;
};

void add_document_entry(zip::ZipWriter& zip, std::string_view name, const std::string& text,
                        const DocumentMessages& messages) {
  run_step(messages.created, [&] { zip.start_entry(std::string(name)); });
  run_step(messages.written, [&] {
    zip.write_whole(text);
    zip.finish_entry();
  });
}

ArchiveSizes planned_sizes(const std::string& manifest, const std::string& data, const std::vector<MediaEntry>& media) {
  ArchiveSizes sizes{2 + media.size(), manifest.size() + data.size(), manifest.size(), data.size()};
  for (const auto& entry : media) sizes.total_size = add_saturating(sizes.total_size, entry.size);
  return sizes;
}

void check_restorable(const ArchiveSizes& sizes) {
  if (auto violation = restore_limit_violation(sizes)) throw CommandError(*violation);
}

// Entries are written without the large-file option; refusing here saves compressing gigabytes first.
void check_entry_sizes(const std::vector<MediaEntry>& media) {
  for (const auto& entry : media) {
    if (entry.size >= zip::kMax32) {
      throw CommandError("Backup-Datei konnte nicht geschrieben werden: Dateieintrag " + entry.entry_name +
                         " erreicht 4 GiB und ist zu gross fuer das Archiv");
    }
  }
}

void create_parent_folder(const fs::path& target_path) {
  const fs::path parent = target_path.parent_path();
  if (parent.empty()) return;
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) throw CommandError("Backup-Zielordner konnte nicht erstellt werden: " + ec.message());
}

}  // namespace

void write_backup_archive(const fs::path& target_path, const fs::path& card_media_folder,
                          const fs::path& deck_cover_folder, const BackupManifestFile& manifest,
                          const BackupData& data) {
  create_parent_folder(target_path);
  std::optional<BackupTargetFile> file;
  run_step("Backup-Datei konnte nicht erstellt werden: ", [&] { file.emplace(target_path); });
  zip::ZipWriter zip(*file);

  const std::string manifest_text =
      serialize("Backup-Manifest konnte nicht serialisiert werden: ", [&] { return serialize_manifest(manifest); });
  const std::string data_text =
      serialize("Backup-Daten konnten nicht serialisiert werden: ", [&] { return serialize_data(data); });
  const std::vector<MediaEntry> media = collect_media_entries(data, card_media_folder, deck_cover_folder);
  check_restorable(planned_sizes(manifest_text, data_text, media));
  check_entry_sizes(media);

  add_document_entry(
      zip, kManifestEntryName, manifest_text,
      {"Backup-Manifest konnte nicht angelegt werden: ", "Backup-Manifest konnte nicht geschrieben werden: "});
  add_document_entry(
      zip, kDataEntryName, data_text,
      {"Backup-Daten konnten nicht angelegt werden: ", "Backup-Daten konnten nicht geschrieben werden: "});
  add_media_entries(zip, media);

  // An image that grew after it was measured must not slip past the reader's limit either.
  ArchiveSizes written = planned_sizes(manifest_text, data_text, media);
  written.total_size = zip.total_uncompressed_size();
  check_restorable(written);

  run_step("Backup konnte nicht abgeschlossen werden: ", [&] {
    zip.finish();
    file->commit();
  });
}

}  // namespace tz::backup
