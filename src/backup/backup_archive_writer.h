#pragma once

#include <filesystem>

#include "backup/backup_documents.h"
#include "backup/backup_records.h"
#include "backup/opened_image_folders.h"
#include "common/file_descriptor.h"

namespace tz::backup {

// Writes the backup archive: manifest.json, data.json, then the images of the card-media folder
// (card images, note images) and of the deck-cover folder (covers), each entry name once.
// The archive is built beside the target and replaces it only when complete; on any failure the
// target is as before. Throws CommandError with the message of the failing step; refuses, before
// any entry is written, an archive that the backup reader's limits would refuse.
void write_backup_archive(const std::filesystem::path& target_path, const std::filesystem::path& card_media_folder,
                          const std::filesystem::path& deck_cover_folder, const BackupManifestFile& manifest,
                          const BackupData& data);

// The same with data.json written from `source` as it is read, never held whole. `lists` holds the
// decks and image lists the entries come from; `data_size` is the document's size, measured before,
// so that an archive the reader would refuse fails before anything is written. `target_folder`, when
// given, is the folder of the target as the scope opened it; the archive is made beneath it. The
// images are read beneath `image_folders`; the folder paths then only name them in messages.
void write_backup_archive(const std::filesystem::path& target_path, const std::filesystem::path& card_media_folder,
                          const std::filesystem::path& deck_cover_folder, const BackupManifestFile& manifest,
                          const BackupData& lists, std::uint64_t data_size, BackupDataSource& source,
                          const FileDescriptor* target_folder = nullptr, OpenedImageFolders image_folders = {});

}  // namespace tz::backup
