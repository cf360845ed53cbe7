#pragma once

#include <optional>
#include <string>
#include <vector>

#include "card_persistence/inputs.h"
#include "common/json.h"

namespace tz::card_persistence {

// One created card as a create command answers it.
struct CardRecord {
  std::string id;
  std::string note_id;
  std::string deck_id;
  std::optional<std::string> template_key;  // absent in the single-card form
  std::string front;
  std::string back;
  std::string created_at;
};

// One record per variant, in order; front and back trimmed, the template key as sent.
std::vector<CardRecord> build_card_records(std::vector<CardVariant> variants, const std::string& note_id,
                                           const std::string& deck_id, const std::string& created_at);

// Keys id, noteId, deckId, [templateKey,] front, back, createdAt in this order.
Json card_record_json(const CardRecord& record);
Json card_records_json(const std::vector<CardRecord>& records);

}  // namespace tz::card_persistence
