/*
 * Validates a backup's manifest and seven record lists in two phases. BackupCheck receives the
 * records as the archive is decoded: it keeps subject areas, decks and media rows whole, but for
 * notes, cards and reviews keeps only their identifiers and references, numbered in StringTables,
 * plus the first failure of each per-record check. finish then runs the checks in a fixed order
 * and throws the first CommandError. check_backup drives this over an archive and
 * validate_loaded_backup over loaded data; CheckedArchiveSource later reads the archive again list
 * by list and refuses it if its data entry's CRC or size changed since the check.
 */
#include "backup/backup_validation.h"

#include <algorithm>
#include <array>
#include <exception>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "backup/backup_decoding.h"
#include "backup/backup_decoding_fast.h"
#include "backup/backup_fields.h"
#include "backup/string_table.h"
#include "common/command_error.h"
#include "common/unicode_trim.h"
#include "database/value_length_limit.h"

namespace tz::backup {
namespace {

using IdSet = std::unordered_set<std::string_view>;

constexpr std::array<std::string_view, 6> kCardTypes = {"basic",        "cloze",           "reverse",
                                                        "typed-recall", "image-occlusion", "multiple-choice"};
// Marks a card without a note, and a note reference that names no note.
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
// Positions of the lists in BackupData.
constexpr std::size_t kNotesList = 2;
constexpr std::size_t kReviewsList = 4;

// Every check failure is a CommandError carrying only the message.
[[noreturn]] void fail(std::string message) { throw CommandError(std::move(message)); }

// Fails on the first blank or repeated identifier; the set views the records' strings, so the
// records must outlive it.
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
  // Surrounding whitespace is trimmed first, so "  Math " and "math" share a key, while "Ä" and
  // "ä" do not.
  std::string key = trim(name);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

bool is_card_type(std::string_view type) {
  return std::find(kCardTypes.begin(), kCardTypes.end(), type) != kCardTypes.end();
}

bool contains(const IdSet& ids, std::string_view id) { return ids.find(id) != ids.end(); }

bool contains(const std::unordered_set<std::string>& names, const std::string& name) {
  return names.find(name) != names.end();
}

// The message check_json_field gives, or nothing when the text is JSON.
std::optional<std::string> json_field_failure(FastJsonTextCheck& fast, std::string_view label, std::string_view text) {
  // The fast check decides on valid texts; only a rejected text goes through check_json_field to
  // get the exact message.
  if (fast.accepts(text)) return std::nullopt;
  try {
    check_json_field(label, text);
    return std::nullopt;
  } catch (const CommandError& error) {
    return std::string(error.what());
  }
}

// The first record of a list that fails one check, with its message.
struct FirstFailure {
  // The largest value means no failure yet.
  std::uint64_t index = std::numeric_limits<std::uint64_t>::max();
  std::string message;
  bool found() const { return index != std::numeric_limits<std::uint64_t>::max(); }
  // Only the first failure is kept, so later records cannot replace it.
  void note(std::uint64_t at, std::string text) {
    if (found()) return;
    index = at;
    message = std::move(text);
  }
};

// The identifiers of a large list, numbered in record order while they are unique.
struct IdList {
  StringTable ids;
  FirstFailure failure;
  std::uint64_t count = 0;

  // count grows for every record, even after a failure, so positions stay aligned with the
  // per-record reference vectors.
  void add(std::string_view label, const std::string& id) {
    const std::uint64_t at = count++;
    // After the first failure no more identifiers are inserted, since the list is refused anyway.
    if (failure.found()) return;
    if (is_blank(id)) {
      failure.note(at, std::string(label) + " enthaelt eine leere ID.");
      return;
    }
    if (!ids.insert(id).second) failure.note(at, std::string(label) + " enthaelt eine doppelte ID: " + id);
  }
  void check() const {
    if (failure.found()) fail(failure.message);
  }
};

// The same text always gets the same number, so references to one identifier share one entry.
std::uint32_t number_of(StringTable& table, std::string_view text) { return table.insert(text).first; }

std::size_t text_length(const std::string& text) { return text.size(); }
std::size_t text_length(const std::optional<std::string>& text) { return text ? text->size() : 0; }
// Non-text fields add no text bytes.
template <class Other>
std::size_t text_length(const Other&) {
  return 0;
}

// What a record kept whole costs: itself and its texts.
template <class Record>
std::size_t kept_size(const Record& record) {
  // An estimate of the memory a kept record takes: the struct plus the characters of its text
  // members.
  std::size_t size = sizeof(Record);
  for_each_backup_field<Record>([&](const auto& field) { size += text_length(record.*field.member); });
  return size;
}

// The subject areas, decks and image rows are kept whole for the checks and the restore; this
// much is far more than any collection needs and keeps the host well within its memory.
constexpr std::size_t kMaxKeptListsSize = 128 * 1024 * 1024;

// The key of the record's first text that the page's connection could not read back.
template <class Record>
std::optional<std::string_view> overlong_member(const Record& record) {
  std::optional<std::string_view> found;
  for_each_backup_field<Record>([&](const auto& field) {
    // Only the first text member over the limit, in field order, is reported.
    if (!found && text_length(record.*field.member) > db::kMaxValueLength) found = field.key;
  });
  return found;
}

std::string_view record_label(const BackupSubjectArea&) { return "Fachgebiet"; }
std::string_view record_label(const BackupDeck&) { return "Deck"; }
std::string_view record_label(const BackupNote&) { return "Notiz"; }
std::string_view record_label(const BackupCard&) { return "Karte"; }
std::string_view record_label(const BackupReview&) { return "Wiederholung"; }
std::string_view record_label(const BackupCardMedia&) { return "Kartenmedium"; }
std::string_view record_label(const BackupNoteMedia&) { return "Notizmedium"; }

// Names the record by its identifier, or by its place in its list when the identifier is the
// value that is too long.
template <class Record>
std::string overlong_message(const Record& record, std::string_view key, std::uint64_t position) {
  // A too-long identifier cannot name its own record, so the one-based list position is shown
  // instead.
  std::string name = key == "id" ? "Nr. " + std::to_string(position + 1) : record.id;
  return std::string(record_label(record)) + " " + name + " enthaelt einen zu langen Wert in " + std::string(key) +
         " (mehr als " + std::to_string(db::kMaxValueLength / (1024 * 1024)) + " MiB).";
}

// Collects, record by record, what the checks need; the checks themselves run in their fixed
// order once the whole document has been read.
class BackupCheck : public BackupRecordVisitor {
 public:
  // Tracks whether notes, cards and reviews (lists 2 to 4) arrive in ascending order; a sequence
  // 2, 4, 3 clears the flag for good.
  void begin_list(std::size_t index) override {
    if (index >= kNotesList && index <= kReviewsList) {
      if (index < last_large_list_) large_lists_in_order_ = false;
      last_large_list_ = index;
    }
  }
  void visit(const BackupSubjectArea& record) override {
    // The position is the list's size before this record is added.
    check_length(record, lists_.subject_areas.size());
    keep(record);
    lists_.subject_areas.push_back(record);
  }
  void visit(const BackupDeck& record) override {
    check_length(record, lists_.decks.size());
    keep(record);
    lists_.decks.push_back(record);
  }
  void visit(const BackupCardMedia& record) override {
    check_length(record, lists_.card_media.size());
    keep(record);
    lists_.card_media.push_back(record);
  }
  void visit(const BackupNoteMedia& record) override {
    check_length(record, lists_.note_media.size());
    keep(record);
    lists_.note_media.push_back(record);
  }

  void visit(const BackupNote& note) override {
    // Taken before notes_.add raises the count, so it is this note's zero-based position.
    const std::uint64_t at = notes_.count;
    check_length(note, at);
    notes_.add("Notizen", note.id);
    // note_decks_ holds one entry per note: the number of its deck identifier in deck_refs_.
    note_decks_.push_back(number_of(deck_refs_, note.deck_id));
    // Recorded rather than thrown, so finish can report failures in the fixed check order.
    if (!is_card_type(note.card_type)) {
      bad_card_type_.note(at, "Nicht unterstuetzter Kartentyp im Backup: " + note.card_type);
    }
    // The JSON check is skipped once a failing note is known, since only the first is reported.
    if (!bad_content_.found()) {
      if (auto message = json_field_failure(fast_, "Notizinhalt", note.content_json)) bad_content_.note(at, *message);
    }
  }

  void visit(const BackupCard& card) override {
    const std::uint64_t at = cards_.count;
    check_length(card, at);
    cards_.add("Karten", card.id);
    card_decks_.push_back(number_of(deck_refs_, card.deck_id));
    // kNone marks a card without a note, keeping card_notes_ one entry per card.
    card_notes_.push_back(card.note_id ? number_of(note_refs_, *card.note_id) : kNone);
    if (card.fsrs_state && !bad_state_.found()) {
      if (auto message = json_field_failure(fast_, "FSRS-Lernstand", *card.fsrs_state)) bad_state_.note(at, *message);
    }
  }

  void visit(const BackupReview& review) override {
    const std::uint64_t at = reviews_.count;
    check_length(review, at);
    reviews_.add("Wiederholungen", review.id);
    review_cards_.push_back(number_of(card_refs_, review.card_id));
    if (!bad_log_.found()) {
      if (auto message = json_field_failure(fast_, "Review-Log", review.log_json)) bad_log_.note(at, *message);
    }
  }

  // Runs every check after the documents are read; throws the first failure.
  CheckedBackup finish(BackupManifestFile manifest, const std::unordered_set<std::string>& entry_names) {
    // The manifest is checked first, then the too-long values, then the content checks.
    check_manifest(manifest);
    if (overlong_.found()) fail(overlong_.message);
    check_contents(manifest.counts.media_count, entry_names);
    CheckedBackup checked;
    checked.manifest = std::move(manifest);
    checked.lists = std::move(lists_);
    checked.note_count = notes_.count;
    checked.card_count = cards_.count;
    checked.review_count = reviews_.count;
    checked.large_lists_in_order = large_lists_in_order_;
    return checked;
  }

 private:
  // Refuses at once what cannot be kept, before it is.
  template <class Record>
  void keep(const Record& record) {
    // Checked on every kept record, so an oversized archive is refused while it is read, not
    // after.
    kept_size_ += kept_size(record);
    if (kept_size_ > kMaxKeptListsSize) {
      fail("Backup ist zu gross: Fachgebiete, Decks und Medienangaben belegen mehr als " +
           std::to_string(kMaxKeptListsSize / (1024 * 1024)) + " MiB.");
    }
  }

  // The first too long value in document order decides; a value cut short while it was decoded
  // is still longer than the limit.
  template <class Record>
  void check_length(const Record& record, std::uint64_t position) {
    if (overlong_.found()) return;
    // The index is only used to mark the failure as found; the message already names the record.
    if (auto key = overlong_member(record)) overlong_.note(0, overlong_message(record, *key, position));
  }

  void check_manifest(const BackupManifestFile& manifest) const {
    if (manifest.format != kBackupFormat) fail("Die Datei ist kein TAVORI Zirer-Backup.");
    if (manifest.version != 1 && manifest.version != 2) {
      fail("Backup-Version " + std::to_string(manifest.version) +
           " wird von dieser TAVORI-Version nicht unterstuetzt.");
    }
    // A deck-scoped backup must hold exactly one deck; any scope other than the two known ones is
    // refused.
    if (manifest.scope == kScopeDeck) {
      if (lists_.decks.size() != 1) fail("Ein Einzeldeck-Backup muss genau ein Deck enthalten.");
    } else if (manifest.scope != kScopeAll) {
      fail("Backup besitzt einen ungueltigen Umfang.");
    }
    if (is_blank(manifest.app_version) || is_blank(manifest.exported_at)) fail("Backup-Manifest ist unvollstaendig.");
    const BackupCounts& counts = manifest.counts;
    // Every manifest count must equal the number of records actually read.
    if (counts.subject_area_count != lists_.subject_areas.size())
      fail("Fachgebiets-Anzahl im Backup-Manifest stimmt nicht.");
    if (counts.deck_count != lists_.decks.size()) fail("Deck-Anzahl im Backup-Manifest stimmt nicht.");
    if (counts.note_count != notes_.count) fail("Notiz-Anzahl im Backup-Manifest stimmt nicht.");
    if (counts.card_count != cards_.count) fail("Karten-Anzahl im Backup-Manifest stimmt nicht.");
    if (counts.review_count != reviews_.count) fail("Review-Anzahl im Backup-Manifest stimmt nicht.");
  }

  void check_contents(std::uint64_t media_count, const std::unordered_set<std::string>& entry_names) const {
    // Deck and subject area identifiers are checked for uniqueness before the large lists.
    IdSet deck_ids = collect_unique_ids("Decks", lists_.decks);
    IdSet area_ids = collect_unique_ids("Fachgebiete", lists_.subject_areas);
    check_subject_areas();
    check_decks(area_ids);
    notes_.check();
    cards_.check();
    reviews_.check();
    collect_unique_ids("Kartenmedien", lists_.card_media);
    collect_unique_ids("Notizmedien", lists_.note_media);

    // One flag per distinct deck reference, so each identifier is looked up once however many
    // notes and cards name it.
    std::vector<bool> deck_known(deck_refs_.size());
    for (std::uint32_t i = 0; i < deck_refs_.size(); ++i) deck_known[i] = contains(deck_ids, deck_refs_.at(i));
    check_notes(deck_known);
    check_cards(deck_known);
    check_reviews();
    check_media(media_count, entry_names);
  }

  void check_subject_areas() const {
    std::unordered_set<std::string> name_keys;
    for (const BackupSubjectArea& area : lists_.subject_areas) {
      if (is_blank(area.name)) fail("Fachgebiet " + area.id + " besitzt keinen Namen.");
      if (area.sort_order < 0) fail("Fachgebiet " + area.id + " besitzt eine ungueltige Sortierung.");
      if (!name_keys.insert(subject_area_name_key(area.name)).second)
        fail("Backup enthaelt doppelte Fachgebietsnamen.");
    }
  }

  void check_decks(const IdSet& area_ids) const {
    for (const BackupDeck& deck : lists_.decks) {
      if (deck.sort_order < 0) fail("Deck " + deck.id + " besitzt eine ungueltige Sortierung.");
      if (deck.subject_area_id && !contains(area_ids, *deck.subject_area_id)) {
        fail("Deck " + deck.id + " verweist auf ein unbekanntes Fachgebiet.");
      }
    }
  }

  // Identifiers are unique once their own check passed, so a record's number is its place.
  void check_notes(const std::vector<bool>& deck_known) const {
    for (std::uint64_t i = 0; i < notes_.count; ++i) {
      const std::string id(notes_.ids.at(static_cast<std::uint32_t>(i)));
      // Reference and per-record failures are tested record by record, so the first failing note
      // decides the message.
      if (!deck_known[note_decks_[i]]) fail("Notiz " + id + " verweist auf ein unbekanntes Deck.");
      if (bad_card_type_.index == i) fail(bad_card_type_.message);
      if (bad_content_.index == i) fail(bad_content_.message);
    }
  }

  void check_cards(const std::vector<bool>& deck_known) const {
    // The number of each referenced note among the notes, kNone when there is none.
    std::vector<std::uint32_t> note_of(note_refs_.size(), kNone);
    for (std::uint32_t i = 0; i < note_refs_.size(); ++i) {
      if (auto found = notes_.ids.find(note_refs_.at(i))) note_of[i] = *found;
    }
    for (std::uint64_t i = 0; i < cards_.count; ++i) {
      auto id = [&] { return std::string(cards_.ids.at(static_cast<std::uint32_t>(i))); };
      if (!deck_known[card_decks_[i]]) fail("Karte " + id() + " verweist auf ein unbekanntes Deck.");
      if (card_notes_[i] != kNone) {
        const std::uint32_t note = note_of[card_notes_[i]];
        if (note == kNone) fail("Karte " + id() + " verweist auf eine unbekannte Notiz.");
        // Deck references share numbers in deck_refs_, so equal numbers mean equal deck
        // identifiers.
        if (note_decks_[note] != card_decks_[i])
          fail("Karte " + id() + " und zugehoerige Notiz liegen in unterschiedlichen Decks.");
      }
      if (bad_state_.index == i) fail(bad_state_.message);
    }
  }

  void check_reviews() const {
    std::vector<bool> card_known(card_refs_.size());
    for (std::uint32_t i = 0; i < card_refs_.size(); ++i) {
      // A reference is known when the card identifier table holds it.
      card_known[i] = cards_.ids.find(card_refs_.at(i)).has_value();
    }
    for (std::uint64_t i = 0; i < reviews_.count; ++i) {
      if (!card_known[review_cards_[i]]) {
        fail("Wiederholung " + std::string(reviews_.ids.at(static_cast<std::uint32_t>(i))) +
             " verweist auf eine unbekannte Karte.");
      }
      if (bad_log_.index == i) fail(bad_log_.message);
    }
  }

  void check_media(std::uint64_t media_count, const std::unordered_set<std::string>& entry_names) const {
    std::unordered_set<std::string> names;
    for (const BackupCardMedia& media : lists_.card_media) {
      if (!cards_.ids.find(media.card_id)) fail("Kartenmedium " + media.id + " verweist auf eine unbekannte Karte.");
      if (media.side != "front" && media.side != "back")
        fail("Kartenmedium " + media.id + " besitzt eine ungueltige Seite.");
      // Collected in a set, so media that share one path count as one archive entry.
      names.insert(media_entry_name(media.relative_path, kMediaFolderName));
    }
    for (const BackupNoteMedia& media : lists_.note_media) {
      if (!notes_.ids.find(media.note_id)) fail("Notizmedium " + media.id + " verweist auf eine unbekannte Notiz.");
      names.insert(media_entry_name(media.relative_path, kMediaFolderName));
    }
    for (const BackupDeck& deck : lists_.decks) {
      if (deck.cover_path) names.insert(media_entry_name(*deck.cover_path, kDeckCoverFolderName));
    }
    if (names.size() != media_count) fail("Medien-Anzahl im Backup-Manifest stimmt nicht.");
    // The archive's entries must be exactly the referenced media plus the manifest and the data
    // entry, nothing more or less.
    bool same_entries = names.size() + 2 == entry_names.size() &&
                        contains(entry_names, std::string(kManifestEntryName)) &&
                        contains(entry_names, std::string(kDataEntryName));
    for (const std::string& name : names) {
      if (!same_entries) break;
      same_entries = contains(entry_names, name);
    }
    if (!same_entries) fail("Backup enthaelt unerwartete oder nicht referenzierte Dateien.");
  }

  BackupData lists_;
  std::size_t kept_size_ = 0;
  std::size_t last_large_list_ = 0;
  bool large_lists_in_order_ = true;
  FastJsonTextCheck fast_;
  IdList notes_, cards_, reviews_;
  StringTable deck_refs_, note_refs_, card_refs_;
  std::vector<std::uint32_t> note_decks_, card_decks_, card_notes_, review_cards_;
  FirstFailure bad_card_type_, bad_content_, bad_state_, bad_log_, overlong_;
};

}  // namespace

// Turns the decoder's DecodeError into a CommandError whose message names the field.
void check_json_field(std::string_view label, std::string_view text) {
  try {
    check_json_text(text);
  } catch (const DecodeError& error) {
    fail(in_context(std::string(label) + " enthaelt ungueltiges JSON", error.what()));
  }
}

// The records are checked while read_backup_archive decodes them; the data entry's CRC and size
// are kept so later reads can be compared.
CheckedBackup check_backup(const zip::ArchiveInput& input) {
  BackupCheck check;
  ArchiveHead head = read_backup_archive(input, check);
  CheckedBackup checked = check.finish(std::move(head.manifest), head.entry_names);
  checked.data_crc32 = head.data_crc32;
  checked.data_size = head.data_size;
  return checked;
}

// Opens the file by path and checks it as above.
CheckedBackup check_backup(const std::string& source_path) { return check_backup(*open_backup_file(source_path)); }

ValidatedBackup validate_loaded_backup(LoadedBackup loaded) {
  BackupCheck check;
  MemoryDataSource source(loaded.data);
  // Walks all seven lists of the loaded data through the same visitor as an archive check.
  for (std::size_t index = 0; index < 7; ++index) source.each_record(index, check);
  // Only its exceptions matter here; the result is dropped and the loaded data returned.
  check.finish(loaded.manifest, loaded.entry_names);
  return ValidatedBackup{std::move(loaded.manifest), std::move(loaded.data)};
}

namespace {

constexpr std::string_view kArchiveChanged = "Backup-Datei hat sich seit der Pruefung geaendert.";

// Hands on the records of lists `first` to `last` only.
class ListFilter : public UniformRecordVisitor<ListFilter> {
 public:
  ListFilter(std::size_t first, std::size_t last, BackupRecordVisitor& next)
      : first_(first), last_(last), next_(next) {}
  // Called at each list's start to decide whether its records are passed on.
  void begin_list(std::size_t index) override { wanted_ = index >= first_ && index <= last_; }

 private:
  friend class UniformRecordVisitor<ListFilter>;
  template <class Record>
  void take(const Record& record) {
    if (!wanted_) return;
    try {
      next_.visit(record);
    } catch (...) {
      // The failure is stored before it is rethrown, so walk can tell the next visitor's errors
      // from errors of the archive itself.
      failure_ = std::current_exception();
      throw;
    }
  }

 public:
  std::exception_ptr failure_;  // what the next visitor threw, which is its own message

 private:
  std::size_t first_, last_;
  BackupRecordVisitor& next_;
  bool wanted_ = false;
};

}  // namespace

// A single list is a range of one.
void CheckedArchiveSource::each_record(std::size_t index, BackupRecordVisitor& visitor) { walk(index, index, visitor); }

void CheckedArchiveSource::each_record_of(std::size_t first, std::size_t last, BackupRecordVisitor& visitor) {
  // When the large lists were in ascending order, one pass over the archive covers the range;
  // otherwise BackupDataSource's each_record_of handles it.
  if (checked_.large_lists_in_order) {
    walk(first, last, visitor);
  } else {
    BackupDataSource::each_record_of(first, last, visitor);
  }
}

void CheckedArchiveSource::walk(std::size_t first, std::size_t last, BackupRecordVisitor& visitor) {
  ListFilter filter(first, last, visitor);
  ArchiveHead head;
  try {
    // The archive is reopened by path and decoded again on every walk.
    head = read_backup_archive(*open_backup_file(path_), filter);
  } catch (...) {
    // A visitor failure keeps its own message; any other failure means the file no longer matches
    // what was checked.
    if (filter.failure_) std::rethrow_exception(filter.failure_);
    throw CommandError(std::string(kArchiveChanged));
  }
  // A differing CRC or size of the data entry means the file changed since check_backup.
  if (head.data_crc32 != checked_.data_crc32 || head.data_size != checked_.data_size) {
    throw CommandError(std::string(kArchiveChanged));
  }
}

ValidatedBackup read_and_validate_backup(const std::string& source_path) {
  // One open file is first checked and then read in full.
  auto file = open_backup_file(source_path);
  CheckedBackup checked = check_backup(*file);
  LoadedBackup loaded = read_backup_archive(*file);
  return ValidatedBackup{std::move(checked.manifest), std::move(loaded.data)};
}

}  // namespace tz::backup
