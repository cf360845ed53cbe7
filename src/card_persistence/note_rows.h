#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "card_persistence/inputs.h"
#include "database/sqlite.h"

namespace tz::card_persistence {

// Statements on the rows of a note. Each throws db::SqlError; the command names the failure.

struct NewNote {
  std::string_view id;
  std::string_view deck_id;
  std::string_view type;
  std::string_view content_json;
  std::string_view created_at;
  std::string_view updated_at;
};
void insert_note(db::Connection& connection, const NewNote& note);

// Only a note of the given type is touched; no matching row is no failure.
void update_note_content(db::Connection& connection, std::string_view note_id, std::string_view type,
                         std::string_view content_json, std::string_view updated_at);

struct NewCard {
  std::string_view id;
  std::string_view deck_id;
  std::string_view front;
  std::string_view back;
  std::string_view created_at;
  std::string_view note_id;
  std::string_view template_key;
};

// One prepared insert for all the cards of a call.
class CardInsert {
 public:
  explicit CardInsert(db::Connection& connection);
  void run(const NewCard& card);

 private:
  db::Statement statement_;
};

// The new cards of a created note, in order, all in the note's deck and with its time stamp.
void insert_note_cards(db::Connection& connection, const std::vector<CardVariant>& variants, std::string_view note_id,
                       std::string_view deck_id, std::string_view created_at);

void insert_note_media(db::Connection& connection, std::string_view note_id, const NoteMediaInput& media);

// Path of the note's first row of `role` by sort order, if any.
std::optional<std::string> first_note_media_path(db::Connection& connection, std::string_view note_id,
                                                 std::string_view role);
void delete_note_media(db::Connection& connection, std::string_view note_id, std::string_view role);

}  // namespace tz::card_persistence
