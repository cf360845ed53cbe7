#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "card_persistence/inputs.h"

namespace tz::card_persistence {

// Each returns the first problem of the list as the command's German message, or nullopt.
std::optional<std::string> validate_cloze_variants(const std::vector<ClozeVariantInput>& variants);
std::optional<std::string> validate_reverse_variants(const std::vector<ReverseVariantInput>& variants);
std::optional<std::string> validate_image_occlusion_variants(const std::vector<ImageOcclusionVariantInput>& variants);

// Throws the command's message when a card text or the note's content is longer than what is stored.
void refuse_oversize_texts(std::string_view content_json, std::initializer_list<std::string_view> card_texts);

template <class Variant>
void refuse_oversize_variants(std::string_view content_json, const std::vector<Variant>& variants) {
  refuse_oversize_texts(content_json, {});
  for (const auto& variant : variants) refuse_oversize_texts({}, {variant.front, variant.back});
}

}  // namespace tz::card_persistence
