#include "backup/backup_validation.h"

#include <algorithm>
#include <array>
#include <thread>
#include <unordered_map>
#include <vector>

#include "backup/backup_decoding.h"
#include "backup/backup_decoding_fast.h"
#include "common/command_error.h"
#include "common/unicode_trim.h"

namespace tz::backup {
namespace {

// Views into the records, which outlive every check.
using IdSet = std::unordered_set<std::string_view>;

constexpr std::array<std::string_view, 6> kCardTypes = {"basic",        "cloze",           "reverse",
                                                        "typed-recall", "image-occlusion", "multiple-choice"};

[[noreturn]] void fail(std::string message) { throw CommandError(std::move(message)); }

template <class Record>
IdSet collect_unique_ids(std::string_view label, const std::vector<Record>& records) {
  IdSet ids;
  ids.reserve(records.size());
  for (const Record& record : records) {
    if (is_blank(record.id)) fail(std::string(label) + " enthaelt eine leere ID.");
    if (!ids.insert(record.id).second) fail(std::string(label) + " enthaelt eine doppelte ID: " + record.id);
  }
  return ids;
}

// The key the database's NOCASE index gives a name, after trimming: only A to Z are folded.
std::string subject_area_name_key(std::string_view name) {
  std::string key = trim(name);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

bool is_card_type(std::string_view type) {
  for (std::string_view known : kCardTypes) {
    if (known == type) return true;
  }
  return false;
}

bool contains(const IdSet& ids, std::string_view id) { return ids.find(id) != ids.end(); }

bool contains(const std::unordered_set<std::string>& names, const std::string& name) {
  return names.find(name) != names.end();
}

constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);

bool is_json_text(std::string_view text) {
  try {
    check_json_text(text);
    return true;
  } catch (const DecodeError&) {
    return false;
  }
}

// The index of the first record whose embedded JSON text is invalid (kNoIndex when none is). The
// texts are parsed on several threads; the checks in record order then only have to look at this
// one record, so the first failure and its message stay the same.
template <class Record, class TextOf>
std::size_t first_invalid_json(const std::vector<Record>& records, TextOf text_of) {
  auto scan = [&](std::size_t begin, std::size_t end) {
    FastJsonTextCheck fast;
    for (std::size_t i = begin; i < end; ++i) {
      const std::string* text = text_of(records[i]);
      if (text != nullptr && !fast.accepts(*text) && !is_json_text(*text)) return i;
    }
    return kNoIndex;
  };
  const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
  if (records.size() < 4096 || workers == 1) return scan(0, records.size());
  const std::size_t chunk = (records.size() + workers - 1) / workers;
  std::vector<std::size_t> first(workers, kNoIndex);
  {
    std::vector<std::jthread> threads;
    for (std::size_t w = 0; w < workers; ++w) {
      threads.emplace_back(
          [&, w] { first[w] = scan(std::min(records.size(), w * chunk), std::min(records.size(), (w + 1) * chunk)); });
    }
  }
  return *std::min_element(first.begin(), first.end());
}

void validate_subject_areas(const BackupData& data) {
  std::unordered_set<std::string> name_keys;
  for (const BackupSubjectArea& area : data.subject_areas) {
    if (is_blank(area.name)) fail("Fachgebiet " + area.id + " besitzt keinen Namen.");
    if (area.sort_order < 0) fail("Fachgebiet " + area.id + " besitzt eine ungueltige Sortierung.");
    if (!name_keys.insert(subject_area_name_key(area.name)).second) fail("Backup enthaelt doppelte Fachgebietsnamen.");
  }
}

void validate_decks(const BackupData& data, const IdSet& area_ids) {
  for (const BackupDeck& deck : data.decks) {
    if (deck.sort_order < 0) fail("Deck " + deck.id + " besitzt eine ungueltige Sortierung.");
    if (deck.subject_area_id && !contains(area_ids, *deck.subject_area_id)) {
      fail("Deck " + deck.id + " verweist auf ein unbekanntes Fachgebiet.");
    }
  }
}

void validate_notes(const BackupData& data, const IdSet& deck_ids) {
  std::size_t invalid = first_invalid_json(data.notes, [](const BackupNote& note) { return &note.content_json; });
  for (std::size_t i = 0; i < data.notes.size(); ++i) {
    const BackupNote& note = data.notes[i];
    if (!contains(deck_ids, note.deck_id)) fail("Notiz " + note.id + " verweist auf ein unbekanntes Deck.");
    if (!is_card_type(note.card_type)) fail("Nicht unterstuetzter Kartentyp im Backup: " + note.card_type);
    if (i == invalid) check_json_field("Notizinhalt", note.content_json);
  }
}

void validate_cards(const BackupData& data, const IdSet& deck_ids) {
  std::unordered_map<std::string_view, std::string_view> deck_of_note;
  deck_of_note.reserve(data.notes.size());
  for (const BackupNote& note : data.notes) deck_of_note.emplace(note.id, note.deck_id);

  std::size_t invalid = first_invalid_json(
      data.cards, [](const BackupCard& card) { return card.fsrs_state ? &*card.fsrs_state : nullptr; });
  for (std::size_t i = 0; i < data.cards.size(); ++i) {
    const BackupCard& card = data.cards[i];
    if (!contains(deck_ids, card.deck_id)) fail("Karte " + card.id + " verweist auf ein unbekanntes Deck.");
    if (card.note_id) {
      auto note = deck_of_note.find(*card.note_id);
      if (note == deck_of_note.end()) fail("Karte " + card.id + " verweist auf eine unbekannte Notiz.");
      if (note->second != card.deck_id)
        fail("Karte " + card.id + " und zugehoerige Notiz liegen in unterschiedlichen Decks.");
    }
    if (i == invalid) check_json_field("FSRS-Lernstand", *card.fsrs_state);
  }
}

void validate_reviews(const BackupData& data, const IdSet& card_ids) {
  std::size_t invalid = first_invalid_json(data.reviews, [](const BackupReview& review) { return &review.log_json; });
  for (std::size_t i = 0; i < data.reviews.size(); ++i) {
    const BackupReview& review = data.reviews[i];
    if (!contains(card_ids, review.card_id)) fail("Wiederholung " + review.id + " verweist auf eine unbekannte Karte.");
    if (i == invalid) check_json_field("Review-Log", review.log_json);
  }
}

// The entry names the records reference, checked against their own lists on the way.
std::unordered_set<std::string> referenced_media_entries(const BackupData& data, const IdSet& card_ids,
                                                         const IdSet& note_ids) {
  std::unordered_set<std::string> names;
  for (const BackupCardMedia& media : data.card_media) {
    if (!contains(card_ids, media.card_id)) fail("Kartenmedium " + media.id + " verweist auf eine unbekannte Karte.");
    if (media.side != "front" && media.side != "back")
      fail("Kartenmedium " + media.id + " besitzt eine ungueltige Seite.");
    names.insert(media_entry_name(media.relative_path, kMediaFolderName));
  }
  for (const BackupNoteMedia& media : data.note_media) {
    if (!contains(note_ids, media.note_id)) fail("Notizmedium " + media.id + " verweist auf eine unbekannte Notiz.");
    names.insert(media_entry_name(media.relative_path, kMediaFolderName));
  }
  for (const BackupDeck& deck : data.decks) {
    if (deck.cover_path) names.insert(media_entry_name(*deck.cover_path, kDeckCoverFolderName));
  }
  return names;
}

}  // namespace

void check_json_field(std::string_view label, std::string_view text) {
  try {
    check_json_text(text);
  } catch (const DecodeError& error) {
    fail(std::string(label) + " enthaelt ungueltiges JSON: " + error.what());
  }
}

void validate_manifest_counts(const BackupManifestFile& manifest, const BackupData& data) {
  const BackupCounts& counts = manifest.counts;
  if (counts.subject_area_count != data.subject_areas.size())
    fail("Fachgebiets-Anzahl im Backup-Manifest stimmt nicht.");
  if (counts.deck_count != data.decks.size()) fail("Deck-Anzahl im Backup-Manifest stimmt nicht.");
  if (counts.note_count != data.notes.size()) fail("Notiz-Anzahl im Backup-Manifest stimmt nicht.");
  if (counts.card_count != data.cards.size()) fail("Karten-Anzahl im Backup-Manifest stimmt nicht.");
  if (counts.review_count != data.reviews.size()) fail("Review-Anzahl im Backup-Manifest stimmt nicht.");
}

void validate_backup_contents(const BackupData& data, std::uint64_t media_count,
                              const std::unordered_set<std::string>& entry_names) {
  IdSet deck_ids = collect_unique_ids("Decks", data.decks);
  IdSet area_ids = collect_unique_ids("Fachgebiete", data.subject_areas);
  validate_subject_areas(data);
  validate_decks(data, area_ids);
  IdSet note_ids = collect_unique_ids("Notizen", data.notes);
  IdSet card_ids = collect_unique_ids("Karten", data.cards);
  collect_unique_ids("Wiederholungen", data.reviews);
  collect_unique_ids("Kartenmedien", data.card_media);
  collect_unique_ids("Notizmedien", data.note_media);
  validate_notes(data, deck_ids);
  validate_cards(data, deck_ids);
  validate_reviews(data, card_ids);

  std::unordered_set<std::string> referenced = referenced_media_entries(data, card_ids, note_ids);
  if (referenced.size() != media_count) fail("Medien-Anzahl im Backup-Manifest stimmt nicht.");
  bool same_entries = referenced.size() + 2 == entry_names.size() &&
                      contains(entry_names, std::string(kManifestEntryName)) &&
                      contains(entry_names, std::string(kDataEntryName));
  for (const std::string& name : referenced) {
    if (!same_entries) break;
    same_entries = contains(entry_names, name);
  }
  if (!same_entries) fail("Backup enthaelt unerwartete oder nicht referenzierte Dateien.");
}

ValidatedBackup validate_loaded_backup(LoadedBackup loaded) {
  const BackupManifestFile& manifest = loaded.manifest;
  if (manifest.format != kBackupFormat) fail("Die Datei ist kein TAVORI Zirer-Backup.");
  if (manifest.version != 1 && manifest.version != 2) {
    fail("Backup-Version " + std::to_string(manifest.version) + " wird von dieser TAVORI-Version nicht unterstuetzt.");
  }
  if (manifest.scope == kScopeDeck) {
    if (loaded.data.decks.size() != 1) fail("Ein Einzeldeck-Backup muss genau ein Deck enthalten.");
  } else if (manifest.scope != kScopeAll) {
    fail("Backup besitzt einen ungueltigen Umfang.");
  }
  if (is_blank(manifest.app_version) || is_blank(manifest.exported_at)) fail("Backup-Manifest ist unvollstaendig.");
  validate_manifest_counts(manifest, loaded.data);
  validate_backup_contents(loaded.data, manifest.counts.media_count, loaded.entry_names);
  return ValidatedBackup{std::move(loaded.manifest), std::move(loaded.data)};
}

ValidatedBackup read_and_validate_backup(const std::string& source_path) {
  return validate_loaded_backup(read_backup_archive(source_path));
}

}  // namespace tz::backup
