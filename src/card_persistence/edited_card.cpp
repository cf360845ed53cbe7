/*
 * Reads the card that a user is editing, together with its note's type, and the cards already
 * stored for a note. Both use prepared statements whose query failures become CommandError under
 * the caller's context, while decode failures use a separate context.
 */
#include "card_persistence/edited_card.h"

#include "card_persistence/command_steps.h"

namespace tz::card_persistence {

std::optional<EditedCard> find_edited_card(db::Connection& connection, std::string_view card_id,
                                           std::string_view query_failure_context, ReadCreatedAt read_created_at) {
  auto statement = with_cause(query_failure_context, [&] {
    // The LEFT JOIN keeps a card whose note_id matches no card_notes row. In that case n.type is
    // NULL and note_type comes back empty, which callers reject as the wrong note type.
    auto prepared = connection.prepare(
        "SELECT c.deck_id AS deck_id, c.note_id AS note_id, c.created_at AS created_at, n.type AS note_type "
        "FROM cards c LEFT JOIN card_notes n ON n.id = c.note_id WHERE c.id = ?1 LIMIT 1");
    prepared.bind(1, card_id);
    return prepared;
  });
  // When step finds no row, no card has this id, and the answer is nullopt instead of an error.
  if (!with_cause(query_failure_context, [&] { return statement.step(); })) return std::nullopt;
  // The empty context makes a column that cannot be decoded report the toolkit's text alone.
  return with_cause("", [&] {
    EditedCard card{statement.text("deck_id"), statement.optional_text("note_id"), statement.optional_text("note_type"),
                    std::nullopt};
    // created_at stays nullopt unless it is asked for. The update commands here pass no, so a bad
    // created_at column cannot fail them.
    if (read_created_at == ReadCreatedAt::yes) card.created_at = statement.text("created_at");
    return card;
  });
}

std::vector<ExistingCard> read_note_cards(db::Connection& connection, std::string_view note_id,
                                          std::string_view query_failure_context,
                                          std::string_view decode_failure_context) {
  auto statement = with_cause(query_failure_context, [&] {
    auto prepared = connection.prepare("SELECT id, template_key FROM cards WHERE note_id = ?1");
    prepared.bind(1, note_id);
    return prepared;
  });
  std::vector<ExistingCard> cards;
  // Each step is wrapped separately; the loop ends when step reports no further row. There is no
  // ORDER BY, so the order is whatever SQLite returns.
  while (with_cause(query_failure_context, [&] { return statement.step(); })) {
    cards.push_back(with_cause(decode_failure_context, [&] {
      return ExistingCard{statement.text("id"), statement.text("template_key")};
    }));
  }
  return cards;
}

}  // namespace tz::card_persistence
