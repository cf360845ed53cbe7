#pragma once

// Reading a backup archive before anything is restored: the directory is checked against the
// reader's limits and name rules on declared sizes alone, then only the two documents are inflated
// and decoded. Every failure throws CommandError with the message for the page.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "backup/backup_documents.h"
#include "backup/backup_records.h"
#include "zip/zip_reader.h"

namespace tz::backup {

struct LoadedBackup {
  BackupManifestFile manifest;
  BackupData data;
  std::unordered_set<std::string> entry_names;  // every entry of the archive, as decoded, once each
};

LoadedBackup read_backup_archive(const std::string& source_path);
// The same checks on an archive already open (the path's file, or bytes in memory).
LoadedBackup read_backup_archive(const zip::ArchiveInput& input);

// What the reader keeps of an archive whose data.json it streams instead of holding it.
struct ArchiveHead {
  BackupManifestFile manifest;
  std::unordered_set<std::string> entry_names;
  std::uint32_t data_crc32 = 0;  // as the directory declares data.json
  std::uint64_t data_size = 0;
};

// The same checks and messages, with the records of data.json handed to `sink` as they are
// decoded. A document that fails to decode has been read to its end first, so that a damaged
// entry is reported as such, as when it is read whole.
ArchiveHead read_backup_archive(const zip::ArchiveInput& input, BackupRecordVisitor& sink);
// Opens the file at `source_path` (with the reader's message when it cannot).
std::unique_ptr<zip::ArchiveFile> open_backup_file(const std::string& source_path);

// The bytes of the entry named exactly `name`, refused when it declares more than `limit` bytes.
std::string read_limited_entry(const zip::ZipReader& archive, std::string_view name, std::uint64_t limit,
                               std::size_t spare_capacity = 0);

// A stored image path as a relative path below the image folder `folder_name` ("media" or
// "deck-covers"): "\" counts as "/", a first part equal to the folder name is dropped once.
// Throws CommandError("Unsicherer Medienpfad im Backup: ...") or ("Ungueltiger Medienpfad im Backup: ...").
std::filesystem::path normalize_media_path(std::string_view stored_path, std::string_view folder_name);

// The archive entry that holds the image: the folder name, "/", the relative path's parts joined by "/".
std::string media_entry_name(std::string_view stored_path, std::string_view folder_name);

// The entry-name rules of the reader, exposed for the tests of their boundaries.
bool is_safe_entry_name(std::string_view name);
bool is_allowed_entry_name(std::string_view name);

}  // namespace tz::backup
