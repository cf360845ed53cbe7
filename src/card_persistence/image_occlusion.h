#pragma once

#include <optional>
#include <string>
#include <vector>

#include "card_persistence/card_record.h"
#include "card_persistence/note_requests.h"

namespace tz::card_persistence {

std::vector<CardRecord> create_image_occlusion_note(const CreateImageOcclusionNote& request);
// Answers the relative path of the source image row that a replacement removed, so that the page
// can remove its file; nullopt without replacement or without such a row.
std::optional<std::string> update_image_occlusion_note(const UpdateImageOcclusionNote& request);

}  // namespace tz::card_persistence
