#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "backup/backup_records.h"

namespace tz::backup {

// Receives the records of one list of data.json, one at a time.
class BackupRecordVisitor {
 public:
  virtual ~BackupRecordVisitor() = default;
  virtual void visit(const BackupSubjectArea& record) = 0;
  virtual void visit(const BackupDeck& record) = 0;
  virtual void visit(const BackupNote& record) = 0;
  virtual void visit(const BackupCard& record) = 0;
  virtual void visit(const BackupReview& record) = 0;
  virtual void visit(const BackupCardMedia& record) = 0;
  virtual void visit(const BackupNoteMedia& record) = 0;
  // A decoder met the key of list `index` (its position in BackupData); its records follow.
  virtual void begin_list(std::size_t /*index*/) {}
};

// A visitor that treats every record type alike: each is handed to the derived class's `take`.
template <class Derived>
class UniformRecordVisitor : public BackupRecordVisitor {
 public:
  void visit(const BackupSubjectArea& record) override { self().take(record); }
  void visit(const BackupDeck& record) override { self().take(record); }
  void visit(const BackupNote& record) override { self().take(record); }
  void visit(const BackupCard& record) override { self().take(record); }
  void visit(const BackupReview& record) override { self().take(record); }
  void visit(const BackupCardMedia& record) override { self().take(record); }
  void visit(const BackupNoteMedia& record) override { self().take(record); }

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
};

// Takes every record and keeps nothing.
class DiscardingVisitor : public BackupRecordVisitor {
 public:
  void visit(const BackupSubjectArea&) override {}
  void visit(const BackupDeck&) override {}
  void visit(const BackupNote&) override {}
  void visit(const BackupCard&) override {}
  void visit(const BackupReview&) override {}
  void visit(const BackupCardMedia&) override {}
  void visit(const BackupNoteMedia&) override {}
};

// Keeps every record it is handed, for the callers that need the whole document after all.
class CollectingVisitor : public BackupRecordVisitor {
 public:
  explicit CollectingVisitor(BackupData& data) : data_(data) {}
  void visit(const BackupSubjectArea& record) override { data_.subject_areas.push_back(record); }
  void visit(const BackupDeck& record) override { data_.decks.push_back(record); }
  void visit(const BackupNote& record) override { data_.notes.push_back(record); }
  void visit(const BackupCard& record) override { data_.cards.push_back(record); }
  void visit(const BackupReview& record) override { data_.reviews.push_back(record); }
  void visit(const BackupCardMedia& record) override { data_.card_media.push_back(record); }
  void visit(const BackupNoteMedia& record) override { data_.note_media.push_back(record); }

 private:
  BackupData& data_;
};

// The records of data.json, list by list, in document order; the document never has to be held.
class BackupDataSource {
 public:
  virtual ~BackupDataSource() = default;
  // Hands every record of list `index` (the position of the list in BackupData) to `visitor`.
  virtual void each_record(std::size_t index, BackupRecordVisitor& visitor) = 0;
  // Lists `first` to `last`, in this order.
  virtual void each_record_of(std::size_t first, std::size_t last, BackupRecordVisitor& visitor) {
    for (std::size_t index = first; index <= last; ++index) each_record(index, visitor);
  }
  // Called once the whole document has been written, before the images.
  virtual void done() {}
};

// The records of a BackupData in memory.
class MemoryDataSource : public BackupDataSource {
 public:
  explicit MemoryDataSource(const BackupData& data) : data_(data) {}
  void each_record(std::size_t index, BackupRecordVisitor& visitor) override;

 private:
  const BackupData& data_;
};

// The text of manifest.json and data.json: every member in declaration order, absent values as
// null. Throw json::PrettyJsonWriter::InvalidJsonText on a text that is not UTF-8.
std::string serialize_manifest(const BackupManifestFile& manifest);
std::string serialize_data(const BackupData& data);

// The text of data.json, handed to `out` in pieces as it is written; returns its size in bytes.
std::uint64_t write_data_document(BackupDataSource& source, const std::function<void(std::string_view)>& out);

// The size of data.json for these records, without holding the text.
std::uint64_t data_document_size(BackupDataSource& source);

}  // namespace tz::backup
