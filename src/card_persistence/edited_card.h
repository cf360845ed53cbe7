#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/sqlite.h"

namespace tz::card_persistence {

// The card the user edited, with the type of its note (none when the card has no note row).
struct EditedCard {
  std::string deck_id;
  std::optional<std::string> note_id;
  std::optional<std::string> note_type;
  std::optional<std::string> created_at;  // read only when asked for
};

enum class ReadCreatedAt { no, yes };

// nullopt when no card has the id. A failing query throws CommandError(query_failure_context, cause);
// a column that cannot be decoded throws CommandError with the decode text alone.
std::optional<EditedCard> find_edited_card(db::Connection& connection, std::string_view card_id,
                                           std::string_view query_failure_context, ReadCreatedAt read_created_at);

struct ExistingCard {
  std::string id;
  std::string template_key;
};

// Every card of the note in the order SQLite returns them. Failures as above, with their own contexts
// (an empty decode context passes the decode text on alone).
std::vector<ExistingCard> read_note_cards(db::Connection& connection, std::string_view note_id,
                                          std::string_view query_failure_context,
                                          std::string_view decode_failure_context);

}  // namespace tz::card_persistence
