#include "backup/backup_documents.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "backup/backup_fields.h"
#include "backup/json_pretty_writer.h"

namespace tz::backup {
namespace {

template <class T>
struct is_list : std::false_type {};
template <class T>
struct is_list<std::vector<T>> : std::true_type {};

template <class Record>
void write_record(PrettyJsonWriter& json, const Record& record);

template <class Value>
void write_value(PrettyJsonWriter& json, const Value& value) {
  if constexpr (is_list<Value>::value) {
    json.begin_array();
    for (const auto& record : value) write_record(json, record);
    json.end_array();
  } else if constexpr (std::is_same_v<Value, std::uint32_t>) {
    json.value(static_cast<std::uint64_t>(value));
  } else if constexpr (std::is_class_v<Value> && !std::is_same_v<Value, std::string> &&
                       !std::is_same_v<Value, std::optional<std::string>>) {
    write_record(json, value);
  } else {
    json.value(value);
  }
}

template <class Record>
void write_record(PrettyJsonWriter& json, const Record& record) {
  json.begin_object();
  for_each_backup_field<Record>([&](const auto& field) {
    json.key(field.key);
    write_value(json, record.*field.member);
  });
  json.end_object();
}

// Room for the usual document, so the text is not copied again and again while it grows; pages
// reserved but never written cost no memory.
template <class Record>
std::size_t estimated_size(const std::vector<Record>& records) {
  constexpr std::size_t kPerRecordLayout = 400;
  return records.size() * (sizeof(Record) + kPerRecordLayout);
}

}  // namespace

std::string serialize_manifest(const BackupManifestFile& manifest) {
  std::string out;
  PrettyJsonWriter json(out);
  write_record(json, manifest);
  return out;
}

std::string serialize_data(const BackupData& data) {
  std::string out;
  out.reserve(estimated_size(data.subject_areas) + estimated_size(data.decks) + estimated_size(data.notes) +
              estimated_size(data.cards) + estimated_size(data.reviews) + estimated_size(data.card_media) +
              estimated_size(data.note_media));
  PrettyJsonWriter json(out);
  write_record(json, data);
  return out;
}

}  // namespace tz::backup
