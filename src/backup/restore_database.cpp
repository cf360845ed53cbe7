#include "backup/restore_database.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/command_error.h"

namespace tz::backup {
namespace {

using SubjectAreaMap = std::unordered_map<std::string, std::string>;

[[noreturn]] void fail(std::string_view context, const db::SqlError& error) {
  throw CommandError(std::string(context) + error.what());
}

// One prepared insert, run once per record; a failure names the record.
class RowInserter {
 public:
  RowInserter(db::Connection& connection, std::string_view sql, std::string_view label)
      : connection_(connection), sql_(sql), label_(label) {}

  template <class Record, class Bind>
  void insert(const Record& record, Bind&& bind) {
    try {
      if (!statement_) statement_.emplace(connection_.prepare(sql_));
      statement_->reset();
      bind(*statement_, record);
      statement_->run();
    } catch (const db::SqlError& error) {
      fail(std::string(label_) + " " + record.id + " konnte nicht wiederhergestellt werden: ", error);
    }
  }

 private:
  db::Connection& connection_;
  std::string_view sql_;
  std::string_view label_;
  std::optional<db::Statement> statement_;
};

template <class Record, class Bind>
void insert_each(db::Connection& connection, std::string_view sql, const std::vector<Record>& records,
                 std::string_view label, Bind&& bind) {
  RowInserter inserter(connection, sql, label);
  for (const Record& record : records) inserter.insert(record, bind);
}

void clear_all(db::Connection& connection) {
  static constexpr std::string_view kDeletes[] = {
      "DELETE FROM reviews",    "DELETE FROM card_media", "DELETE FROM note_media",    "DELETE FROM cards",
      "DELETE FROM card_notes", "DELETE FROM decks",      "DELETE FROM subject_areas",
  };
  for (std::string_view sql : kDeletes) {
    try {
      connection.exec(sql);
    } catch (const db::SqlError& error) {
      fail("Bestehende Lerndaten konnten nicht vorbereitet werden: ", error);
    }
  }
}

void clear_deck(db::Connection& connection, const BackupData& data) {
  if (data.decks.empty()) throw CommandError("Einzeldeck-Backup enthaelt kein Deck.");
  try {
    // The schema's cascades and its note trigger remove the deck's notes, cards, reviews and images.
    connection.prepare("DELETE FROM decks WHERE id = ?1").bind(1, data.decks.front().id).run();
  } catch (const db::SqlError& error) {
    fail("Bestehendes Deck konnte nicht vorbereitet werden: ", error);
  }
}

// The id of an area the deck can join instead of a new one: the same id first, else the same name.
std::optional<std::string> find_existing_area(db::Connection& connection, const BackupSubjectArea& area) {
  std::optional<db::Statement> query;
  bool found = false;
  try {
    query.emplace(connection.prepare(
        "SELECT id FROM subject_areas WHERE id = ?1 OR name = ?2 COLLATE NOCASE ORDER BY (id = ?3) DESC LIMIT 1"));
    query->bind(1, area.id).bind(2, area.name).bind(3, area.id);
    found = query->step();
  } catch (const db::SqlError& error) {
    fail("Vorhandenes Fachgebiet konnte nicht geprueft werden: ", error);
  }
  if (!found) return std::nullopt;
  try {
    return query->text("id");
  } catch (const db::SqlError& error) {
    fail("Vorhandenes Fachgebiet konnte nicht gelesen werden: ", error);
  }
}

SubjectAreaMap restore_subject_areas(db::Connection& connection, const BackupData& data, bool deck_scope) {
  SubjectAreaMap mapped;
  RowInserter inserter(
      connection, "INSERT INTO subject_areas (id, name, sort_order, created_at) VALUES (?1, ?2, ?3, ?4)", "Fachgebiet");
  for (const BackupSubjectArea& area : data.subject_areas) {
    if (deck_scope) {
      if (auto existing = find_existing_area(connection, area)) {
        mapped[area.id] = *existing;
        continue;
      }
    }
    inserter.insert(area, [](db::Statement& s, const BackupSubjectArea& a) {
      s.bind(1, a.id).bind(2, a.name).bind(3, a.sort_order).bind(4, a.created_at);
    });
    mapped[area.id] = area.id;
  }
  return mapped;
}

void restore_decks(db::Connection& connection, const BackupData& data, const SubjectAreaMap& areas) {
  RowInserter inserter(connection,
                       "INSERT INTO decks (id, name, description, created_at, subject_area_id, sort_order, cover_path, "
                       "cover_mime_type, cover_original_name) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                       "Deck");
  for (const BackupDeck& deck : data.decks) {
    std::optional<std::string> area;
    if (deck.subject_area_id) {
      auto mapped = areas.find(*deck.subject_area_id);
      if (mapped == areas.end()) {
        throw CommandError("Fachgebiet " + *deck.subject_area_id + " fuer Deck " + deck.id + " fehlt im Restore.");
      }
      area = mapped->second;
    }
    inserter.insert(deck, [&](db::Statement& s, const BackupDeck& d) {
      s.bind(1, d.id).bind(2, d.name).bind(3, d.description).bind(4, d.created_at).bind(5, area);
      s.bind(6, d.sort_order).bind(7, d.cover_path).bind(8, d.cover_mime_type).bind(9, d.cover_original_name);
    });
  }
}

void restore_notes_and_cards(db::Connection& connection, const BackupData& data) {
  insert_each(connection,
              "INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
              data.notes, "Kartennotiz", [](db::Statement& s, const BackupNote& n) {
                s.bind(1, n.id).bind(2, n.deck_id).bind(3, n.card_type).bind(4, n.content_json);
                s.bind(5, n.created_at).bind(6, n.updated_at);
              });
  insert_each(connection,
              "INSERT INTO cards (id, deck_id, front, back, created_at, fsrs_state, next_review_at, last_review_at, "
              "note_id, template_key) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
              data.cards, "Karte", [](db::Statement& s, const BackupCard& c) {
                s.bind(1, c.id).bind(2, c.deck_id).bind(3, c.front).bind(4, c.back).bind(5, c.created_at);
                s.bind(6, c.fsrs_state).bind(7, c.next_review_at).bind(8, c.last_review_at).bind(9, c.note_id);
                s.bind(10, c.template_key.value_or("basic"));
              });
  insert_each(connection,
              "INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, "
              "log_json) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
              data.reviews, "Wiederholung", [](db::Statement& s, const BackupReview& r) {
                s.bind(1, r.id).bind(2, r.card_id).bind(3, r.rating).bind(4, r.reviewed_at).bind(5, r.scheduled_at);
                s.bind(6, r.state_before).bind(7, r.state_after).bind(8, r.log_json);
              });
}

void restore_media_rows(db::Connection& connection, const BackupData& data) {
  insert_each(connection,
              "INSERT INTO card_media (id, card_id, side, relative_path, mime_type, original_name, sort_order) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
              data.card_media, "Kartenmedium", [](db::Statement& s, const BackupCardMedia& m) {
                s.bind(1, m.id).bind(2, m.card_id).bind(3, m.side).bind(4, m.relative_path);
                s.bind(5, m.mime_type).bind(6, m.original_name).bind(7, m.sort_order);
              });
  insert_each(connection,
              "INSERT INTO note_media (id, note_id, role, relative_path, mime_type, original_name, sort_order) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
              data.note_media, "Notizmedium", [](db::Statement& s, const BackupNoteMedia& m) {
                s.bind(1, m.id).bind(2, m.note_id).bind(3, m.role).bind(4, m.relative_path);
                s.bind(5, m.mime_type).bind(6, m.original_name).bind(7, m.sort_order);
              });
}

void check_foreign_keys(db::Connection& connection) {
  bool violated = false;
  try {
    violated = connection.prepare("PRAGMA foreign_key_check").step();
  } catch (const db::SqlError& error) {
    fail("Restore-Pruefung konnte nicht ausgefuehrt werden: ", error);
  }
  if (violated) throw CommandError("Restore erzeugt ungueltige Datenbank-Beziehungen.");
}

}  // namespace

void restore_backup_rows(db::Connection& connection, const BackupManifestFile& manifest, const BackupData& data) {
  bool deck_scope = manifest.scope == kScopeDeck;
  if (deck_scope) {
    clear_deck(connection, data);
  } else if (manifest.scope == kScopeAll) {
    clear_all(connection);
  } else {
    throw CommandError("Ungueltiger Backup-Umfang.");
  }
  SubjectAreaMap areas = restore_subject_areas(connection, data, deck_scope);
  restore_decks(connection, data, areas);
  restore_notes_and_cards(connection, data);
  restore_media_rows(connection, data);
  check_foreign_keys(connection);
}

}  // namespace tz::backup
