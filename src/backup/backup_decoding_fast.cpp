#include "backup/backup_decoding_fast.h"

#include <simdjson.h>

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "backup/backup_decoding.h"
#include "backup/backup_fields.h"

namespace tz::backup {
namespace {

using simdjson::dom::element;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Thrown inside the fast reader when it refuses; never leaves this file.
struct Refused {};

std::string_view string_of(element value) {
  std::string_view text;
  if (value.get_string().get(text) != simdjson::SUCCESS) throw Refused{};
  return text;
}

template <class Record>
struct Member {
  using Target = std::variant<std::string Record::*, std::optional<std::string> Record::*, std::int64_t Record::*>;
  std::string_view key;
  bool required;
  Target target;
};

template <class Record>
void assign(Record& record, const typename Member<Record>::Target& target, element value) {
  if (auto text = std::get_if<std::string Record::*>(&target)) {
    (record.**text).assign(string_of(value));
  } else if (auto optional = std::get_if<std::optional<std::string> Record::*>(&target)) {
    if (value.is_null()) {
      (record.**optional).reset();
    } else {
      (record.**optional).emplace(string_of(value));
    }
  } else {
    // Integers beyond the signed range come as unsigned: the strict decoder refuses them too.
    std::int64_t number = 0;
    if (value.type() != simdjson::dom::element_type::INT64 || value.get_int64().get(number) != simdjson::SUCCESS) {
      throw Refused{};
    }
    record.*std::get<std::int64_t Record::*>(target) = number;
  }
}

template <class Record, std::size_t N>
Record decode_record(element value, const std::array<Member<Record>, N>& members) {
  static_assert(N <= 32);
  simdjson::dom::object object;
  if (value.get_object().get(object) != simdjson::SUCCESS) throw Refused{};
  Record record;
  std::uint32_t seen = 0;
  for (auto field : object) {
    for (std::size_t i = 0; i < N; ++i) {
      if (members[i].key != field.key) continue;
      const std::uint32_t bit = 1u << i;
      if ((seen & bit) != 0) throw Refused{};
      seen |= bit;
      assign(record, members[i].target, field.value);
      break;
    }
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (members[i].required && (seen & (1u << i)) == 0) throw Refused{};
  }
  return record;
}

template <class Record, std::size_t N>
void decode_list(element value, std::vector<Record>& out, const std::array<Member<Record>, N>& members) {
  simdjson::dom::array array;
  if (value.get_array().get(array) != simdjson::SUCCESS) throw Refused{};
  out.reserve(array.size());
  for (element item : array) out.push_back(decode_record(item, members));
}

template <class Record>
auto members() {
  return std::apply(
      [](const auto&... fields) {
        return std::array<Member<Record>, sizeof...(fields)>{{{fields.key, fields.required, fields.member}...}};
      },
      BackupFields<Record>::fields);
}

template <class Record>
const auto& members_of() {
  static const auto table = members<Record>();
  return table;
}

BackupData decode_data(element document) {
  simdjson::dom::object object;
  if (document.get_object().get(object) != simdjson::SUCCESS) throw Refused{};
  BackupData data;
  std::uint32_t seen = 0;
  for (auto field : object) {
    std::uint32_t bit = 1;
    bool matched = false;
    for_each_backup_field<BackupData>([&](const auto& list) {
      if (matched) return;
      if (list.key == field.key) {
        matched = true;
        if ((seen & bit) != 0) throw Refused{};
        seen |= bit;
        auto& records = data.*list.member;
        decode_list(field.value, records, members_of<typename std::remove_cvref_t<decltype(records)>::value_type>());
      }
      bit <<= 1;
    });
  }
  std::uint32_t required = 0;
  std::uint32_t bit = 1;
  for_each_backup_field<BackupData>([&](const auto& list) {
    if (list.required) required |= bit;
    bit <<= 1;
  });
  if ((seen & required) != required) throw Refused{};
  return data;
}

// The fast reader's nesting limit: one level below the strict limit, so that whatever it accepts
// lies within the strict limit however the two count.
simdjson::dom::parser make_parser(std::size_t capacity) {
  simdjson::dom::parser parser;
  if (parser.allocate(capacity, kMaxJsonDepth - 1) != simdjson::SUCCESS) throw Refused{};
  return parser;
}

}  // namespace

static_assert(kFastReaderPadding >= simdjson::SIMDJSON_PADDING);

std::optional<BackupData> decode_backup_data_fast(std::string_view json, std::size_t readable_past_end) {
  if (json.starts_with(kByteOrderMark)) return std::nullopt;
  try {
    simdjson::dom::parser parser = make_parser(json.size());
    element document;
    const bool copy = readable_past_end < kFastReaderPadding;
    if (parser.parse(json.data(), json.size(), copy).get(document) != simdjson::SUCCESS) return std::nullopt;
    return decode_data(document);
  } catch (const Refused&) {
    return std::nullopt;
  }
}

struct FastJsonTextCheck::Reader {
  simdjson::dom::parser parser;
  std::string padded;
};

FastJsonTextCheck::FastJsonTextCheck() : reader_(std::make_unique<Reader>()) {
  if (reader_->parser.allocate(4096, kMaxJsonDepth - 1) != simdjson::SUCCESS) reader_.reset();
}

FastJsonTextCheck::~FastJsonTextCheck() = default;

bool FastJsonTextCheck::accepts(std::string_view text) {
  if (!reader_ || text.starts_with(kByteOrderMark)) return false;
  // The reader reads a little past the end of its input; the copy gives it room.
  std::string& padded = reader_->padded;
  padded.assign(text);
  padded.resize(text.size() + simdjson::SIMDJSON_PADDING);
  element value;
  return reader_->parser.parse(padded.data(), text.size(), false).get(value) == simdjson::SUCCESS;
}

}  // namespace tz::backup
