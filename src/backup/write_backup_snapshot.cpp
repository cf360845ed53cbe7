#include "backup/write_backup_snapshot.h"

#include <exception>
#include <optional>
#include <type_traits>
#include <vector>

#include "backup/backup_archive_writer.h"
#include "backup/backup_fields.h"
#include "backup/backup_media_entries.h"
#include "backup/backup_records.h"
#include "backup/backup_snapshot_reads.h"
#include "common/command_error.h"
#include "database/open_database_connection.h"
#include "json/json_pretty_writer.h"

namespace tz::backup {
namespace {

void begin_read(std::optional<db::Transaction>& transaction, db::Connection& connection) {
  try {
    transaction.emplace(connection);
  } catch (const db::SqlError& error) {
    throw CommandError("Backup-Transaktion konnte nicht gestartet werden", error);
  }
}

void end_read(std::optional<db::Transaction>& transaction) {
  try {
    transaction->commit();
  } catch (const db::SqlError& error) {
    throw CommandError("Backup-Snapshot konnte nicht abgeschlossen werden", error);
  }
}

// Keeps the small lists (areas, decks, images) and counts the rest while the records pass by.
class ListKeeper : public BackupRecordVisitor {
 public:
  ListKeeper(BackupData& lists, BackupCounts& counts, BackupRecordVisitor& next)
      : lists_(lists), counts_(counts), next_(next) {}
  void visit(const BackupSubjectArea& record) override {
    keep(lists_.subject_areas, counts_.subject_area_count, record);
  }
  void visit(const BackupDeck& record) override { keep(lists_.decks, counts_.deck_count, record); }
  void visit(const BackupNote& record) override { pass(counts_.note_count, record); }
  void visit(const BackupCard& record) override { pass(counts_.card_count, record); }
  void visit(const BackupReview& record) override { pass(counts_.review_count, record); }
  void visit(const BackupCardMedia& record) override { keep(lists_.card_media, unused_, record); }
  void visit(const BackupNoteMedia& record) override { keep(lists_.note_media, unused_, record); }

 private:
  template <class Record>
  void keep(std::vector<Record>& list, std::uint64_t& count, const Record& record) {
    list.push_back(record);
    pass(count, record);
  }
  template <class Record>
  void pass(std::uint64_t& count, const Record& record) {
    ++count;
    next_.visit(record);
  }

  BackupData& lists_;
  BackupCounts& counts_;
  BackupRecordVisitor& next_;
  std::uint64_t unused_ = 0;
};

class KeepingSource : public BackupDataSource {
 public:
  KeepingSource(BackupDataSource& inner, BackupData& lists, BackupCounts& counts)
      : inner_(inner), lists_(lists), counts_(counts) {}
  void each_record(std::size_t index, BackupRecordVisitor& visitor) override {
    ListKeeper keeper(lists_, counts_, visitor);
    inner_.each_record(index, keeper);
  }

 private:
  BackupDataSource& inner_;
  BackupData& lists_;
  BackupCounts& counts_;
};

// The second walk writes the document; the transaction ends as soon as it is written, before
// the images are compressed.
class WritingSource : public BackupDataSource {
 public:
  WritingSource(BackupDataSource& inner, std::optional<db::Transaction>& transaction)
      : inner_(inner), transaction_(transaction) {}
  void each_record(std::size_t index, BackupRecordVisitor& visitor) override { inner_.each_record(index, visitor); }
  void done() override { end_read(transaction_); }

 private:
  BackupDataSource& inner_;
  std::optional<db::Transaction>& transaction_;
};

constexpr std::size_t kLargeLists[] = {2, 3, 4};

template <class Record>
std::uint64_t default_value_bytes() {
  std::uint64_t bytes = 0;
  for_each_backup_field<Record>([&](const auto& field) {
    using Value = std::remove_cvref_t<decltype(Record{}.*field.member)>;
    if constexpr (std::is_same_v<Value, std::string>) bytes += 2;                 // ""
    if constexpr (std::is_same_v<Value, std::optional<std::string>>) bytes += 4;  // null
    if constexpr (std::is_same_v<Value, std::int64_t>) bytes += 1;                // 0
  });
  return bytes;
}

// The bytes a list of `records` records whose values take `value_bytes` adds to data.json beyond
// "[]": the pretty layout costs the same for every record of a list, which two sample records show.
template <class Record>
std::uint64_t list_bytes(std::vector<Record> BackupData::*list, std::uint64_t records, std::uint64_t value_bytes) {
  if (records == 0) return 0;
  auto document_with = [&](std::size_t copies) {
    BackupData data;
    (data.*list).assign(copies, Record{});
    MemoryDataSource source(data);
    return data_document_size(source);
  };
  const std::uint64_t empty = document_with(0), one = document_with(1), two = document_with(2);
  const std::uint64_t sample = default_value_bytes<Record>();
  const std::uint64_t per_record = two - one - sample;  // layout of one more record
  const std::uint64_t first = one - empty - sample;     // layout of the first, with the list's own
  return first + (records - 1) * per_record + value_bytes;
}

// Reads the small lists whole and has SQLite measure the large ones: the size of data.json, so that
// an archive the reader would refuse fails before anything is written, and the manifest's counts.
std::uint64_t measure_data(SnapshotDataSource& rows, BackupData& lists, BackupCounts& counts) {
  KeepingSource keeping(rows, lists, counts);
  DiscardingVisitor discard;
  std::uint64_t large = 0;
  for (std::size_t index : {0, 1}) keeping.each_record(index, discard);
  for (std::size_t index : kLargeLists) {
    const SnapshotDataSource::ListMeasure measured = rows.measure(index);
    if (index == 2) {
      counts.note_count = measured.records;
      large += list_bytes(&BackupData::notes, measured.records, measured.value_bytes);
    } else if (index == 3) {
      counts.card_count = measured.records;
      large += list_bytes(&BackupData::cards, measured.records, measured.value_bytes);
    } else {
      counts.review_count = measured.records;
      large += list_bytes(&BackupData::reviews, measured.records, measured.value_bytes);
    }
  }
  for (std::size_t index : {5, 6}) keeping.each_record(index, discard);
  MemoryDataSource small(lists);
  return data_document_size(small) + large;
}

BackupManifestFile build_manifest(const BackupCounts& counts, const std::string& exported_at, bool deck_scope) {
  BackupManifestFile manifest;
  manifest.format = kBackupFormat;
  manifest.version = kBackupVersion;
  manifest.app_version = kAppVersion;
  manifest.exported_at = exported_at;
  manifest.scope = deck_scope ? kScopeDeck : kScopeAll;
  manifest.includes_learning_progress = true;
  manifest.counts = counts;
  return manifest;
}

}  // namespace

BackupExportResult write_backup_snapshot(const std::string& database_path, const std::string& card_media_path,
                                         const std::string& deck_cover_path, const std::string& target_path,
                                         const std::string& exported_at, const std::optional<std::string>& deck_id,
                                         StatementBounds bounds, const FileDescriptor* target_folder,
                                         OpenedImageFolders image_folders, const FileDescriptor* database_folder) {
  db::Connection connection = open_database_connection(database_path, bounds, database_folder);
  // The records are walked twice in one read transaction: first measured (so that an archive the
  // reader would refuse fails before any file is touched, and the manifest has its counts), then
  // written. In WAL mode the open read holds back no writer.
  std::optional<db::Transaction> transaction;
  begin_read(transaction, connection);
  SnapshotDataSource rows(connection, deck_id);
  BackupData lists;
  BackupCounts counts;
  std::uint64_t data_size = 0;
  try {
    data_size = measure_data(rows, lists, counts);
  } catch (const json::PrettyJsonWriter::InvalidJsonText& error) {
    throw CommandError("Backup-Daten konnten nicht serialisiert werden", error);
  }
  counts.media_count = count_media_files(lists);
  const BackupManifestFile manifest = build_manifest(counts, exported_at, deck_id.has_value());

  WritingSource writing(rows, transaction);
  try {
    write_backup_archive(target_path, card_media_path, deck_cover_path, manifest, lists, data_size, writing,
                         target_folder, image_folders);
  } catch (const CommandError&) {
    throw;
  } catch (const std::exception& error) {
    throw CommandError("Backup-Task ist fehlgeschlagen", error);
  }

  return {target_path,       counts.deck_count,   counts.note_count,
          counts.card_count, counts.review_count, counts.media_count};
}

}  // namespace tz::backup
