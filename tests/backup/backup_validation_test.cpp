/*
 * Checks that validate_loaded_backup refuses each kind of inconsistency with its own message. Each
 * case applies one small mutation to a sample backup that otherwise passes. validation_error turns
 * the thrown CommandError into its text, and an empty string means the backup passed, so every
 * case compares a single string. Further tests cover a deck-scope backup holding zero or one deck,
 * the record-order rule for failures in a list of 10,000 reviews, and a round trip through an
 * archive written to a temporary folder and read back by read_and_validate_backup.
 */
#include "backup/backup_validation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "backup/backup_samples.h"
#include "common/command_error.h"
#include "support/temp_dir.h"

namespace tz::backup {
namespace {

using samples::recount;
using samples::valid_backup;

// Only CommandError is turned into text; any other exception escapes and fails the test. The
// backup is taken by value, so callers may move it or pass a copy.
std::string validation_error(LoadedBackup backup) {
  try {
    validate_loaded_backup(std::move(backup));
    return "";
  } catch (const CommandError& error) {
    return error.what();
  }
}

// The label goes to SCOPED_TRACE, so a failing row is named in the test output.
struct Mutation {
  const char* label;
  std::function<void(LoadedBackup&)> mutate;
  std::string message;  // "" when the mutated backup still passes
};

// One minimal change of a valid backup per check; the message shows which check caught it.
TEST(BackupValidationTest, EachCheckRefusesItsMinimalMutation) {
  // The "unchanged" row comes first and proves the sample passes, so every later row tests only
  // its own change. Rows that make two changes pair one violation with another, and the expected
  // message shows which check runs first.
  const Mutation mutations[] = {
      {"unchanged", [](LoadedBackup&) {}, ""},
      {"foreign format", [](LoadedBackup& b) { b.manifest.format = "tavori-learn-backup "; },
       "Die Datei ist kein TAVORI Zirer-Backup."},
      {"version 0", [](LoadedBackup& b) { b.manifest.version = 0; },
       "Backup-Version 0 wird von dieser TAVORI-Version nicht unterstuetzt."},
      {"version 3", [](LoadedBackup& b) { b.manifest.version = 3; },
       "Backup-Version 3 wird von dieser TAVORI-Version nicht unterstuetzt."},
      {"version 1", [](LoadedBackup& b) { b.manifest.version = 1; }, ""},
      {"scope in another case", [](LoadedBackup& b) { b.manifest.scope = "Deck"; },
       "Backup besitzt einen ungueltigen Umfang."},
      {"deck scope with two decks",
       [](LoadedBackup& b) {
         // The deck count is also made wrong (9). The expected message is the one-deck rule rather
         // than the deck-count mismatch, so the one-deck rule is checked before the counts are
         // compared.
         b.manifest.scope = "deck";
         b.manifest.counts.deck_count = 9;
       },
       "Ein Einzeldeck-Backup muss genau ein Deck enthalten."},
      {"blank app version", [](LoadedBackup& b) { b.manifest.app_version = "  "; },
       "Backup-Manifest ist unvollstaendig."},
      {"app version x", [](LoadedBackup& b) { b.manifest.app_version = "x"; }, ""},
      {"export time of Unicode spaces", [](LoadedBackup& b) { b.manifest.exported_at = "\u3000\u00A0"; },
       "Backup-Manifest ist unvollstaendig."},
      {"area count", [](LoadedBackup& b) { b.manifest.counts.subject_area_count = 3; },
       "Fachgebiets-Anzahl im Backup-Manifest stimmt nicht."},
      {"deck and note counts",
       [](LoadedBackup& b) {
         // Both counts are now wrong, and the deck message is the one expected, so deck counts are
         // compared before note counts.
         b.manifest.counts.deck_count = 1;
         b.manifest.counts.note_count = 0;
       },
       "Deck-Anzahl im Backup-Manifest stimmt nicht."},
      {"note count", [](LoadedBackup& b) { b.manifest.counts.note_count = 0; },
       "Notiz-Anzahl im Backup-Manifest stimmt nicht."},
      {"card count", [](LoadedBackup& b) { b.manifest.counts.card_count = 3; },
       "Karten-Anzahl im Backup-Manifest stimmt nicht."},
      {"review count", [](LoadedBackup& b) { b.manifest.counts.review_count = 0; },
       "Review-Anzahl im Backup-Manifest stimmt nicht."},
      {"deck id twice, before any area is looked at",
       [](LoadedBackup& b) {
         // The area name is blanked as well, yet the duplicate deck ID is what gets reported, so
         // deck IDs are checked before any subject area's name.
         b.data.decks[1].id = "d1";
         b.data.subject_areas[0].name = "";
       },
       "Decks enthaelt eine doppelte ID: d1"},
      {"deck id of spaces", [](LoadedBackup& b) { b.data.decks[1].id = " \t"; }, "Decks enthaelt eine leere ID."},
      {"area id twice", [](LoadedBackup& b) { b.data.subject_areas[1].id = "sa1"; },
       "Fachgebiete enthaelt eine doppelte ID: sa1"},
      {"area without name", [](LoadedBackup& b) { b.data.subject_areas[1].name = " "; },
       "Fachgebiet sa2 besitzt keinen Namen."},
      {"area order below 0", [](LoadedBackup& b) { b.data.subject_areas[1].sort_order = -1; },
       "Fachgebiet sa2 besitzt eine ungueltige Sortierung."},
      {"area names differing in ASCII case and end spaces",
       [](LoadedBackup& b) { b.data.subject_areas[1].name = " mEDIZIN "; },
       "Backup enthaelt doppelte Fachgebietsnamen."},
      // The database's NOCASE index holds both of these, so a backup of them must restore.
      {"area names differing in non-ASCII case",
       [](LoadedBackup& b) {
         // The names differ only in the case of a non-ASCII letter, and the expected result is a
         // pass. Combined with the " mEDIZIN " row, this shows the duplicate-name check trims
         // spaces and folds ASCII case only.
         b.data.subject_areas[0].name = "Ökologie";
         b.data.subject_areas[1].name = "ökologie";
       },
       ""},
      {"deck order below 0", [](LoadedBackup& b) { b.data.decks[1].sort_order = -1; },
       "Deck d2 besitzt eine ungueltige Sortierung."},
      {"deck in an empty area id", [](LoadedBackup& b) { b.data.decks[1].subject_area_id = ""; },
       "Deck d2 verweist auf ein unbekanntes Fachgebiet."},
      {"note id twice",
       [](LoadedBackup& b) {
         b.data.notes.push_back(b.data.notes[0]);
         recount(b, 2);
       },
       "Notizen enthaelt eine doppelte ID: n1"},
      {"card id twice", [](LoadedBackup& b) { b.data.cards[1].id = "c1"; }, "Karten enthaelt eine doppelte ID: c1"},
      {"card ids differing by an end space", [](LoadedBackup& b) { b.data.cards[1].id = "c1 "; }, ""},
      {"review id blank", [](LoadedBackup& b) { b.data.reviews[0].id = ""; }, "Wiederholungen enthaelt eine leere ID."},
      {"card image id twice", [](LoadedBackup& b) { b.data.card_media.push_back(b.data.card_media[0]); },
       "Kartenmedien enthaelt eine doppelte ID: cm1"},
      {"note image id twice", [](LoadedBackup& b) { b.data.note_media.push_back(b.data.note_media[0]); },
       "Notizmedien enthaelt eine doppelte ID: nm1"},
      {"note in an unknown deck", [](LoadedBackup& b) { b.data.notes[0].deck_id = "D1"; },
       "Notiz n1 verweist auf ein unbekanntes Deck."},
      {"unknown card type", [](LoadedBackup& b) { b.data.notes[0].card_type = "Basic"; },
       "Nicht unterstuetzter Kartentyp im Backup: Basic"},
      {"note content not JSON", [](LoadedBackup& b) { b.data.notes[0].content_json = "{\"front\":"; },
       "Notizinhalt enthaelt ungueltiges JSON: parse error at line 1, column 10: syntax error while parsing value - "
       "unexpected end of input; expected '[', '{', or a literal"},
      {"note content null", [](LoadedBackup& b) { b.data.notes[0].content_json = "null"; }, ""},
      {"card in an unknown deck", [](LoadedBackup& b) { b.data.cards[1].deck_id = "d3"; },
       "Karte c2 verweist auf ein unbekanntes Deck."},
      {"card of an unknown note", [](LoadedBackup& b) { b.data.cards[1].note_id = "n2"; },
       "Karte c2 verweist auf eine unbekannte Notiz."},
      {"card and its note in different decks", [](LoadedBackup& b) { b.data.cards[1].note_id = "n1"; },
       "Karte c2 und zugehoerige Notiz liegen in unterschiedlichen Decks."},
      {"empty learning state", [](LoadedBackup& b) { b.data.cards[0].fsrs_state = ""; },
       "FSRS-Lernstand enthaelt ungueltiges JSON: parse error at line 1, column 1: syntax error while parsing value - "
       "unexpected end of input; expected '[', '{', or a literal"},
      {"no learning state", [](LoadedBackup& b) { b.data.cards[0].fsrs_state.reset(); }, ""},
      {"review of an unknown card", [](LoadedBackup& b) { b.data.reviews[0].card_id = "c3"; },
       "Wiederholung r1 verweist auf eine unbekannte Karte."},
      {"review log too deep",
       [](LoadedBackup& b) { b.data.reviews[0].log_json = std::string(128, '[') + std::string(128, ']'); },
       "Review-Log enthaelt ungueltiges JSON: recursion limit exceeded at line 1, column 128"},
      {"card image of an unknown card", [](LoadedBackup& b) { b.data.card_media[0].card_id = "c3"; },
       "Kartenmedium cm1 verweist auf eine unbekannte Karte."},
      {"card image on no side", [](LoadedBackup& b) { b.data.card_media[0].side = "Front"; },
       "Kartenmedium cm1 besitzt eine ungueltige Seite."},
      {"card image path names the folder alone", [](LoadedBackup& b) { b.data.card_media[0].relative_path = "media"; },
       "Ungueltiger Medienpfad im Backup: media"},
      {"note image of an unknown note", [](LoadedBackup& b) { b.data.note_media[0].note_id = "n2"; },
       "Notizmedium nm1 verweist auf eine unbekannte Notiz."},
      {"note image path leaving its folder",
       [](LoadedBackup& b) { b.data.note_media[0].relative_path = "media\\..\\a.png"; },
       "Unsicherer Medienpfad im Backup: media\\..\\a.png"},
      {"cover path with a drive", [](LoadedBackup& b) { b.data.decks[0].cover_path = "C:c1.webp"; },
       "Unsicherer Medienpfad im Backup: C:c1.webp"},
      {"note image spelled with a backslash is the same entry",
       [](LoadedBackup& b) { b.data.note_media[0].relative_path = "media\\a.png"; }, ""},
      {"media count of stored texts, not entries", [](LoadedBackup& b) { b.manifest.counts.media_count = 3; },
       "Medien-Anzahl im Backup-Manifest stimmt nicht."},
      {"an unreferenced image entry", [](LoadedBackup& b) { b.entry_names.insert("media/extra.png"); },
       "Backup enthaelt unerwartete oder nicht referenzierte Dateien."},
      {"a referenced image the archive lacks",
       [](LoadedBackup& b) {
         // "b.png" names a file the archive's entries do not hold.
         b.data.note_media[0].relative_path = "b.png";
         // Raising the count to 3 matches the extra referenced file, so the media count check
         // passes and the entry comparison is what fails.
         b.manifest.counts.media_count = 3;
       },
       "Backup enthaelt unerwartete oder nicht referenzierte Dateien."},
      {"an image in place of the data document",
       [](LoadedBackup& b) {
         // Removing one entry and adding another keeps the number of entries unchanged.
         b.entry_names.erase("data.json");
         // The refusal therefore shows that the entry set is compared by names, not by how many
         // entries there are.
         b.entry_names.insert("media/x.png");
       },
       "Backup enthaelt unerwartete oder nicht referenzierte Dateien."},
  };
  // Each row starts from a fresh valid_backup, so mutations never accumulate from one row to the
  // next.
  for (const Mutation& m : mutations) {
    SCOPED_TRACE(m.label);
    LoadedBackup backup = valid_backup();
    m.mutate(backup);
    EXPECT_EQ(validation_error(std::move(backup)), m.message);
  }
}

// The deck-scope rule is checked first, both when it fails and when it holds.
TEST(BackupValidationTest, ADeckBackupNeedsExactlyOneDeckBeforeItsCountsAreCompared) {
  LoadedBackup none = valid_backup();
  none.manifest.scope = "deck";
  none.data = {};
  // Six counts, all 7, are wrong for an empty data set. Only the one-deck message is expected, so
  // the zero-deck case is refused before any count is compared.
  none.manifest.counts = {7, 7, 7, 7, 7, 7};
  EXPECT_EQ(validation_error(none), "Ein Einzeldeck-Backup muss genau ein Deck enthalten.");

  // Built from an empty LoadedBackup, so none of the sample's other lists carry over. Its entry
  // set names only the two JSON documents.
  LoadedBackup one;
  one.manifest = valid_backup().manifest;
  one.manifest.scope = "deck";
  one.data.decks = {valid_backup().data.decks[1]};
  one.entry_names = {"manifest.json", "data.json"};
  recount(one, 0);
  EXPECT_EQ(validation_error(one), "");
}

// Large lists have their embedded JSON parsed on several threads; the first failure in record
// order still decides.
TEST(BackupValidationTest, ManyRecordsReportTheFirstFailureInRecordOrder) {
  // Each copy of the sample review keeps its card reference and gets its own id, r0 to r9999, so
  // the grown list is valid.
  LoadedBackup many = valid_backup();
  BackupReview review = many.data.reviews[0];
  many.data.reviews.clear();
  for (int i = 0; i < 10'000; ++i) {
    review.id = "r" + std::to_string(i);
    many.data.reviews.push_back(review);
  }
  recount(many, 2);
  // This first pass proves the 10,000-record list is clean, so each case below fails only through
  // its own mutation.
  EXPECT_EQ(validation_error(many), "");

  struct Case {
    const char* label;
    std::function<void(std::vector<BackupReview>&)> mutate;
    std::string message;
  };
  // Each case places two faults, and the message must come from the one with the lower index,
  // whichever fault was set first.
  const Case cases[] = {
      {"two bad logs in different parts",
       [](auto& r) {
         // r[7000] is changed first, but its "[" error (which would report an array, not an object
         // key) is not the one expected.
         r[7000].log_json = "[";
         // The expected "object key" error at column 2 comes from this "{", at the lower index
         // 3000.
         r[3000].log_json = "{";
       },
       "Review-Log enthaelt ungueltiges JSON: parse error at line 1, column 2: syntax error while parsing object key - "
       "unexpected end of input; expected string literal"},
      {"an unknown card before a bad log",
       [](auto& r) {
         // A card-reference fault and a JSON fault are ranked together by record: r9000's unknown
         // card wins over r9500's bad log.
         r[9000].card_id = "c9";
         r[9500].log_json = "[";
       },
       "Wiederholung r9000 verweist auf eine unbekannte Karte."},
      {"a bad log before an unknown card",
       [](auto& r) {
         // The reverse order: r9500's parse error is reported ahead of r9600's unknown card.
         r[9500].log_json = "nul";
         r[9600].card_id = "c9";
       },
       "Review-Log enthaelt ungueltiges JSON: parse error at line 1, column 4: syntax error while parsing value - "
       "invalid literal; last read: 'nul'"},
      {"a bad log in the very last record", [](auto& r) { r.back().log_json = "1 2"; },
       "Review-Log enthaelt ungueltiges JSON: parse error at line 1, column 3: syntax error while parsing value - "
       "unexpected number literal; expected end of input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case mutates its own copy of the 10,000 reviews, so a fault from one case is absent in
    // the next.
    LoadedBackup backup = many;
    c.mutate(backup.data.reviews);
    EXPECT_EQ(validation_error(backup), c.message);
  }
}

TEST(BackupValidationTest, AnArchiveWrittenFromTheRecordsPassesTheWholeReadAndValidation) {
  tz::testing::TempDir dir;
  LoadedBackup backup = valid_backup();
  // The sample records and images are written as a real archive file inside the temporary folder.
  auto path = samples::write_archive(dir / "b.tavori", backup.manifest, backup.data, samples::valid_backup_images());
  // Reading the archive back goes through the whole read and validation path.
  ValidatedBackup validated = read_and_validate_backup(path.string());
  // Equal manifest and data show that the reader returns exactly the records that were written.
  EXPECT_EQ(validated.manifest, backup.manifest);
  EXPECT_EQ(validated.data, backup.data);
}

}  // namespace
}  // namespace tz::backup
