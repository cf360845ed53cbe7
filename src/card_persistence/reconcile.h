#pragma once

#include <string_view>
#include <vector>

#include "card_persistence/edited_card.h"
#include "card_persistence/inputs.h"
#include "database/sqlite.h"

namespace tz::card_persistence {

// Which of the existing cards whose template key was not sent are removed.
enum class UnsentCards {
  delete_every_row,    // every card of such a key, also several sharing it
  delete_mapped_card,  // only the card the key maps to (the one read last)
};

struct ReconcileRules {
  std::string_view note_id;
  std::string_view deck_id;  // deck of added cards: the edited card's
  std::string_view new_card_created_at;
  UnsentCards unsent;
};

// A card's identity is its template key: a sent key that the note already has updates the texts of
// the card it maps to (the card read last for that key) and keeps everything else of it; a new key
// inserts a card with the variant's id; keys no longer sent lose their cards, and the schema's
// cascades take their reviews and images. `variants` hold the texts as they are stored.
// Throws db::SqlError on the first failing statement.
void reconcile_note_cards(db::Connection& connection, const std::vector<ExistingCard>& existing,
                          const std::vector<CardVariant>& variants, const ReconcileRules& rules);

}  // namespace tz::card_persistence
