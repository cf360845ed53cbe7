#pragma once

// A small valid backup of all decks as the reader sees it, and a way to write any manifest and
// data (valid or not) into a real archive with the test-only ZIP builder.

#include <filesystem>
#include <map>
#include <string>

#include "backup/archive_reader.h"
#include "backup/backup_documents.h"
#include "backup/raw_zip_builder.h"

namespace tz::backup::samples {

// Two areas, two decks (one with a cover, one outside any area), a note with its card, a loose card,
// a review, and one image shared by a card image and a note image.
inline LoadedBackup valid_backup() {
  LoadedBackup backup;
  BackupData& data = backup.data;
  data.subject_areas = {{"sa1", "Medizin", 0, "2026-01-01T00:00:00.000Z"},
                        {"sa2", "Sprachen", 1, "2026-01-02T00:00:00.000Z"}};
  data.decks = {
      {"d1", "Anatomie", "Herz", "2026-02-01T00:00:00.000Z", "sa1", 0, "deck-covers/c1.webp", "image/webp", "c1.webp"},
      {"d2", "Lose", "", "2026-02-02T00:00:00.000Z", std::nullopt, 1, std::nullopt, std::nullopt, std::nullopt}};
  data.notes = {{"n1", "d1", "basic", R"({"front":"Herz","back":"Cor"})", "2026-03-01T00:00:00.000Z",
                 "2026-03-01T00:00:00.000Z"}};
  data.cards = {{"c1", "d1", "Herz", "Cor", "2026-03-01T00:00:00.000Z", R"({"state":2})", "2026-12-20T08:00:00.000Z",
                 "2026-12-14T08:00:00.000Z", "n1", "basic"},
                {"c2", "d2", "Übung", "Tab\tund \"Zitat\"", "2026-03-02T00:00:00.000Z", std::nullopt, std::nullopt,
                 std::nullopt, std::nullopt, "basic"}};
  data.reviews = {{"r1", "c1", 3, "2026-12-14T08:00:00.000Z", "2026-12-20T08:00:00.000Z", 1, 2, R"({"rating":3})"}};
  data.card_media = {{"cm1", "c1", "front", "media/a.png", "image/png", "a.png", 0}};
  data.note_media = {{"nm1", "n1", "illustration", "a.png", "image/png", "a.png", 0}};

  BackupManifestFile& manifest = backup.manifest;
  manifest.format = "tavori-learn-backup";
  manifest.version = 2;
  manifest.app_version = "0.1.0";
  manifest.exported_at = "2026-12-14T14:53:23.123Z";
  manifest.scope = "all";
  manifest.includes_learning_progress = true;
  manifest.counts = {2, 2, 1, 2, 1, 2};
  backup.entry_names = {"manifest.json", "data.json", "media/a.png", "deck-covers/c1.webp"};
  return backup;
}

// The image entries of valid_backup() with their bytes.
inline std::map<std::string, std::string> valid_backup_images() {
  return {{"media/a.png", "PNG-a"}, {"deck-covers/c1.webp", "WEBP-c1"}};
}

// Makes the manifest's counts match the data's lists again (media count by the entry names given).
inline void recount(LoadedBackup& backup, std::uint64_t media_count) {
  const BackupData& data = backup.data;
  backup.manifest.counts = {data.subject_areas.size(), data.decks.size(),   data.notes.size(),
                            data.cards.size(),         data.reviews.size(), media_count};
}

inline tz::testing::RawZipBuilder archive_of(const BackupManifestFile& manifest, const BackupData& data,
                                             const std::map<std::string, std::string>& images) {
  tz::testing::RawZipBuilder zip;
  zip.add("manifest.json", serialize_manifest(manifest)).add("data.json", serialize_data(data));
  for (const auto& [name, bytes] : images) zip.add(name, bytes);
  return zip;
}

inline std::filesystem::path write_archive(const std::filesystem::path& path, const BackupManifestFile& manifest,
                                           const BackupData& data, const std::map<std::string, std::string>& images) {
  return archive_of(manifest, data, images).write(path);
}

}  // namespace tz::backup::samples
