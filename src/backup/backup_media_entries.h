#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "backup/backup_records.h"
#include "common/file_descriptor.h"
#include "zip/zip_writer.h"

namespace tz::backup {

struct CleanedMediaPath {
  std::string entry_name;               // folder name, "/", the parts joined by "/"
  std::filesystem::path relative_path;  // the same parts below the image folder
};

// The writer's reading of a stored image path: "\" counts as "/", empty parts are dropped, and so
// is a first part equal to the folder name. Throws CommandError with "Ungueltiger Medienpfad im
// Backup: " or "Unsicherer Medienpfad im Backup: " and the stored path unchanged.
CleanedMediaPath clean_media_path(std::string_view stored_path, std::string_view folder_name);

// An image folder: its path, for messages, and the folder itself (O_PATH), invalid when it is not there.
struct ImageFolder {
  std::filesystem::path path;
  const FileDescriptor& descriptor;
};

// One image entry of the archive and the file it is read from.
struct MediaEntry {
  std::string entry_name;
  std::filesystem::path source;            // for messages
  std::uint64_t size = 0;                  // as found when collected
  const FileDescriptor* folder = nullptr;  // the image folder it is opened beneath
  std::filesystem::path relative;          // its place below that folder
};

// The image entries in archive order (card images, note images, deck covers, each in record
// order), one per distinct entry name; the first record that names an entry fixes its place.
// Throws CommandError for a path that cannot be cleaned and for a missing source file
// ("Backup unvollstaendig: Datei fehlt: " and the source path). The entries refer to the folders'
// descriptors, which must outlive them.
std::vector<MediaEntry> collect_media_entries(const BackupData& data, const ImageFolder& card_media_folder,
                                              const ImageFolder& deck_cover_folder);

// The manifest's mediaCount: the number of distinct entry names the images get, which is what a
// reader checks. Paths that cannot be cleaned are left out; writing the archive fails on them.
std::uint64_t count_media_files(const BackupData& data);

// Streams the image file into its entry. Throws CommandError with the read, entry and write messages.
void add_media_entry(zip::ZipWriter& zip, const MediaEntry& entry);

// Adds every image entry in order, with the messages add_media_entry gives one entry after the
// other; small images are read and deflated on worker threads ahead of their turn.
void add_media_entries(zip::ZipWriter& zip, const std::vector<MediaEntry>& media);

}  // namespace tz::backup
