/*
 * Writes manifest.json and data.json as JSON text, walking each record's fields in declaration
 * order through for_each_backup_field. write_value picks how each member is written, and it calls
 * back into write_record for lists and nested records. For data.json, StreamingWriter asks a
 * BackupDataSource for each list by its position. It gathers the text in a buffer and hands it to
 * the caller's callback in pieces, counting the bytes handed on. serialize_data collects those
 * pieces, and data_document_size only counts them.
 */
#include "backup/backup_documents.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "backup/backup_fields.h"
#include "json/json_pretty_writer.h"

namespace tz::backup {
namespace {

template <class T>
struct is_list : std::false_type {};
template <class T>
struct is_list<std::vector<T>> : std::true_type {};

// Declared ahead because write_value and write_record call each other for lists and nested
// records.
template <class Record>
void write_record(json::PrettyJsonWriter& json, const Record& record);

template <class Value>
void write_value(json::PrettyJsonWriter& json, const Value& value) {
  if constexpr (is_list<Value>::value) {
    json.begin_array();
    for (const auto& record : value) write_record(json, record);
    json.end_array();
  } else if constexpr (std::is_same_v<Value, std::uint32_t>) {
    // Widened to 64 bits before it is written; the number itself is unchanged.
    json.value(static_cast<std::uint64_t>(value));
  } else if constexpr (std::is_class_v<Value> && !std::is_same_v<Value, std::string> &&
                       !std::is_same_v<Value, std::optional<std::string>>) {
    // Any other class except the two string types is a nested record, written as an object.
    write_record(json, value);
  } else {
    json.value(value);
  }
}

template <class Record>
void write_record(json::PrettyJsonWriter& json, const Record& record) {
  json.begin_object();
  for_each_backup_field<Record>([&](const auto& field) {
    json.key(field.key);
    write_value(json, record.*field.member);
  });
  json.end_object();
}

// Text is handed on in pieces of about this size, so the writer's buffer stays small and warm.
constexpr std::size_t kPieceSize = 256 * 1024;

class StreamingWriter : public UniformRecordVisitor<StreamingWriter> {
 public:
  explicit StreamingWriter(const std::function<void(std::string_view)>& out) : json_(text_), out_(out) {}

  std::uint64_t write_document(BackupDataSource& source) {
    json_.begin_object();
    // Counts up in the same order as for_each_backup_field, so each list's key is paired with the
    // index that each_record expects.
    std::size_t index = 0;
    for_each_backup_field<BackupData>([&](const auto& list) {
      json_.key(list.key);
      json_.begin_array();
      source.each_record(index++, *this);
      json_.end_array();
    });
    json_.end_object();
    // Hands on the last piece, which may be shorter than kPieceSize, so the returned count covers
    // the whole text.
    flush();
    return written_;
  }

 private:
  friend class UniformRecordVisitor<StreamingWriter>;
  template <class Record>
  void take(const Record& record) {
    write_record(json_, record);
    // A record is never split across pieces, so a piece may pass kPieceSize by one record: 200 KiB
    // buffered plus a 100 KiB record is flushed as 300 KiB at once.
    if (text_.size() >= kPieceSize) flush();
  }

  void flush() {
    if (text_.empty()) return;
    written_ += text_.size();
    out_(text_);
    text_.clear();
  }

  std::string text_;
  json::PrettyJsonWriter json_;
  // Held by reference, so the callback must outlive the writer, as it does within
  // write_data_document.
  const std::function<void(std::string_view)>& out_;
  std::uint64_t written_ = 0;
};

}  // namespace

void MemoryDataSource::each_record(std::size_t index, BackupRecordVisitor& visitor) {
  std::size_t at = 0;
  for_each_backup_field<BackupData>([&](const auto& list) {
    if (at++ != index) return;
    for (const auto& record : data_.*list.member) visitor.visit(record);
  });
}

std::string serialize_manifest(const BackupManifestFile& manifest) {
  std::string out;
  json::PrettyJsonWriter json(out);
  write_record(json, manifest);
  return out;
}

std::string serialize_data(const BackupData& data) {
  std::string out;
  MemoryDataSource source(data);
  write_data_document(source, [&](std::string_view piece) { out.append(piece); });
  return out;
}

std::uint64_t write_data_document(BackupDataSource& source, const std::function<void(std::string_view)>& out) {
  StreamingWriter writer(out);
  return writer.write_document(source);
}

std::uint64_t data_document_size(BackupDataSource& source) {
  // The callback drops every piece, so only the byte count that flush adds up is kept.
  return write_data_document(source, [](std::string_view) {});
}

}  // namespace tz::backup
