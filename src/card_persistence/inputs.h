#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <vector>

#include "common/json.h"

namespace tz::card_persistence {

// One card of a note as the page derived it; texts exactly as sent.
struct CardVariant {
  std::string card_id;
  std::string template_key;
  std::string front;
  std::string back;
};

// Each command decodes its own variant type so that decoding errors name it.
struct ClozeVariantInput : CardVariant {};
struct ReverseVariantInput : CardVariant {};
struct ImageOcclusionVariantInput : CardVariant {};

// One image row of a note.
struct NoteMediaInput {
  std::string id;
  std::string role;
  std::string relative_path;
  std::string mime_type;
  std::string original_name;
  std::int64_t sort_order = 0;
};

// Decoders for command arguments; every failure throws DecodeError in a JSON reader's words.
std::vector<ClozeVariantInput> decode_cloze_variants(const Json& value);
std::vector<ReverseVariantInput> decode_reverse_variants(const Json& value);
std::vector<ImageOcclusionVariantInput> decode_image_occlusion_variants(const Json& value);
ClozeVariantInput decode_cloze_variant(const Json& value);
ReverseVariantInput decode_reverse_variant(const Json& value);
ImageOcclusionVariantInput decode_image_occlusion_variant(const Json& value);
NoteMediaInput decode_note_media_input(const Json& value);

// A variant as it is stored: front and back trimmed, everything else unchanged.
CardVariant trimmed_card_variant(const CardVariant& variant);

template <std::derived_from<CardVariant> Variant>
std::vector<CardVariant> trimmed_card_variants(const std::vector<Variant>& variants) {
  std::vector<CardVariant> trimmed;
  trimmed.reserve(variants.size());
  for (const auto& variant : variants) trimmed.push_back(trimmed_card_variant(variant));
  return trimmed;
}

}  // namespace tz::card_persistence
