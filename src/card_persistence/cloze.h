/*
 * Declares the create and update entry points for cloze notes that the command handlers call.
 */
#pragma once

#include <vector>

#include "card_persistence/card_record.h"
#include "card_persistence/note_requests.h"

namespace tz::card_persistence {

std::vector<CardRecord> create_cloze_note(const CreateVariantNote<ClozeVariantInput>& request);
void update_cloze_note(const UpdateVariantNote<ClozeVariantInput>& request);

}  // namespace tz::card_persistence
