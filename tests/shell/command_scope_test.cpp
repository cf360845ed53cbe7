// The page attacks the host through the same router the window and the test host use: every path
// a command or a service takes stays inside the scope, and what the host keeps for itself (restore
// journals, the grants, the bootstrap store) is never the page's to write.

#include <gtest/gtest.h>

#include <filesystem>

#include "database/sqlite.h"
#include "shell/shell_fixture.h"
#include "support/schema_fixture.h"
#include "support/without_openat2.h"

namespace tz::testing {
namespace {

namespace fs = std::filesystem;

// A fixed time stamp passed wherever a command takes one (exportedAt, safetyExportedAt,
// createdAt).
constexpr const char* kStamp = "2026-12-14T14:53:23.123Z";

// A default installation with one deck and one image of each kind, files of the user outside the
// app's folders, and a folder the user granted through the folder dialog.
class CommandScopeTest : public ::testing::Test {
 protected:
  // Every test starts from the same installation: the database in config, images in data, the
  // user's files in victim and one folder granted through the dialog.
  void SetUp() override {
    fs::create_directories(config);
    create_database(database);
    db::Connection connection(database.string(), SQLITE_OPEN_READWRITE);
    // The deck's cover_path is relative to the data folder and points at the covers/c.png file
    // written below.
    connection.exec(
        "INSERT INTO decks (id, name, description, created_at, cover_path, cover_mime_type, cover_original_name, "
        "sort_order) VALUES ('d1', 'Latein', '', '2026-02-01T00:00:00.000Z', 'deck-covers/c.png', 'image/png', "
        "'c.png', 0)");
    write_file(media / "m.png", "image");
    write_file(covers / "c.png", "cover");
    // victim gets three entries, the private folder, the key file in it and notes.txt, and
    // expect_victim_untouched counts exactly three.
    write_file(victim / "private/id_ed25519", "PRIVATE KEY");
    write_file(victim / "notes.txt", "my notes");
    fs::create_directories(granted);
    // The next open dialog returns granted. Opening it as a recursive directory is what adds it to
    // the granted folders.
    shell.dialogs().next_open = {granted.string()};
    expect_ok(shell.call("plugin:dialog|open", {{"directory", true}, {"recursive", true}}));
  }

  Json data_paths() const {
    return {{"databasePath", database.string()}, {"cardMediaPath", media.string()}, {"deckCoverPath", covers.string()}};
  }
  // Merges more into args, and a key in more replaces the one already there. The cases use this to
  // swap a single path in an otherwise valid set of arguments.
  static Json with(Json args, const Json& more) {
    args.update(more);
    return args;
  }
  // A backup of the installation at a file picked in the save dialog.
  fs::path export_to_picked(const fs::path& target) {
    // The save dialog has to come first, because an export is only let through to a target that
    // was picked there or lies in a granted folder.
    shell.dialogs().next_save = target.string();
    expect_ok(shell.call("plugin:dialog|save", Json::object()));
    expect_ok(shell.call("export_tavori_learn_backup",
                         with(data_paths(), {{"targetPath", target.string()}, {"exportedAt", kStamp}})));
    return target;
  }
  void pick(const fs::path& file) {
    shell.dialogs().next_open = {file.string()};
    expect_ok(shell.call("plugin:dialog|open", {{"directory", false}}));
  }
  void expect_victim_untouched() const {
    EXPECT_EQ(read_file(victim / "private/id_ed25519"), "PRIVATE KEY");
    EXPECT_EQ(read_file(victim / "notes.txt"), "my notes");
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(victim), fs::recursive_directory_iterator()), 3);
  }

  // shell is declared before the paths, and members are initialized in declaration order, so
  // shell.dir() already exists when the paths below are built.
  ShellFixture shell;
  const fs::path config = shell.dir() / "config";
  const fs::path data = shell.dir() / "data";
  // The database is kept in config, not in data beside the images.
  const fs::path database = config / "tavori-learn.db";
  const fs::path media = data / "media";
  const fs::path covers = data / "deck-covers";
  const fs::path victim = shell.dir() / "victim";
  const fs::path granted = shell.dir() / "granted";
};

TEST_F(CommandScopeTest, EveryPathArgumentOfTheCommandsMustFitTheScopeAndTheCurrentDataLocation) {
  const fs::path archive = export_to_picked(shell.dir() / "picked/backup.tavori");
  // The copy has the same bytes as the picked archive, so any refusal of it is about its path, not
  // its content.
  const fs::path foreign = shell.dir() / "elsewhere/foreign.tavori";  // the same archive, never picked
  fs::create_directories(foreign.parent_path());
  fs::copy_file(archive, foreign);
  // This database lies inside an app folder, so only the check that it is the current database can
  // refuse it.
  const fs::path other_database = config / "other.db";
  create_database(other_database);
  const Json sources = {
      {"sourceDatabase", database.string()}, {"sourceMedia", media.string()}, {"sourceCovers", covers.string()}};
  const Json targets = {
      {"targetDatabase", database.string()}, {"targetMedia", media.string()}, {"targetCovers", covers.string()}};
  const Json restore = with(data_paths(), {{"sourcePath", archive.string()}, {"safetyExportedAt", kStamp}});
  const Json note = {{"cardId", "c"},          {"noteId", "n"},       {"deckId", "d1"}, {"cardType", "basic"},
                     {"templateKey", "basic"}, {"contentJson", "{}"}, {"front", "f"},   {"back", "b"},
                     {"createdAt", kStamp}};
  const std::string outside = "liegt außerhalb der Ordner, die die App verwenden darf";

  struct Case {
    const char* label;
    const char* command;
    Json args;
    std::string refusal;  // empty: the command runs
  };
  // The cases that must be refused come first and the cases that must run come last, so the
  // refused moves to A and B are checked before any accepted move creates folders under granted.
  const Case cases[] = {
      {"a private key copied into an app folder", "migrate_storage_files",
       with(sources, {{"sourceMedia", (victim / "private").string()}, {"targetRoot", (granted / "A").string()}}),
       "Zugriff verweigert: sourceMedia " + (victim / "private").string() +
           " ist nicht der Kartenbilder-Ordner des aktuellen Speicherorts (" + media.string() + ")"},
      {"another database as the source", "migrate_storage_files",
       with(sources, {{"sourceDatabase", other_database.string()}, {"targetRoot", (granted / "B").string()}}),
       "ist nicht die Datenbank des aktuellen Speicherorts"},
      {"a move into a folder nobody granted", "migrate_storage_files",
       with(sources, {{"targetRoot", (victim / "TAVORI Zirer").string()}}),
       "Zugriff verweigert: targetRoot " + (victim / "TAVORI Zirer").string() +
           " liegt außerhalb der über den Ordnerdialog freigegebenen Ordner"},
      {"a user file overwritten", "restore_storage_files",
       with(sources, with(targets, {{"targetDatabase", (victim / "notes.txt").string()}})),
       "Zugriff verweigert: targetDatabase " + (victim / "notes.txt").string() +
           " ist nicht die Datenbank des Standard-Speicherorts (" + database.string() + ")"},
      {"the grants file overwritten", "restore_storage_files",
       with(sources, with(targets, {{"targetDatabase", (shell.dir() / "granted-folders.json").string()}})),
       "ist nicht die Datenbank des Standard-Speicherorts"},
      {"a user folder merged into", "restore_storage_files",
       with(sources, with(targets, {{"targetMedia", (victim / "private").string()}})),
       "ist nicht der Kartenbilder-Ordner des Standard-Speicherorts"},
      {"a rollback onto a user file",
       "rollback_default_database",
       {{"targetDatabase", (victim / "notes.txt").string()}},
       "ist nicht die Datenbank des Standard-Speicherorts"},
      {"a restore that replaces a user folder", "restore_tavori_learn_backup",
       with(restore, {{"cardMediaPath", (victim / "private").string()}}),
       "Zugriff verweigert: cardMediaPath " + (victim / "private").string() +
           " ist nicht der Kartenbilder-Ordner des aktuellen Speicherorts"},
      {"a restore into another database", "restore_tavori_learn_backup",
       with(restore, {{"databasePath", other_database.string()}}),
       "ist nicht die Datenbank des aktuellen Speicherorts"},
      {"a restore from a file nobody picked", "restore_tavori_learn_backup",
       with(restore, {{"sourcePath", foreign.string()}}),
       "Zugriff verweigert: sourcePath " + foreign.string() + " " + outside},
      {"a preview of a file nobody picked", "preview_tavori_learn_backup", {{"sourcePath", foreign.string()}}, outside},
      {"a preview through a link out of the scope",
       "preview_tavori_learn_backup",
       {{"sourcePath", (config / "link/foreign.tavori").string()}},
       "führt über eine Verknüpfung"},
      {"an export anywhere", "export_tavori_learn_backup",
       with(data_paths(), {{"targetPath", (victim / "out.tavori").string()}, {"exportedAt", kStamp}}),
       "Zugriff verweigert: targetPath " + (victim / "out.tavori").string() + " " + outside},
      {"an export over a restore journal", "export_tavori_learn_backup",
       with(data_paths(),
            {{"targetPath", (config / "tavori-learn.db.restore-journal").string()}, {"exportedAt", kStamp}}),
       "ist ein Wiederherstellungsprotokoll, das nur die App schreibt"},
      {"an export of another database", "export_tavori_learn_backup",
       with(data_paths(),
            {{"databasePath", other_database.string()}, {"targetPath", archive.string()}, {"exportedAt", kStamp}}),
       "ist nicht die Datenbank des aktuellen Speicherorts"},
      {"a note written into another database", "create_single_card_note",
       with(note, {{"databasePath", other_database.string()}}), "ist nicht die Datenbank des aktuellen Speicherorts"},
      {"a relative database path", "create_single_card_note", with(note, {{"databasePath", "tavori-learn.db"}}),
       "ist nicht die Datenbank des aktuellen Speicherorts"},

      {"a preview of a picked file", "preview_tavori_learn_backup", {{"sourcePath", archive.string()}}, ""},
      {"an archive in a granted folder", "export_tavori_learn_backup",
       with(data_paths(), {{"targetPath", (granted / "b.tavori").string()}, {"exportedAt", kStamp}}), ""},
      {"a note in the current database", "create_single_card_note", with(note, {{"databasePath", database.string()}}),
       ""},
      {"a restore of a picked file", "restore_tavori_learn_backup", restore, ""},
      {"a move into a granted folder", "migrate_storage_files",
       with(sources, {{"targetRoot", (granted / "TAVORI Zirer").string()}}), ""},
  };
  // The link from config to the folder holding the foreign archive is made just before the loop,
  // for the case that previews through it.
  fs::create_directory_symlink(foreign.parent_path(), config / "link");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto response = shell.call(c.command, c.args);
    if (c.refusal.empty()) {
      EXPECT_EQ(response.status, 200) << response.body;
    } else {
      EXPECT_EQ(response.status, 400);
      // Only part of the refusal is compared for some cases, because the rest of the message
      // repeats a path already checked elsewhere.
      EXPECT_NE(response.body.find(c.refusal), std::string::npos) << response.body;
    }
  }
  expect_victim_untouched();
  // The refused moves never created their target folders, so each refusal came before anything was
  // written.
  EXPECT_FALSE(fs::exists(granted / "A"));
  EXPECT_FALSE(fs::exists(granted / "B"));
  // The database inside the granted root comes from the accepted move; b.tavori comes from the
  // accepted export.
  EXPECT_TRUE(fs::exists(granted / "TAVORI Zirer/tavori-learn.db"));
  EXPECT_TRUE(fs::exists(granted / "b.tavori"));
}

TEST_F(CommandScopeTest, AfterAMoveTheCustomRootIsTheCurrentOneAndTheWayBackLeadsOnlyToTheDefaultPlaces) {
  const fs::path root = granted / "TAVORI Zirer";
  const Json sources = {
      {"sourceDatabase", database.string()}, {"sourceMedia", media.string()}, {"sourceCovers", covers.string()}};
  // The move copies the data to root, but the current location only changes once the bootstrap
  // store has saved it.
  expect_ok(shell.call("migrate_storage_files", with(sources, {{"targetRoot", root.string()}})));
  const Json store = {{"path", "storage-bootstrap.json"}};
  // autoSave is off, so a set stays in memory until the explicit save.
  expect_ok(shell.call("plugin:store|load", with(store, {{"autoSave", false}})));
  expect_ok(shell.call("plugin:store|set", with(store, {{"key", "dataRoot"}, {"value", root.string()}})));
  // Set but not saved: the saved root is still the default one.
  EXPECT_EQ(shell.call("migrate_storage_files", with(sources, {{"targetRoot", (granted / "C").string()}})).status, 200);
  expect_ok(shell.call("plugin:store|save", store));

  const Json custom = {{"sourceDatabase", (root / "tavori-learn.db").string()},
                       {"sourceMedia", (root / "media").string()},
                       {"sourceCovers", (root / "deck-covers").string()}};
  // After the save, the default paths no longer count as the current database, and the refusal
  // names the database under root.
  const std::string stale = expect_error(
      shell.call("export_tavori_learn_backup",
                 with(data_paths(), {{"targetPath", (granted / "x.tavori").string()}, {"exportedAt", kStamp}})));
  EXPECT_EQ(stale, "Zugriff verweigert: databasePath " + database.string() +
                       " ist nicht die Datenbank des aktuellen Speicherorts (" + (root / "tavori-learn.db").string() +
                       ")");
  // A restore back to the default places accepts only the default database as its target, so
  // notes.txt is refused.
  expect_error(shell.call("restore_storage_files", with(custom, {{"targetDatabase", (victim / "notes.txt").string()},
                                                                 {"targetMedia", media.string()},
                                                                 {"targetCovers", covers.string()}})));
  expect_ok(shell.call("restore_storage_files", with(custom, {{"targetDatabase", database.string()},
                                                              {"targetMedia", media.string()},
                                                              {"targetCovers", covers.string()}})));
  expect_ok(shell.call("rollback_default_database", {{"targetDatabase", database.string()}}));

  // A saved root the scope does not reach is not the current one, whatever the store says.
  fs::create_directories(victim);
  create_database(victim / "tavori-learn.db");
  // The saved root now names a folder the scope does not reach.
  expect_ok(shell.call("plugin:store|set", with(store, {{"key", "dataRoot"}, {"value", victim.string()}})));
  expect_ok(shell.call("plugin:store|save", store));
  // The refusal names the default database as the current one: a saved root the scope does not
  // reach is replaced by the default location.
  EXPECT_NE(
      expect_error(shell.call("restore_tavori_learn_backup", {{"sourcePath", (root / "x.tavori").string()},
                                                              {"databasePath", (victim / "tavori-learn.db").string()},
                                                              {"cardMediaPath", (victim / "private").string()},
                                                              {"deckCoverPath", (victim / "deck-covers").string()},
                                                              {"safetyExportedAt", kStamp}}))
          .find("ist nicht die Datenbank des aktuellen Speicherorts (" + database.string() + ")"),
      std::string::npos);
  // The database made for this check is removed, so victim again holds exactly the three entries
  // expect_victim_untouched counts.
  fs::remove(victim / "tavori-learn.db");
  expect_victim_untouched();
}

TEST_F(CommandScopeTest, NoServiceOfThePageWritesARestoreJournalAndAnOldOneActsOnlyOnTheDataRootsFolders) {
  // A journal naming folders outside the app's folders. Read and acted on, it would set victim's
  // files aside.
  const std::string hostile = Json{
      {"token", "t"},
      {"media", (victim / "private").string()},
      {"covers", victim.string()},
      {"mediaExisted", false},
      {"coversExisted", false}}.dump();
  struct Case {
    const char* label;
    const char* name;
    Json args;
  };
  // Each route the page has for making a file or a folder, for a store and for a database,
  // including the file SQLite itself would create beside a database.
  const Case writes[] = {
      {"a text file",
       "plugin:fs|write_text_file",
       {{"path", "evil.db.restore-journal"}, {"baseDir", "appConfig"}, {"contents", hostile}}},
      {"a folder on the way",
       "plugin:fs|mkdir",
       {{"path", (config / "a.restore-journal/b").string()}, {"recursive", true}}},
      {"a store", "plugin:store|save", {{"path", "evil.db.restore-journal"}}},
      {"a database", "plugin:sql|load", {{"db", "sqlite:evil.db.restore-journal"}}},
      {"the rollback journal of a database", "plugin:sql|load", {{"db", "sqlite:evil.db.restore"}}},
  };
  for (const Case& c : writes) {
    SCOPED_TRACE(c.label);
    EXPECT_NE(expect_error(shell.call(c.name, c.args)).find("Wiederherstellungsprotokoll"), std::string::npos);
  }
  // The byte write takes the hostile text as its body, so the raw content never passes through the
  // JSON arguments.
  EXPECT_NE(
      expect_error(shell.call("plugin:fs|write_file", {{"path", (config / "x.restore-journal").string()}}, hostile))
          .find("Wiederherstellungsprotokoll"),
      std::string::npos);
  // None of the refused calls left even an empty file or folder carrying the journal's name
  // anywhere under the test folder.
  for (const auto& entry : fs::recursive_directory_iterator(shell.dir().path())) {
    EXPECT_EQ(entry.path().string().find(".restore-journal"), std::string::npos) << entry.path();
  }

  // Journals an earlier version let the page write: the folders they name are never touched.
  write_file(config / "evil.db.restore-journal", hostile);
  // Loading the database the journal belongs to uses the journal up and removes it, while the
  // folders it names stay as they were.
  expect_ok(shell.call("plugin:sql|load", {{"db", "sqlite:evil.db"}}));
  EXPECT_FALSE(fs::exists(config / "evil.db.restore-journal"));
  expect_victim_untouched();

  // A journal for the current database that still names victim's folders. Those names are ignored,
  // and the data root's own folders are used instead.
  write_file(config / "tavori-learn.db.restore-journal", Json{{"token", "t"},
                                                              {"media", (victim / "private").string()},
                                                              {"covers", victim.string()},
                                                              {"mediaExisted", true},
                                                              {"coversExisted", true}}
                                                             .dump());
  // The set-aside copy of the card images lies where a restore of the data root would have put it.
  write_file(data / "media.before-restore/m.png", "image before the restore");
  // The page's remove is refused with the full message, so the journal survives until the database
  // load acts on it.
  EXPECT_EQ(
      expect_error(shell.call("plugin:fs|remove", {{"path", (config / "tavori-learn.db.restore-journal").string()}})),
      "Zugriff verweigert: " + (config / "tavori-learn.db.restore-journal").string() +
          " ist ein Wiederherstellungsprotokoll, das nur die App schreibt");
  // Loading the database makes the host act on the uncommitted journal before the database is
  // used.
  expect_ok(shell.call("plugin:sql|load", {{"db", "sqlite:tavori-learn.db"}}));
  EXPECT_FALSE(fs::exists(config / "tavori-learn.db.restore-journal"));
  expect_victim_untouched();
  // Not committed: the data root's set-aside card images are the live ones again; its covers,
  // never set aside, stay.
  EXPECT_EQ(read_file(media / "m.png"), "image before the restore");
  EXPECT_FALSE(fs::exists(data / "media.before-restore"));
  EXPECT_EQ(read_file(covers / "c.png"), "cover");
}

TEST_F(CommandScopeTest, TheGrantsAndTheBootstrapStoreAreNeverWrittenByThePageWhateverItWasGranted) {
  // The user picks the folder that holds everything, the grants file included.
  shell.dialogs().next_open = {shell.dir().path().string()};
  expect_ok(shell.call("plugin:dialog|open", {{"directory", true}, {"recursive", true}}));
  const fs::path grants = shell.dir() / "granted-folders.json";
  const fs::path bootstrap = data / "storage-bootstrap.json";
  // Written directly on disk, so the test knows the exact content it expects to find unchanged
  // afterwards.
  write_file(bootstrap, R"({"dataRoot": null})");
  const std::string grants_before = read_file(grants);

  // Each route that could change or replace a kept file is refused. Reading it is still allowed.
  for (const fs::path& kept : {grants, bootstrap}) {
    SCOPED_TRACE(kept.string());
    const Json path = {{"path", kept.string()}};
    const std::string why = expect_error(shell.call("plugin:fs|write_text_file", with(path, {{"contents", "[]"}})));
    // rfind with position 0 only matches at the start, so this checks the message begins with the
    // refusal and the path.
    EXPECT_EQ(why.rfind("Zugriff verweigert: " + kept.string() + " ist ", 0), 0u) << why;
    expect_error(shell.call("plugin:fs|remove", path));
    expect_error(shell.call("plugin:fs|mkdir", {{"path", (kept / "x").string()}, {"recursive", true}}));
    expect_error(shell.call("plugin:sql|load", {{"db", "sqlite:" + kept.string()}}));
    EXPECT_NE(expect_error(shell.call("export_tavori_learn_backup",
                                      with(data_paths(), {{"targetPath", kept.string()}, {"exportedAt", kStamp}})))
                  .find(" ist "),
              std::string::npos);
    EXPECT_EQ(shell.call("plugin:fs|read_text_file", path).status, 200);
  }
  // Removing data recursively is refused as a whole, because the folder contains the bootstrap
  // store.
  EXPECT_NE(expect_error(shell.call("plugin:fs|remove", {{"path", data.string()}, {"recursive", true}}))
                .find("enthält " + bootstrap.string()),
            std::string::npos);
  EXPECT_EQ(read_file(grants), grants_before);
  EXPECT_EQ(read_file(bootstrap), R"({"dataRoot": null})");

  // The store service is the bootstrap store's own way in.
  const Json store = {{"path", "storage-bootstrap.json"}};
  // The store service can write the bootstrap store although the file routes cannot.
  expect_ok(shell.call("plugin:store|set", with(store, {{"key", "dataRoot"}, {"value", granted.string()}})));
  expect_ok(shell.call("plugin:store|save", store));
  EXPECT_EQ(Json::parse(read_file(bootstrap))["dataRoot"], granted.string());
}

}  // namespace
}  // namespace tz::testing

namespace tz::testing {
namespace {

// Once a path passes the scope, the command's own error is returned unchanged, not a refusal.
TEST_F(CommandScopeTest, APathTheScopeAllowsReachesTheCommandsOwnMessage) {
  const fs::path root = granted / "TAVORI Zirer";
  fs::create_directories(root);
  const Json store = {{"path", "storage-bootstrap.json"}};
  // The saved root exists and is granted, but holds no database, so the restore reaches the
  // command's own check for a missing file.
  expect_ok(shell.call("plugin:store|set", with(store, {{"key", "dataRoot"}, {"value", root.string()}})));
  expect_ok(shell.call("plugin:store|save", store));
  const Json custom = {{"sourceDatabase", (root / "tavori-learn.db").string()},
                       {"sourceMedia", (root / "media").string()},
                       {"sourceCovers", (root / "deck-covers").string()},
                       {"targetDatabase", database.string()},
                       {"targetMedia", media.string()},
                       {"targetCovers", covers.string()}};
  struct Case {
    const char* label;
    const char* command;
    Json args;
    std::string message;
  };
  // An empty database path gets the not-found message with an empty path, while a relative name
  // such as tavori-learn.db is refused by the scope.
  const Case cases[] = {
      {"the saved root's database went missing", "restore_storage_files", custom,
       "Aktuelle Datenbank wurde nicht gefunden: " + (root / "tavori-learn.db").string()},
      {"an empty database path",
       "create_single_card_note",
       {{"databasePath", ""},
        {"cardId", "c"},
        {"noteId", "n"},
        {"deckId", "d1"},
        {"cardType", "basic"},
        {"templateKey", "basic"},
        {"contentJson", "{}"},
        {"front", "f"},
        {"back", "b"},
        {"createdAt", kStamp}},
       "Datenbankdatei wurde nicht gefunden: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(expect_error(shell.call(c.command, c.args)), c.message);
  }
  expect_victim_untouched();
}

}  // namespace
}  // namespace tz::testing

namespace tz::testing {
namespace {

// Opens the database read-only and returns the number of decks, or -1 if the count query gives no
// row.
int deck_count(const fs::path& database) {
  db::Connection connection(database.string(), SQLITE_OPEN_READONLY);
  db::Statement statement = connection.prepare("SELECT COUNT(*) FROM decks");
  return statement.step() ? static_cast<int>(statement.integer_at(0)) : -1;
}

// The installation's own files are known by what they are: the database and what belongs beside it,
// the image folders and everything in them, the safety backups. An export never replaces one, however
// its target is reached: typed, picked in the save dialog, through a link or a second name.
TEST_F(CommandScopeTest, NoExportReplacesAFileOfTheInstallationHoweverItsTargetIsReached) {
  const fs::path safety = config / "tavori-learn-before-restore-2026-12-14.tavori";
  write_file(safety, "safety backup");
  // The link target is relative, so it is resolved against config and leads to the database.
  fs::create_symlink("tavori-learn.db", config / "database-link.tavori");
  fs::create_directory_symlink("media", data / "media-link");
  // A second name for the same database inside a granted folder. Its path shows nothing of what
  // the file is, so only the file itself can tell.
  fs::create_hard_link(database, granted / "second-name.tavori");
  struct Target {
    const char* label;
    fs::path path;
    bool pick;           // chosen in the save dialog first
    bool link = false;   // a walk that follows no link refuses it already
    bool image = false;  // the page's own image writes may land there, unless it is a pick
  };
  // Targets cover the database, the files SQLite and a restore create beside it, a safety backup,
  // and the image folders and their contents. Each is reached directly, picked, through a link or
  // by a second name.
  const Target targets[] = {
      {"the database", database, false},
      {"the database picked", database, true},
      {"the database through a link", config / "database-link.tavori", false, true},
      {"the database by a second name", granted / "second-name.tavori", false},
      {"its write-ahead log", config / "tavori-learn.db-wal", true},
      {"its shared memory", config / "tavori-learn.db-shm", false},
      {"its rollback journal", config / "tavori-learn.db-journal", true},
      {"a restore's new file", config / "tavori-learn.db.restore-new", false},
      {"the move back's copy", config / "tavori-learn.db.before-restore.bak", true},
      {"a safety backup", safety, true},
      {"a card image", media / "m.png", true, false, true},
      {"a deck cover", covers / "c.png", false, false, true},
      {"a new file among the card images", media / "new.tavori", true, false, true},
      {"a new file among the images through a link", data / "media-link/new.tavori", false, true, true},
      {"the card image folder", media, false, false, true},
      {"the deck cover folder", covers, true, false, true},
  };
  for (const Target& target : targets) {
    SCOPED_TRACE(target.label);
    // Picking first shows that a save dialog choice does not let a write reach a file of the
    // installation either.
    if (target.pick) {
      shell.dialogs().next_save = target.path.string();
      expect_ok(shell.call("plugin:dialog|save", Json::object()));
    }
    std::vector<std::pair<std::string, std::string>> refusals = {
        {"export",
         expect_error(shell.call("export_tavori_learn_backup",
                                 with(data_paths(), {{"targetPath", target.path.string()}, {"exportedAt", kStamp}})))}};
    // The page may write images where they belong, so a page write is checked only for targets
    // that are not images, or for picked images, where a write must be refused.
    if (!target.image || target.pick) {
      refusals.emplace_back(
          "page write",
          expect_error(shell.call("plugin:fs|write_text_file", {{"path", target.path.string()}, {"contents", "x"}})));
    }
    for (const auto& [writer, why] : refusals) {
      SCOPED_TRACE(writer);
      // find returning 0 means the message starts with the refusal prefix.
      EXPECT_EQ(why.find("Zugriff verweigert: "), 0u) << why;
      EXPECT_NE(why.find(target.path.string() + " "), std::string::npos) << why;
      // When openat2_taken_away() is true, a link target may be refused by a different check, so
      // only the prefix and the path are compared for it.
      if (!target.link || !openat2_taken_away()) {
        EXPECT_NE(why.find("ist eine Datei, die die App selbst verwaltet"), std::string::npos) << why;
      }
    }
  }
  // The database still holds its one deck and still has two names, so no refused write replaced or
  // unlinked it.
  EXPECT_EQ(deck_count(database), 1);
  EXPECT_EQ(fs::hard_link_count(database), 2u);
  EXPECT_EQ(read_file(media / "m.png"), "image");
  EXPECT_EQ(read_file(covers / "c.png"), "cover");
  EXPECT_EQ(read_file(safety), "safety backup");
  EXPECT_FALSE(fs::exists(media / "new.tavori"));
  // The second name is removed here because it is not one of victim's files and was only needed
  // for the target above.
  fs::remove(granted / "second-name.tavori");
  // The refused targets next to the database were never created, even as empty files.
  for (const char* side : {"-journal", ".restore-new", ".before-restore.bak"})
    EXPECT_FALSE(fs::exists(config / ("tavori-learn.db" + std::string(side)))) << side;
  // The page's own images are still written, and an archive of the user's own beside them all.
  expect_ok(shell.call("plugin:fs|write_file", {{"path", (media / "n.png").string()}}, "new image"));
  expect_ok(
      shell.call("export_tavori_learn_backup",
                 with(data_paths(), {{"targetPath", (config / "mine.tavori").string()}, {"exportedAt", kStamp}})));
}

// A name picked in the save dialog where nothing was is the file the app writes there, and only that:
// whatever a neighbour puts at the name before or after is refused to every route that reads it.
TEST_F(CommandScopeTest, ANameSavedToWhereNothingWasIsReachedOnlyAsTheFileTheAppMadeThere) {
  const fs::path folder = shell.dir() / "saved";
  fs::create_directories(folder);
  const fs::path csv = folder / "cards.csv";
  const fs::path archive = folder / "backup.tavori";
  // Both names are picked in the save dialog while nothing exists there yet.
  for (const fs::path& name : {csv, archive}) {
    shell.dialogs().next_save = name.string();
    expect_ok(shell.call("plugin:dialog|save", Json::object()));
  }
  const fs::path foreign = shell.dir() / "elsewhere/foreign.tavori";
  fs::create_directories(foreign.parent_path());
  // The export goes through a picked name, and the copy below is the same archive at a path nobody
  // picked.
  const fs::path made = export_to_picked(shell.dir() / "picked/backup.tavori");
  fs::copy_file(made, foreign);

  struct Read {
    const char* name;
    const char* key;
  };
  const Read reads[] = {{"plugin:fs|read_text_file", "path"},
                        {"plugin:fs|read_file", "path"},
                        {"plugin:fs|exists", "path"},
                        {"preview_tavori_learn_backup", "sourcePath"}};
  // A refusal must be a 400 whose body does not contain any of the planted text from notes.txt.
  auto expect_refused = [&](const fs::path& name, const char* planted) {
    for (const Read& read : reads) {
      SCOPED_TRACE(std::string(read.name) + " " + name.string() + " " + planted);
      const tz::IpcResponse answer = shell.call(read.name, {{read.key, name.string()}});
      EXPECT_EQ(answer.status, 400) << answer.body;
      EXPECT_EQ(answer.body.find("my notes"), std::string::npos);
    }
  };
  // Clears the name, then puts one kind of file at it: a link, a copy or a second name. For the
  // CSV the source is notes.txt, for the archive it is the foreign copy.
  auto plant = [&](const fs::path& name, const char* what) {
    fs::remove(name);
    if (std::string(what) == "link to a file") fs::create_symlink(name == csv ? victim / "notes.txt" : foreign, name);
    if (std::string(what) == "file") fs::copy_file(name == csv ? victim / "notes.txt" : foreign, name);
    if (std::string(what) == "second name") fs::create_hard_link(name == csv ? victim / "notes.txt" : foreign, name);
  };
  for (const fs::path& name : {csv, archive}) {
    for (const char* what : {"link to a file", "file", "second name"}) {
      plant(name, what);
      expect_refused(name, what);
    }
    // The name is left empty again, so the writes below land where nothing exists, as when it was
    // picked.
    fs::remove(name);
  }

  // What the app writes there is reached, until something else takes its place.
  expect_ok(shell.call("plugin:fs|write_text_file", {{"path", csv.string()}, {"contents", "front;back"}}));
  EXPECT_EQ(expect_ok(shell.call("plugin:fs|read_text_file", {{"path", csv.string()}})), "front;back");
  expect_ok(shell.call("export_tavori_learn_backup",
                       with(data_paths(), {{"targetPath", archive.string()}, {"exportedAt", kStamp}})));
  expect_ok(shell.call("preview_tavori_learn_backup", {{"sourcePath", archive.string()}}));
  // A link put at a name after the app wrote there is refused again, so passing once does not make
  // a name reachable for good.
  for (const fs::path& name : {csv, archive}) {
    plant(name, "link to a file");
    expect_refused(name, "link after the app's write");
  }
  expect_victim_untouched();
}

// The archive the check opened is the one read; where the check found nothing the command fails, so
// nothing put at the name afterwards is ever read in its place.
TEST_F(CommandScopeTest, APreviewOrRestoreOfASourceTheCheckDidNotFindFails) {
  // The file lies in a granted folder, so the scope lets it through and the command itself fails
  // when it opens the file.
  const fs::path missing = granted / "missing.tavori";
  const Json restore = with(data_paths(), {{"sourcePath", missing.string()}, {"safetyExportedAt", kStamp}});
  for (const auto& [name, args] : std::initializer_list<std::pair<const char*, Json>>{
           {"preview_tavori_learn_backup", {{"sourcePath", missing.string()}}},
           {"restore_tavori_learn_backup", restore}}) {
    SCOPED_TRACE(name);
    // Both commands give the exact message for an archive that could not be opened, with the
    // system's text for a missing file.
    EXPECT_EQ(expect_error(shell.call(name, args)),
              "Backup-Datei konnte nicht geoeffnet werden: No such file or directory");
  }
  // The failed restore left the database unchanged, still with its one deck.
  EXPECT_EQ(deck_count(database), 1);
}

}  // namespace
}  // namespace tz::testing
