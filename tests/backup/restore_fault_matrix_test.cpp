/*
 * Runs the restore under injected faults and planted links, and checks that each case leaves the
 * live installation as it was or ends as a plain restore would. Each case builds a fresh
 * Environment: a filled live installation, a source whose backup is exported for all decks or one
 * deck, and a request aimed at that archive. Faults act through setup, which changes files, rows
 * or the request before the baseline is captured, and through RestoreHooks. These are called after
 * validation, after staging, at each activation step, at the replacement steps and before the
 * commit. A second table plants symlinks or a FIFO at the restore's own file names, watches a
 * folder outside the data folder, and compares the result with a control installation restored
 * from the same archive.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>

#include "backup/backup_samples.h"
#include "backup/backup_validation.h"
#include "backup/live_folder.h"
#include "backup/restore.h"
#include "backup/restore_fixture.h"
#include "backup/restore_journal.h"
#include "support/folder_watch.h"

namespace tz::backup::restore_test {
namespace {

// A live installation with a collection, and a second one whose backups are restored into it.
struct Environment {
  tz::testing::TempDir dir;
  fs::path temp = dir / "tmp";
  ScopedTempFolder temp_folder{temp};
  Installation live{dir / "live"};
  Installation source{dir / "source"};
  // Path of the exported archive; export_source sets it, and the request is built from it.
  fs::path archive;
  // Built in the test loop before a fault's setup runs, so setup may still edit it.
  RestoreRequest request;
  std::optional<StagedRestore> staged;  // as the activation saw it
  std::optional<db::Connection> other;  // another connection to the live database

  Environment() {
    fill_collection(live);
    fill_collection(source, "src-");
  }
  // Exports all decks, or only the deck src-d-anat for any scope other than "all"; the path is
  // kept in `archive`.
  fs::path export_source(const std::string& scope) {
    archive =
        scope == "all" ? source.export_all(dir / "all.tavori") : source.export_deck(dir / "deck.tavori", "src-d-anat");
    return archive;
  }
  // Replaces whatever is at `path`, a file or a whole folder tree, with a plain file, so the
  // restore finds a file where it expects a folder.
  void plant_file(const fs::path& path) {
    fs::remove_all(path);
    tz::testing::write_file(path, "in the way");
  }
};

// The foreign key is deferred, so each insert of a dangling deck_id is accepted and the violation
// is reported only at a foreign-key check or at commit; faults use this to fail the relation check
// or the commit.
const char* const kGuardTable =
    "CREATE TABLE test_guard (deck_id TEXT REFERENCES decks (id) DEFERRABLE INITIALLY DEFERRED);";

constexpr const char* kBackupTables[] = {"subject_areas", "decks",      "card_notes", "cards",
                                         "reviews",       "card_media", "note_media"};

struct Fault {
  const char* label;
  std::string scope;
  // Runs after the request is built, so it may also replace the archive or change the request.
  std::function<void(Environment&)> setup = [](Environment&) {};  // before the world is captured
  std::function<RestoreHooks(Environment&)> hooks = [](Environment&) { return RestoreHooks{}; };
  // Built only after the restore ran, because some messages name paths from e.staged, which is
  // filled during activation.
  std::function<std::string(Environment&)> message;
  // false for faults that stop the restore before the safety backup is written; the test then
  // expects no backup file and skips restoring it.
  bool safety_written = true;
  bool files_as_before = true;         // false: the file rollback failed too, the live trees are not asserted
  bool safety_holds_the_trees = true;  // false when a live image path is no folder, which no backup can hold
  std::function<void(Environment&)> repair = [](Environment&) {};  // before the comparison
};

// Expected text shared by the faults that block the covers folder at activation.
constexpr const char* kCoversNotCreated =
    "Restore-Dateien konnten nicht aktiviert werden: Ordner konnte nicht erstellt werden: Not a directory";

// A file where the live covers folder is to be made at the fourth activation step.
RestoreHooks covers_blocked_at_activation(Environment& e) {
  RestoreHooks hooks;
  // Captures the environment by reference; the environment outlives the hooks, which run inside
  // restore_error in the same loop pass. Only step 4 plants the file.
  hooks.before_activation_step = [&e](const StagedRestore&, int step) {
    if (step == 4) e.plant_file(e.live.covers);
  };
  return hooks;
}

std::vector<Fault> faults() {
  std::vector<Fault> all;
  // The archive is overwritten after the request was built from its path, so validation reads the
  // text, and nothing is written, the safety backup included.
  all.push_back({.label = "the archive fails validation",
                 .scope = "all",
                 .setup = [](Environment& e) { tz::testing::write_file(e.archive, "not an archive"); },
                 .message =
                     [](Environment&) {
                       return std::string(
                           "Ungueltiges TAVORI-Backup: not a ZIP archive: end of central directory not found");
                     },
                 .safety_written = false});
  all.push_back({.label = "the database path has no folder",
                 .scope = "all",
                 .setup = [](Environment& e) { e.request.database_path = "/"; },
                 .message = [](Environment&) { return std::string("Datenbankpfad besitzt keinen Zielordner."); },
                 .safety_written = false});
  all.push_back({.label = "the safety backup misses a live image",
                 .scope = "all",
                 .setup = [](Environment& e) { fs::remove(e.live.media / "anat.png"); },
                 .message =
                     [](Environment& e) {
                       return "Automatisches Sicherheitsbackup konnte nicht erstellt werden: Backup unvollstaendig: "
                              "Datei fehlt: " +
                              (e.live.media / "anat.png").string();
                     },
                 .safety_written = false});
  all.push_back({.label = "the live card-media path is a file",
                 .scope = "all",
                 .setup =
                     [](Environment& e) {
                       // The image rows are deleted first so that no row names a file, and then
                       // the media folder becomes a file: a safety backup is written, but it
                       // cannot hold that file, hence safety_holds_the_trees is false.
                       e.live.exec("DELETE FROM card_media; DELETE FROM note_media;");
                       e.plant_file(e.live.media);
                     },
                 .message =
                     [](Environment& e) {
                       return "Erwarteter Datenordner ist keine Verzeichnisstruktur: " + e.live.media.string();
                     },
                 .safety_holds_the_trees = false});
  all.push_back({.label = "the archive loses an image after validation",
                 .scope = "all",
                 .hooks =
                     [](Environment& e) {
                       RestoreHooks hooks;
                       // After validation the archive is rewritten with the same manifest and data
                       // but only two images, so an image the data names is missing when the
                       // archive is read again.
                       hooks.after_validation = [&e] {
                         ValidatedBackup backup = read_and_validate_backup(e.archive.string());
                         samples::write_archive(e.archive, backup.manifest, backup.data,
                                                {{"media/src-anat.png", "x"}, {"media/src-sub/loose.png", "y"}});
                       };
                       return hooks;
                     },
                 .message = [](Environment&) { return std::string("Backup-Datei fehlt: media/src-span.png"); }});
  all.push_back({.label = "the archive is replaced by a text after validation",
                 .scope = "deck",
                 .hooks =
                     [](Environment& e) {
                       RestoreHooks hooks;
                       // Only the archive file changes; the deck restore reads it again and cannot
                       // open it as a ZIP.
                       hooks.after_validation = [&e] { tz::testing::write_file(e.archive, "gone"); };
                       return hooks;
                     },
                 .message =
                     [](Environment&) {
                       return std::string(
                           "Backup konnte nicht gelesen werden: not a ZIP archive: end of central directory not found");
                     }});
  all.push_back({.label = "an image entry fails its CRC while it is extracted",
                 .scope = "all",
                 .setup =
                     [](Environment& e) {
                       // A valid sample archive in which media/a.png carries a wrong CRC is
                       // written over the exported one; the mismatch shows only while the entry is
                       // extracted, after the safety backup exists.
                       LoadedBackup backup = samples::valid_backup();
                       auto zip = samples::archive_of(backup.manifest, backup.data, samples::valid_backup_images());
                       for (auto& entry : zip.entries()) {
                         if (entry.name == "media/a.png") entry.crc = 7;
                       }
                       zip.write(e.archive);
                     },
                 .message =
                     [](Environment&) {
                       return std::string(
                           "Restore-Datei konnte nicht geschrieben werden: CRC-32 of media/a.png does not match");
                     }});
  all.push_back(
      {.label = "an image entry inflates past its declared size while it is extracted",
       .scope = "all",
       .setup =
           [](Environment& e) {
             LoadedBackup backup = samples::valid_backup();
             // 1 << 20 is 1,048,576 bytes of 'a', declared as 5 bytes, so extraction has to stop
             // once the output passes the declared size.
             auto zip = samples::archive_of(backup.manifest, backup.data,
                                            {{"media/a.png", std::string(1 << 20, 'a')}, {"deck-covers/c1.webp", "c"}});
             for (auto& entry : zip.entries()) {
               if (entry.name == "media/a.png") entry.declared_size = 5;
             }
             zip.write(e.archive);
           },
       .message =
           [](Environment&) {
             return std::string(
                 "Restore-Datei konnte nicht geschrieben werden: entry media/a.png is larger than its declared size");
           }});
  all.push_back({.label = "two image paths collide as file and folder",
                 .scope = "all",
                 .setup =
                     [](Environment& e) {
                       LoadedBackup backup = samples::valid_backup();
                       // media/x is both an image file and the folder that holds media/x/y.png, so
                       // making the folder for the second image fails.
                       backup.data.card_media[0].relative_path = "media/x";
                       backup.data.note_media[0].relative_path = "media/x/y.png";
                       samples::recount(backup, 3);
                       samples::write_archive(
                           e.archive, backup.manifest, backup.data,
                           {{"media/x", "file"}, {"media/x/y.png", "below it"}, {"deck-covers/c1.webp", "c"}});
                     },
                 .message =
                     [](Environment&) {
                       return std::string("Restore-Zielordner konnte nicht erstellt werden: Not a directory");
                     }});
  all.push_back(
      {.label = "the database is gone after staging",
       .scope = "all",
       .hooks =
           [](Environment& e) {
             RestoreHooks hooks;
             // The live database is renamed away after staging; repair moves it back so the
             // comparison sees the old file.
             hooks.after_staging = [&e] { fs::rename(e.live.database, e.dir / "moved.db"); };
             return hooks;
           },
       .message = [](Environment& e) { return "Datenbankdatei wurde nicht gefunden: " + e.live.database.string(); },
       .repair = [](Environment& e) { fs::rename(e.dir / "moved.db", e.live.database); }});
  all.push_back(
      {.label = "a card id of the deck exists in another deck",
       .scope = "deck",
       .setup =
           [](Environment& e) {
             // A card with the deck's card id already sits in another live deck, so inserting the
             // deck's card hits the UNIQUE constraint on cards.id.
             e.live.exec(
                 "INSERT INTO cards (id, deck_id, front, back, created_at) "
                 "VALUES ('src-c-anat', 'd-loose', 'f', 'b', '2026-04-01T00:00:00.000Z')");
           },
       .message =
           [](Environment&) {
             return std::string(
                 "Karte src-c-anat konnte nicht wiederhergestellt werden: UNIQUE constraint failed: cards.id");
           }});
  all.push_back(
      {.label = "the restored rows break a foreign key",
       .scope = "deck",
       .setup =
           [](Environment& e) {
             // The trigger adds a dangling deferred row only when the restored deck is inserted,
             // so the rows go in and the relation check afterwards reports them.
             e.live.exec(std::string(kGuardTable) +
                         "CREATE TRIGGER test_guard_deck AFTER INSERT ON decks WHEN NEW.id = 'src-d-anat' "
                         "BEGIN INSERT INTO test_guard VALUES ('no-such-deck'); END;");
           },
       .message = [](Environment&) { return std::string("Restore erzeugt ungueltige Datenbank-Beziehungen."); }});
  all.push_back({.label = "activation of all decks fails after the media folder was replaced",
                 .scope = "all",
                 .hooks = covers_blocked_at_activation,
                 .message = [](Environment&) { return std::string(kCoversNotCreated); }});
  all.push_back(
      {.label = "activation of a deck fails part-way through the merge",
       .scope = "deck",
       .setup =
           [](Environment& e) {
             // The backup holds a file "sub" where the live folder has a sub-folder of that name.
             e.source.exec(
                 "UPDATE card_media SET relative_path = 'media/sub' WHERE id = 'src-cm-anat';"
                 "INSERT INTO card_media (id, card_id, side, relative_path, mime_type, original_name, sort_order) "
                 "VALUES ('src-cm-extra', 'src-c-anat', 'back', 'media/src-extra.png', 'image/png', 'e.png', 0);");
             // Both files are written into the source's media folder so that the export can hold
             // them.
             tz::testing::write_file(e.source.media / "sub", "a file named sub");
             tz::testing::write_file(e.source.media / "src-extra.png", "extra");
             // The source is exported again after its rows and files changed; the path is the same
             // deck.tavori the request already names.
             e.export_source("deck");
           },
       .message =
           [](Environment& e) {
             // The message names the staged copy of sub, which is known only through the e.staged
             // value recorded during activation.
             return "Restore-Dateien konnten nicht aktiviert werden: Datei konnte nicht kopiert werden (" +
                    (e.staged->staged_media / "sub").string() + "): Invalid argument";
           }});
  all.push_back({.label = "activation fails while the live cover folder did not exist before",
                 .scope = "all",
                 .setup =
                     [](Environment& e) {
                       // No deck names a cover and the covers folder is removed, so the restore
                       // starts with no live covers folder, and the comparison expects none
                       // afterwards.
                       e.live.exec(
                           "UPDATE decks SET cover_path = NULL, cover_mime_type = NULL, cover_original_name = NULL");
                       fs::remove_all(e.live.covers);
                     },
                 .hooks = covers_blocked_at_activation,
                 .message = [](Environment&) { return std::string(kCoversNotCreated); }});
  all.push_back({.label = "the commit fails",
                 .scope = "all",
                 .setup = [](Environment& e) { e.live.exec(kGuardTable); },
                 .hooks =
                     [](Environment&) {
                       RestoreHooks hooks;
                       // A dangling row inserted into the deferred table just before the commit
                       // makes the commit itself fail.
                       hooks.before_commit = [](db::Connection& connection) {
                         connection.exec("INSERT INTO test_guard VALUES ('no-such-deck')");
                       };
                       return hooks;
                     },
                 .message =
                     [](Environment&) {
                       return std::string(
                           "Restore-Datenbank konnte nicht abgeschlossen werden: FOREIGN KEY constraint failed");
                     }});
  all.push_back({.label = "another connection has the live database open when the new one is to replace it",
                 .scope = "all",
                 .hooks =
                     [](Environment& e) {
                       RestoreHooks hooks;
                       // At rows_written a second read-write connection opens the live database
                       // and runs a read; it stays open in e.other after the hook returns, and the
                       // expected error is a locked database. Repair closes it before the capture.
                       hooks.at_replacement_step = [&e](ReplacementStep step) {
                         if (step != ReplacementStep::rows_written) return;
                         e.other.emplace(e.live.database.string(), SQLITE_OPEN_READWRITE);
                         e.other->apply_standard_settings();
                         e.other->prepare("SELECT count(*) FROM decks").step();
                       };
                       return hooks;
                     },
                 .message =
                     [](Environment&) {
                       return std::string("Restore-Datenbank konnte nicht abgeschlossen werden: database is locked");
                     },
                 .repair = [](Environment& e) { e.other.reset(); }});
  all.push_back({.label = "activation and the file rollback both fail",
                 .scope = "all",
                 .hooks =
                     [](Environment& e) {
                       RestoreHooks hooks;
                       // At step 4 the covers path becomes a file, the set-aside copy of the live
                       // covers is removed, and the staged current covers become a file, so both
                       // activation and the file rollback fail.
                       hooks.before_activation_step = [&e](const StagedRestore& staged, int step) {
                         if (step != 4) return;
                         e.plant_file(e.live.covers);
                         fs::remove_all(set_aside_path(e.live.covers));
                         e.plant_file(staged.current_covers);
                       };
                       return hooks;
                     },
                 .message =
                     [](Environment&) {
                       return std::string(kCoversNotCreated) +
                              ". Dateisystem-Rollback ist ebenfalls fehlgeschlagen: Ordner konnte nicht gelesen "
                              "werden: Not a directory";
                     },
                 .files_as_before = false});
  all.push_back({.label = "the commit and the file rollback both fail",
                 .scope = "deck",
                 .setup = [](Environment& e) { e.live.exec(kGuardTable); },
                 .hooks =
                     [](Environment& e) {
                       RestoreHooks hooks;
                       // Fails the commit as before, and also breaks the file rollback by removing
                       // the set-aside media and turning the staged current media into a file;
                       // e.staged was filled by the activation steps that ran earlier.
                       hooks.before_commit = [&e](db::Connection& connection) {
                         connection.exec("INSERT INTO test_guard VALUES ('no-such-deck')");
                         fs::remove_all(set_aside_path(e.live.media));
                         e.plant_file(e.staged->current_media);
                       };
                       return hooks;
                     },
                 .message =
                     [](Environment&) {
                       return std::string(
                           "Restore-Datenbank konnte nicht abgeschlossen werden: FOREIGN KEY constraint failed. "
                           "Dateisystem-Rollback ist ebenfalls fehlgeschlagen: Ordner konnte nicht gelesen werden: Not "
                           "a directory");
                     },
                 .files_as_before = false});
  return all;
}

// Every injected failure leaves the database, both image trees and the settings as they were (the
// trees only as far as the file rollback worked), no staging folder, and a safety backup that
// brings the installation back.
TEST(RestoreFaultMatrixTest, EveryFailureLeavesTheInstallationAsItWas) {
  // Each fault runs in its own Environment, so nothing carries over from one case to the next.
  for (const Fault& fault : faults()) {
    SCOPED_TRACE(fault.label);
    Environment e;
    // The order is export, then the request from the archive path, then setup, so setup can
    // replace the archive or edit the request.
    e.export_source(fault.scope);
    e.request = e.live.request(e.archive);
    fault.setup(e);
    // Captured after setup, so the baseline already includes the setup's own changes.
    World before = capture(e.live);

    RestoreHooks hooks = fault.hooks(e);
    // Wraps the fault's step hook so that every activation step first records the staged restore
    // in e.staged, which later hooks, messages and repairs read.
    ActivationStepHook row_step = hooks.before_activation_step;
    hooks.before_activation_step = [&e, row_step](const StagedRestore& staged, int step) {
      e.staged = staged;
      if (row_step) row_step(staged, step);
    };
    std::string message = restore_error(e.request, hooks);
    EXPECT_EQ(message, fault.message(e));
    // Repair runs before the capture, so undoing the fault's own changes (a moved database, an
    // open connection) is not counted against the restore.
    fault.repair(e);

    World after = capture(e.live);
    // Tables always return to their old state; the image trees are compared only when the file
    // rollback is expected to have worked.
    EXPECT_EQ(after.tables, before.tables);
    if (fault.files_as_before) {
      EXPECT_EQ(after.media, before.media);
      EXPECT_EQ(after.covers, before.covers);
    }
    EXPECT_TRUE(staging_roots(e.temp).empty());
    // Neither staging folders nor the new database file may be left behind.
    EXPECT_FALSE(fs::exists(fresh_database_path(e.live.database)));
    // The safety backup exists exactly when the fault comes after the point where it is written.
    ASSERT_EQ(fs::exists(e.live.safety_backup()), fault.safety_written);
    if (!fault.safety_written) continue;

    // Restored into a fresh installation: after a failed file rollback the live one may miss images
    // its rows name, and then its own restore could not write its safety backup.
    Installation fresh(e.dir / "fresh");
    // The safety backup has to restore without error into a fresh installation and give back every
    // backed-up table.
    EXPECT_EQ(restore_error(fresh.request(e.live.safety_backup())), "");
    World restored = capture(fresh);
    for (const char* table : kBackupTables) EXPECT_EQ(restored.tables[table], before.tables[table]) << table;
    if (!fault.safety_holds_the_trees) continue;
    // A restore of all decks leaves both folders in place, empty when there is nothing to hold.
    using Tree = std::map<std::string, std::string>;
    // A missing folder and an empty one compare equal here.
    EXPECT_EQ(restored.media.value_or(Tree{}), before.media.value_or(Tree{}));
    EXPECT_EQ(restored.covers.value_or(Tree{}), before.covers.value_or(Tree{}));
  }
}

// Where a link planted among the restore's own files leads: a file, a folder of images and a journal
// that names that folder, all outside the data folder.
struct Outside {
  fs::path root;
  fs::path file = root / "secret.db";
  fs::path images = root / "images";
  fs::path journal = root / "journal.json";

  // Writes the outside file, one image in the images folder and a journal; any change to them
  // shows in the snapshot the test takes before the restore.
  explicit Outside(fs::path folder) : root(std::move(folder)) {
    tz::testing::write_file(file, "OUTSIDE-SECRET");
    tz::testing::write_file(images / "anat.png", "OUTSIDE-IMAGE");
    // The journal names the outside images folder for both image trees, with both existed flags
    // false.
    const Json named = {{"token", "00000000"},
                        {"media", images.string()},
                        {"covers", images.string()},
                        {"mediaExisted", false},
                        {"coversExisted", false}};
    tz::testing::write_file(journal, named.dump());
  }
};

// Puts a link at `name`, in one rename over whatever is there.
void plant_link(const fs::path& name, const fs::path& target) {
  // The link is made at a side name and then renamed over `name`, so the name is never missing in
  // between, and whatever file or link was there is replaced.
  const fs::path temporary = name.string() + ".planting";
  fs::create_symlink(target, temporary);
  fs::rename(temporary, name);
}

// SQLite's rollback-journal name for the new database: its path with -journal appended.
fs::path fresh_journal(const fs::path& database) { return fresh_database_path(database).string() + "-journal"; }

// What a kill between the journal's link and its rename leaves.
fs::path cut_off_journal(const fs::path& database) {
  // Built from restore_journal_name, with a leading dot and a fixed middle part, in the database's
  // folder.
  return database.parent_path() / ("." + restore_journal_name(database) + ".k3j5h2abcdef.tmp");
}

fs::path moved_root(const Environment& e) { return e.dir / "live-moved"; }

struct PlantedLink {
  const char* label;
  std::string scope;
  std::function<void(Environment&, const Outside&)> setup = [](Environment&, const Outside&) {};
  std::function<RestoreHooks(Environment&, const Outside&)> hooks = [](Environment&, const Outside&) {
    return RestoreHooks{};
  };
  std::string message;  // empty: the restore completes
  std::function<void(Environment&)> repair = [](Environment&) {};
};

std::vector<PlantedLink> planted_links() {
  std::vector<PlantedLink> all;
  // Links both the new database's name and its SQLite journal name to the outside file.
  auto links_at_the_new_database = [](Environment& e, const Outside& outside) {
    plant_link(fresh_database_path(e.live.database), outside.file);
    plant_link(fresh_journal(e.live.database), outside.file);
  };
  all.push_back({.label = "links at the new database's names before the restore",
                 .scope = "all",
                 .setup = links_at_the_new_database});
  // The same links, planted after staging, once the restore has already removed leftovers at those
  // names.
  all.push_back({.label = "links at the new database's names once the leftovers are removed",
                 .scope = "all",
                 .hooks = [links_at_the_new_database](Environment& e, const Outside& outside) {
                   RestoreHooks hooks;
                   // The helper lambda is copied in, while the environment and Outside are
                   // captured by reference; both outlive the hook.
                   hooks.after_staging = [&e, &outside, links_at_the_new_database] {
                     links_at_the_new_database(e, outside);
                   };
                   return hooks;
                 }});
  all.push_back({.label = "the new database swapped for a link before it takes the live one's place",
                 .scope = "all",
                 .hooks =
                     [](Environment& e, const Outside& outside) {
                       RestoreHooks hooks;
                       hooks.at_replacement_step = [&e, &outside](ReplacementStep step) {
                         // At live_prepared the new database's name becomes a link to the outside
                         // file; the replacement must fail and the old collection must stay in
                         // place.
                         if (step == ReplacementStep::live_prepared)
                           plant_link(fresh_database_path(e.live.database), outside.file);
                       };
                       return hooks;
                     },
                 .message = "Restore-Datenbank konnte nicht abgeschlossen werden: Datenbankdatei konnte nicht "
                            "ersetzt werden: Too many levels of symbolic links"});
  // The four cases below run for both a full and a deck restore, and each expects the restore to
  // complete as the control's did.
  for (std::string scope : {"all", "deck"}) {
    all.push_back({.label = "a link at the journal's name to a journal naming folders outside",
                   .scope = scope,
                   .setup = [](Environment& e, const Outside& outside) {
                     // Before the restore, the journal name links to an outside journal that names
                     // outside folders, and the cut-off journal name links to the outside file.
                     plant_link(restore_journal_path(e.live.database), outside.journal);
                     plant_link(cut_off_journal(e.live.database), outside.file);
                   }});
    all.push_back({.label = "the journal swapped for a link before the commit",
                   .scope = scope,
                   .hooks = [](Environment& e, const Outside& outside) {
                     RestoreHooks hooks;
                     hooks.before_commit = [&e, &outside](db::Connection&) {
                       // Just before the commit, the journal name becomes a link to the outside
                       // journal.
                       plant_link(restore_journal_path(e.live.database), outside.journal);
                     };
                     return hooks;
                   }});
    all.push_back({.label = "a set-aside folder swapped for a link before the commit",
                   .scope = scope,
                   .hooks = [](Environment& e, const Outside& outside) {
                     RestoreHooks hooks;
                     hooks.before_commit = [&e, &outside](db::Connection&) {
                       // Both set-aside folders are replaced by links to the outside images folder
                       // before the commit; the outside images must stay untouched.
                       for (const fs::path& live : {e.live.media, e.live.covers}) {
                         fs::remove_all(set_aside_path(live));
                         fs::create_directory_symlink(outside.images, set_aside_path(live));
                       }
                     };
                     return hooks;
                   }});
    all.push_back({.label = "the database folder swapped for a link after the check",
                   .scope = scope,
                   .hooks =
                       [](Environment& e, const Outside& outside) {
                         RestoreHooks hooks;
                         hooks.after_staging = [&e, &outside] {
                           // After staging, the live root is moved aside and replaced by a link to
                           // the outside root; the request carries the database folder opened
                           // earlier by checked_request, and repair moves the real folder back
                           // before the comparison.
                           fs::rename(e.live.root, moved_root(e));
                           fs::create_directory_symlink(outside.root, e.live.root);
                         };
                         return hooks;
                       },
                   .repair =
                       [](Environment& e) {
                         fs::remove(e.live.root);
                         fs::rename(moved_root(e), e.live.root);
                       }});
  }
  all.push_back({.label = "a FIFO at the journal's name", .scope = "deck", .setup = [](Environment& e, const Outside&) {
                   // A FIFO at the journal name; opening a FIFO for reading blocks until a writer
                   // appears, and the case still expects the restore to complete.
                   ASSERT_EQ(::mkfifo(restore_journal_path(e.live.database).c_str(), 0600), 0);
                 }});
  all.push_back({.label = "links at the set-aside folders' names before the restore",
                 .scope = "all",
                 .setup = [](Environment& e, const Outside& outside) {
                   // Links at both set-aside names exist before the restore starts.
                   for (const fs::path& live : {e.live.media, e.live.covers})
                     fs::create_directory_symlink(outside.images, set_aside_path(live));
                 }});
  return all;
}

// The request as the restore command makes it: the folders as the path check opened them.
RestoreRequest checked_request(const Installation& installation, const fs::path& archive) {
  // Adds the database folder, opened now, and live-folder handles for both image folders, so these
  // exist before any hook swaps a path.
  RestoreRequest request = installation.request(archive);
  std::error_code error;
  request.database_folder = open_database_folder(installation.database, error);
  // A failure to open the database folder is reported as a test failure.
  EXPECT_FALSE(error) << error.message();
  request.card_media_folder = live_folder_at(installation.media);
  request.deck_cover_folder = live_folder_at(installation.covers);
  return request;
}

// The restore's own names beside the database and the image folders, a link there too.
std::vector<std::string> own_files_left(const Installation& installation) {
  std::vector<std::string> left;
  // Lists each restore-owned name that still exists; symlink_status looks at the name itself, so a
  // dangling link counts too.
  for (const fs::path& name : {restore_journal_path(installation.database), cut_off_journal(installation.database),
                               fresh_database_path(installation.database), fresh_journal(installation.database),
                               set_aside_path(installation.media), set_aside_path(installation.covers)}) {
    std::error_code error;
    if (fs::symlink_status(name, error).type() != fs::file_type::not_found) left.push_back(name.filename().string());
  }
  return left;
}

// A link or a FIFO planted at the name of the new database, the journal or a set-aside folder, or the
// database's folder swapped for a link, before or while the restore runs: nothing outside is opened,
// written, renamed onto or removed, and the restore ends as one without the plant would, or fails
// with the old collection in place.
TEST(RestoreOwnFilesTest, ALinkAtTheNameOfARestoreFileOrItsFolderLeadsNothingOutside) {
  // Each plant runs in a new Environment with its own control installation.
  for (const PlantedLink& plant : planted_links()) {
    SCOPED_TRACE(std::string(plant.label) + " (" + plant.scope + ")");
    Environment e;
    e.export_source(plant.scope);
    // The control starts out like the live installation and is restored from the same archive with
    // nothing planted; its world is the expected result when the planted restore succeeds.
    Installation control(e.dir / "control");
    fill_collection(control);
    ASSERT_EQ(restore_error(control.request(e.archive)), "");
    const World restored = capture(control);

    // Outside is created after the control's restore, inside e.dir and beside the live data
    // folder.
    Outside outside(e.dir / "outside");
    plant.setup(e, outside);
    const World before = capture(e.live);
    const auto outside_before = tz::testing::snapshot(outside.root);
    // Both watches, on the outside root and its images folder, must report nothing seen during the
    // restore.
    tz::testing::FolderWatch watch(outside.root), watch_images(outside.images);

    std::string message = restore_error(checked_request(e.live, e.archive), plant.hooks(e, outside));
    // Repair runs first, so the live root is back in place before anything is compared.
    plant.repair(e);

    EXPECT_EQ(message, plant.message);
    EXPECT_EQ(watch.seen(), std::vector<std::string>());
    EXPECT_EQ(watch_images.seen(), std::vector<std::string>());
    // The outside tree must also match its snapshot from before, file for file.
    EXPECT_EQ(tz::testing::snapshot(outside.root), outside_before);
    // None of the restore's own names may be left, planted links included.
    EXPECT_EQ(own_files_left(e.live), std::vector<std::string>());
    EXPECT_TRUE(staging_roots(e.temp).empty());
    // A restore that reports no error must equal the control; a failed one must equal the live
    // state from before.
    const World expected = plant.message.empty() ? restored : before;
    const World after = capture(e.live);
    EXPECT_EQ(after.tables, expected.tables);
    EXPECT_EQ(after.media, expected.media);
    EXPECT_EQ(after.covers, expected.covers);
  }
}

}  // namespace
}  // namespace tz::backup::restore_test
