#pragma once

#include <optional>
#include <string>
#include <vector>

#include "card_persistence/inputs.h"

namespace tz::card_persistence {

// Each returns the first problem of the list as the command's German message, or nullopt.
std::optional<std::string> validate_cloze_variants(const std::vector<ClozeVariantInput>& variants);
std::optional<std::string> validate_reverse_variants(const std::vector<ReverseVariantInput>& variants);
std::optional<std::string> validate_image_occlusion_variants(const std::vector<ImageOcclusionVariantInput>& variants);

}  // namespace tz::card_persistence
