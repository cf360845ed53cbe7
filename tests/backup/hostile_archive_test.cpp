// Archives made elsewhere, some of them on purpose: whatever an archive holds, the preview answers
// exactly what the restore would (the same refusal, or both accept it), and a refused restore
// changes nothing.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "backup/backup_samples.h"
#include "backup/preview.h"
#include "backup/restore_fixture.h"
#include "database/value_length_limit.h"

namespace tz::backup {
namespace {

using namespace restore_test;

// One byte past the per-value limit, the shortest value every length check below must refuse.
constexpr std::size_t kTooLong = db::kMaxValueLength + 1;

// A backup made from the sample, changed by `edit`, with the images its records name.
struct HostileCase {
  // Used both as the failure message and, stripped to letters and digits, as the test's name.
  std::string name;
  // Changes the sample backup and its map of stored image path to image bytes before the archive
  // is written.
  std::function<void(LoadedBackup&, std::map<std::string, std::string>& images)> edit;
  // The exact message both preview and restore must give.
  std::string refusal;  // empty when the archive is fine
};

// Turns the outcome into one string, the CommandError's message or "" when preview accepts, so a
// single comparison with `refusal` covers both refused and accepted archives.
std::string preview_error(const fs::path& archive) {
  try {
    preview_backup(archive.string());
    return "";
  } catch (const CommandError& error) {
    return error.what();
  }
}

// Renames the sample's one card image (and the note image that shares it) to `stored`.
void rename_shared_image(LoadedBackup& backup, std::map<std::string, std::string>& images, const std::string& stored) {
  // Both records name the same stored path, so after the rename the archive still holds one image
  // that both point at.
  backup.data.card_media[0].relative_path = stored;
  backup.data.note_media[0].relative_path = stored;
  // The old entry is dropped and the same bytes stored under the new name, so the images match
  // what the records name.
  images.erase("media/a.png");
  images[stored] = "PNG-a";
}

// Builds "media", then `depth` times "/f", then "/a.png"; depth 2 gives "media/f/f/a.png", and
// depth 1500 gives 5 + 3000 + 6 = 3011 bytes.
std::string nested_folders(std::size_t depth) {
  std::string path = "media";
  for (std::size_t i = 0; i < depth; ++i) path += "/f";
  return path + "/a.png";
}

const std::vector<HostileCase>& hostile_cases() {
  // Built once and kept, so the instantiation's range, its name generator and the test body all
  // index the same list.
  static const std::vector<HostileCase> cases = {
      {"a valid backup", [](LoadedBackup&, auto&) {}, ""},
      // A learner's own older backup may hold a card text longer than a new one may be: it restores, as long
      // as the page can read it back.
      {"a card text over the new card text limit",
       [](LoadedBackup& b, auto&) { b.data.cards[1].front.assign(db::kMaxCardTextLength + 1, 'x'); }, ""},
      {"a card text one byte too long", [](LoadedBackup& b, auto&) { b.data.cards[1].front.assign(kTooLong, 'x'); },
       "Karte c2 enthaelt einen zu langen Wert in front (mehr als 32 MiB)."},
      {"a card back of two-byte letters too long",
       [](LoadedBackup& b, auto&) {
         // Each "\xC3\xA4" is a two-byte UTF-8 sequence; kTooLong / 2 + 1 of them make at least
         // kTooLong bytes while holding only about half as many letters, so the limit must count
         // bytes.
         b.data.cards[0].back.clear();
         for (std::size_t i = 0; i < kTooLong / 2 + 1; ++i) b.data.cards[0].back += "\xC3\xA4";
       },
       "Karte c1 enthaelt einen zu langen Wert in back (mehr als 32 MiB)."},
      {"a deck description too long", [](LoadedBackup& b, auto&) { b.data.decks[1].description.assign(kTooLong, 'x'); },
       "Deck d2 enthaelt einen zu langen Wert in description (mehr als 32 MiB)."},
      {"a note content too long, and so not JSON either",
       [](LoadedBackup& b, auto&) { b.data.notes[0].content_json = "\"" + std::string(kTooLong, 'x') + "\""; },
       "Notiz n1 enthaelt einen zu langen Wert in contentJson (mehr als 32 MiB)."},
      {"an identifier too long, named by its place",
       [](LoadedBackup& b, auto&) { b.data.reviews[0].id.assign(kTooLong, 'r'); },
       "Wiederholung Nr. 1 enthaelt einen zu langen Wert in id (mehr als 32 MiB)."},
      {"the first too long value in the document decides",
       [](LoadedBackup& b, auto&) {
         // Card c2's back and deck d1's name are both too long; the expected message names the
         // deck, so the check reports the first one in the document, where decks come before
         // cards.
         b.data.cards[1].back.assign(kTooLong, 'x');
         b.data.decks[0].name.assign(kTooLong, 'x');
       },
       "Deck d1 enthaelt einen zu langen Wert in name (mehr als 32 MiB)."},
      {"decks whose texts together are more than the check keeps",
       [](LoadedBackup& b, auto&) {
         // Five copies of deck d2, each with a 30 MiB description: every value stays under the 32
         // MiB per-value limit, but together they hold 150 MiB, past the 128 MiB total.
         for (int i = 0; i < 5; ++i) {
           BackupDeck deck = b.data.decks[1];
           deck.id = "many-" + std::to_string(i);
           deck.description.assign(30 * 1024 * 1024, 'x');
           b.data.decks.push_back(deck);
         }
         // Keeps the manifest's deck count right, so the count check does not refuse the archive
         // first.
         b.manifest.counts.deck_count = b.data.decks.size();
       },
       "Backup ist zu gross: Fachgebiete, Decks und Medienangaben belegen mehr als 128 MiB."},
      {"an image name of 252 bytes",
       [](LoadedBackup& b, auto& images) { rename_shared_image(b, images, "media/" + std::string(252, 'n')); },
       "Medienpfad im Backup ist zu lang: media/" + std::string(252, 'n')},
      {"an image name of 200 bytes",
       [](LoadedBackup& b, auto& images) { rename_shared_image(b, images, "media/" + std::string(196, 'n') + ".png"); },
       ""},
      {"an image name of 201 bytes",
       [](LoadedBackup& b, auto& images) { rename_shared_image(b, images, "media/" + std::string(197, 'n') + ".png"); },
       "Medienpfad im Backup ist zu lang: media/" + std::string(197, 'n') + ".png"},
      {"an image 1,500 folders deep",
       [](LoadedBackup& b, auto& images) { rename_shared_image(b, images, nested_folders(1500)); },
       "Medienpfad im Backup ist zu lang: " + nested_folders(1500)},
      {"an image a few folders deep",
       [](LoadedBackup& b, auto& images) { rename_shared_image(b, images, nested_folders(8)); }, ""},
      {"a deck cover with a long folder path",
       [](LoadedBackup& b, auto& images) {
         // Four folders of 120 bytes each: 12 + 4 × 121 + 6 = 502 bytes in all, accepted, unlike
         // the 3011-byte path 1,500 folders deep.
         std::string stored = "deck-covers/" + std::string(120, 'a') + "/" + std::string(120, 'b') + "/" +
                              std::string(120, 'c') + "/" + std::string(120, 'd') + "/c.webp";
         b.data.decks[0].cover_path = stored;
         images.erase("deck-covers/c1.webp");
         images[stored] = "WEBP-c1";
       },
       ""},
  };
  return cases;
}

class HostileArchiveTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(HostileArchiveTest, ThePreviewAnswersWhatTheRestoreDoesAndARefusedRestoreChangesNothing) {
  // The parameter is an index into hostile_cases().
  const HostileCase& hostile = hostile_cases()[GetParam()];
  tz::testing::TempDir dir;
  fs::path temp = dir / "tmp";
  // Staging for preview and restore goes under `temp`, so the last check can look there for
  // anything left behind.
  ScopedTempFolder temp_folder{temp};
  Installation live{dir / "live"};
  fill_collection(live);

  LoadedBackup backup = samples::valid_backup();
  std::map<std::string, std::string> images = samples::valid_backup_images();
  hostile.edit(backup, images);
  fs::path archive = samples::write_archive(dir / "hostile.tavori", backup.manifest, backup.data, images);

  // The preview runs first and must give the same answer that the restore gives below.
  EXPECT_EQ(preview_error(archive), hostile.refusal) << hostile.name;
  // Captured before the restore, so a refused one can be compared with the state it started from.
  World before = capture(live);
  EXPECT_EQ(restore_error(live.request(archive)), hostile.refusal) << hostile.name;
  if (!hostile.refusal.empty()) {
    World after = capture(live);
    EXPECT_EQ(after.tables, before.tables);
    EXPECT_EQ(after.media, before.media);
    EXPECT_EQ(after.covers, before.covers);
    // A refused restore leaves no safety backup behind.
    EXPECT_FALSE(fs::exists(live.safety_backup()));
  }
  // Holds for accepted and refused archives alike: no staging folder survives.
  EXPECT_TRUE(staging_roots(temp).empty());
}

INSTANTIATE_TEST_SUITE_P(Archives, HostileArchiveTest, ::testing::Range<std::size_t>(0, hostile_cases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           std::string name;
                           for (char c : hostile_cases()[info.param].name) {
                             // Keeps only letters and digits, since test names allow no spaces or
                             // punctuation; "a valid backup" becomes "avalidbackup".
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

}  // namespace
}  // namespace tz::backup
