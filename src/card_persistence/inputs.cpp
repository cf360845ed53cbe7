/*
 * Decodes the JSON arguments of the note commands into variant and image structs, throwing
 * DecodeError in a JSON reader's wording on the first failure. Every struct goes through
 * decode_record. It accepts either an object keyed by field name or an array in field order and
 * hands each field to a callback that stores it. Variant lists must be JSON arrays and are decoded
 * element by element in order. The file also makes the trimmed copy of a variant that the commands
 * store.
 */
#include "card_persistence/inputs.h"

#include <array>
#include <limits>
#include <string_view>

#include "common/command_error.h"
#include "common/repeated_key_json.h"
#include "common/unicode_trim.h"
#include "ipc/argument_reader.h"

namespace tz::card_persistence {
namespace {

// Reports the length actually received. For example, a three-element array for a variant gives
// "invalid length 3, expected struct ClozeVariantInput with 4 elements".
DecodeError invalid_length(std::size_t length, std::string_view type, std::size_t fields) {
  return DecodeError("invalid length " + std::to_string(length) + ", expected struct " + std::string(type) + " with " +
                     std::to_string(fields) + " elements");
}

// Values above the int64 maximum, such as 9223372036854775808, are refused as an invalid value.
// Negative integers are not unsigned and go through get<int64_t>.
std::int64_t decode_int64(const Json& value) {
  if (value.is_number_unsigned()) {
    auto unsigned_value = value.get<std::uint64_t>();
    if (unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      throw DecodeError("invalid value: " + describe_json_value(value) + ", expected i64");
    }
    return static_cast<std::int64_t>(unsigned_value);
  }
  // number_float covers every literal with a fraction or an exponent, whole or not.
  if (!value.is_number_integer()) throw invalid_type_error(describe_json_value(value), "i64");
  return value.get<std::int64_t>();
}

// A record read from a JSON object (fields by name, unknown keys skipped) or from a JSON array
// (fields by position). `fill(index, value)` decodes and stores field `index`.
template <std::size_t N, class Fill>
void decode_record(const Json& value, std::string_view type, const std::array<std::string_view, N>& fields,
                   Fill&& fill) {
  // Fields are decoded in position order. A short array fails at the first missing index, after
  // the earlier fields were decoded. A long array fails only after all N fields succeed, so a bad
  // field error wins over the length error.
  if (value.is_array()) {
    for (std::size_t i = 0; i < N; ++i) {
      if (i >= value.size()) throw invalid_length(value.size(), type, N);
      fill(i, value[i]);
    }
    if (value.size() > N) throw invalid_length(value.size(), type, N);
    return;
  }
  if (!value.is_object()) {
    throw invalid_type_error(describe_json_value(value), "struct " + std::string(type));
  }
  // Unknown keys match no field and are skipped. A value that repeated_key_of flags throws its
  // detail before that field is decoded.
  std::array<bool, N> seen{};
  for (auto it = value.begin(); it != value.end(); ++it) {
    for (std::size_t i = 0; i < N; ++i) {
      if (it.key() != fields[i]) continue;
      if (auto repeated = repeated_key_of(it.value())) throw DecodeError(repeated_key_detail(*repeated));
      fill(i, it.value());
      seen[i] = true;
      break;
    }
  }
  // Missing fields are checked only after every key has been read, and in field order. An object
  // lacking both front and back therefore names `front`.
  for (std::size_t i = 0; i < N; ++i) {
    if (!seen[i]) throw DecodeError("missing field `" + std::string(fields[i]) + "`");
  }
}

// The order of these names is also the array position of each field, and it must match the target
// arrays below.
constexpr std::array<std::string_view, 4> kVariantFields{"cardId", "templateKey", "front", "back"};
constexpr std::array<std::string_view, 6> kMediaFields{"id",       "role",         "relativePath",
                                                       "mimeType", "originalName", "sortOrder"};

template <class Variant>
Variant decode_variant(const Json& value, std::string_view type) {
  Variant variant;
  // targets[i] is the member for kVariantFields[i], so the callback stores each field by the same
  // index it decoded.
  std::array<std::string*, 4> targets{&variant.card_id, &variant.template_key, &variant.front, &variant.back};
  decode_record(value, type, kVariantFields,
                [&](std::size_t i, const Json& field) { *targets[i] = decode_json_string(field); });
  return variant;
}

template <class Variant>
std::vector<Variant> decode_variant_list(const Json& value, Variant (*decode_one)(const Json&)) {
  // An object or any other non-array is refused as "a sequence". An empty array yields an empty
  // list, which is left for validation to judge.
  if (!value.is_array()) throw invalid_type_error(describe_json_value(value), "a sequence");
  std::vector<Variant> variants;
  variants.reserve(value.size());
  for (const auto& element : value) variants.push_back(decode_one(element));
  return variants;
}

}  // namespace

ClozeVariantInput decode_cloze_variant(const Json& value) {
  return decode_variant<ClozeVariantInput>(value, "ClozeVariantInput");
}

ReverseVariantInput decode_reverse_variant(const Json& value) {
  return decode_variant<ReverseVariantInput>(value, "ReverseVariantInput");
}

ImageOcclusionVariantInput decode_image_occlusion_variant(const Json& value) {
  return decode_variant<ImageOcclusionVariantInput>(value, "ImageOcclusionVariantInput");
}

std::vector<ClozeVariantInput> decode_cloze_variants(const Json& value) {
  return decode_variant_list(value, decode_cloze_variant);
}

std::vector<ReverseVariantInput> decode_reverse_variants(const Json& value) {
  return decode_variant_list(value, decode_reverse_variant);
}

std::vector<ImageOcclusionVariantInput> decode_image_occlusion_variants(const Json& value) {
  return decode_variant_list(value, decode_image_occlusion_variant);
}

NoteMediaInput decode_note_media_input(const Json& value) {
  NoteMediaInput media;
  // Indices 0 to 4 are the five string fields. Index 5, sortOrder, is the only integer, so
  // kMediaFields must keep sortOrder last.
  std::array<std::string*, 5> texts{&media.id, &media.role, &media.relative_path, &media.mime_type,
                                    &media.original_name};
  decode_record(value, "NoteMediaInput", kMediaFields, [&](std::size_t i, const Json& field) {
    if (i < texts.size()) {
      *texts[i] = decode_json_string(field);
    } else {
      media.sort_order = decode_int64(field);
    }
  });
  return media;
}

// Only front and back are trimmed; the card id and the template key are copied exactly as sent.
CardVariant trimmed_card_variant(const CardVariant& variant) {
  return {variant.card_id, variant.template_key, trim(variant.front), trim(variant.back)};
}

}  // namespace tz::card_persistence
