/*
 * Declares creation and update of reverse notes; creation returns card records.
 */
#pragma once

#include <vector>

#include "card_persistence/card_record.h"
#include "card_persistence/note_requests.h"

namespace tz::card_persistence {

std::vector<CardRecord> create_reverse_note(const CreateVariantNote<ReverseVariantInput>& request);
void update_reverse_note(const UpdateVariantNote<ReverseVariantInput>& request);

}  // namespace tz::card_persistence
