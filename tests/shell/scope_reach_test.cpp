// A hostile page calls every route that takes a path while a hostile neighbour plants links, FIFOs
// and hard links in the folders the page may use, or swaps a folder for a link while requests run:
// nothing outside the scope is ever read or written.

#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "backup/written_archive.h"
#include "common/file_descriptor.h"
#include "database/sqlite.h"
#include "shell/shell_fixture.h"
#include "support/folder_watch.h"
#include "support/schema_fixture.h"

namespace tz::testing {
namespace {

namespace fs = std::filesystem;

// Fixed timestamp passed to every export and restore, so no call depends on the clock.
constexpr const char* kStamp = "2026-12-14T14:53:23.123Z";
// Marker written into the files outside; finding it in any answer or in any file in scope means a
// read crossed out of the scope.
constexpr const char* kSecret = "OUTSIDE-SECRET-7f3a";
// Content of the outside file that plant() hard-links into scope folders; it is checked at the end
// to show no write went through the hard link.
constexpr const char* kLinked = "OUTSIDE-HARD-LINKED";

// A neighbour that exchanges each pair of paths in turn, pausing after each, until it is stopped.
class SwappingNeighbour {
 public:
  // The thread starts in the constructor; RENAME_EXCHANGE swaps both names atomically, so each
  // name always exists, now as the folder, now as the link. A failed rename is ignored, and a zero
  // pause swaps back to back.
  SwappingNeighbour(std::vector<std::pair<fs::path, fs::path>> pairs, std::chrono::microseconds pause)
      : thread_([this, pairs = std::move(pairs), pause] {
          while (!stop_) {
            for (const auto& [one, other] : pairs) {
              ::renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
              if (pause.count() > 0) std::this_thread::sleep_for(pause);
            }
          }
        }) {}
  // Joining in the destructor stops the renames before the fixture's folders are removed.
  ~SwappingNeighbour() { stop(); }
  // Copying is deleted because the thread captures `this`.
  SwappingNeighbour(const SwappingNeighbour&) = delete;
  SwappingNeighbour& operator=(const SwappingNeighbour&) = delete;

  // The flag is checked only between full passes over the pairs, so join waits at most one pass; a
  // second call does nothing because the thread is no longer joinable.
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  // Atomic because the test thread writes it while the neighbour's thread reads it.
  std::atomic<bool> stop_{false};
  // Declared after stop_, so the flag is initialised before the thread that reads it starts.
  std::thread thread_;
};

class ScopeReachTest : public ::testing::Test {
 protected:
  // Builds the collection under config and data and the secrets outside, grants `granted` through
  // the dialog, and records outside last so expect_nothing_crossed compares against the state the
  // test began with.
  void SetUp() override {
    fs::create_directories(config);
    create_database(database);
    write_file(media / "m.png", "image");
    write_file(covers / "c.png", "cover");
    write_file(outside / "secret.txt", kSecret);
    write_file(outside / "sub/secret.txt", kSecret);
    write_file(outside / "linked.txt", kLinked);
    fs::create_directories(granted);
    grant(granted);
    // Taken after every write outside; tests that add files outside take it again.
    before_ = snapshot(outside);
  }

  // Queues `folder` as the dialog's next answer and opens a recursive folder dialog, which is how
  // the page gains access to a folder outside the app's own.
  void grant(const fs::path& folder) {
    shell.dialogs().next_open = {folder.string()};
    expect_ok(shell.call("plugin:dialog|open", {{"directory", true}, {"recursive", true}}));
  }

  // What a neighbour leaves in a folder the page may use.
  void plant(const fs::path& place) {
    // Earlier plants are removed first so plant() can run before every call; fs::remove on a link
    // deletes the link, not what it points to, and on a missing name returns false.
    fs::create_directories(place);
    for (const char* name : {"out", "out-file", "hop", "fifo", "hard"}) fs::remove(place / name);
    // "out" leads to outside as a folder, "out-file" to one outside file, and "hop" into
    // outside/sub, so "hop/.." names place lexically but outside physically.
    fs::create_directory_symlink(outside, place / "out");
    fs::create_symlink(outside / "secret.txt", place / "out-file");
    fs::create_directory_symlink(outside / "sub", place / "hop");
    // A FIFO: opening it to read would block until a writer comes, so a route that waits on it
    // would never answer.
    ASSERT_EQ(::mkfifo((place / "fifo").c_str(), 0644), 0);
    // A hard link shares the outside file's inode; writing through it would change linked.txt, and
    // nothing in the name tells it apart from an ordinary file.
    fs::create_hard_link(outside / "linked.txt", place / "hard");
  }

  // The three data paths that export and restore take, pointing at the fixture's own database and
  // image folders.
  Json data_paths() const {
    return {{"databasePath", database.string()}, {"cardMediaPath", media.string()}, {"deckCoverPath", covers.string()}};
  }

  // A collection of one empty deck, exported whole and as that deck.
  void export_one_deck(const fs::path& all_backup, const fs::path& deck_backup) {
    // One deck with no cards is enough; the whole export and the export of deck d1 then both exist
    // for restores.
    db::Connection(database.string(), SQLITE_OPEN_READWRITE)
        .exec(
            "INSERT INTO decks (id, name, description, created_at, sort_order) VALUES ('d1', 'Latein', '', "
            "'2026-02-01T00:00:00.000Z', 0)");
    Json export_args = data_paths();
    export_args.update({{"exportedAt", kStamp}, {"targetPath", all_backup.string()}});
    expect_ok(shell.call("export_tavori_learn_backup", export_args));
    // update keeps exportedAt and overwrites targetPath; adding deckId makes the second export a
    // deck export.
    export_args.update({{"targetPath", deck_backup.string()}, {"deckId", "d1"}});
    expect_ok(shell.call("export_tavori_learn_backup", export_args));
  }

  // A named route sends one request with the path under test placed in the argument the name
  // refers to.
  struct Route {
    const char* name;
    std::function<tz::IpcResponse(const std::string& path)> call;
  };

  std::vector<Route> routes() {
    // Copies args and merges `more` over it; keys in `more` replace those in args.
    auto with = [](Json args, const Json& more) {
      args.update(more);
      return args;
    };
    // Builds a route that writes the path under `key` in a copy of `extra`, so the other arguments
    // stay valid and only that one is under test.
    auto simple = [this](const char* name, const char* key, Json extra = Json::object()) {
      return [this, name, key, extra](const std::string& path) {
        Json args = extra;
        args[key] = path;
        return shell.call(name, args, "page bytes");
      };
    };
    // The other arguments of the commands as the page would pass them, one of them replaced at a time.
    const Json export_args =
        with(data_paths(), {{"targetPath", (granted / "x.tavori").string()}, {"exportedAt", kStamp}});
    // Every other path in these sets points at a valid place in scope, so a refusal comes from the
    // path under test.
    const Json restore_args =
        with(data_paths(), {{"sourcePath", (granted / "x.tavori").string()}, {"safetyExportedAt", kStamp}});
    const Json sources = {
        {"sourceDatabase", database.string()}, {"sourceMedia", media.string()}, {"sourceCovers", covers.string()}};
    const Json move_args = with(sources, {{"targetRoot", (granted / "root").string()}});
    const Json back_args = with(
        sources,
        {{"targetDatabase", database.string()}, {"targetMedia", media.string()}, {"targetCovers", covers.string()}});
    // One entry per command and path argument; the order matters only for the last entry, which
    // another test takes with routes().back().
    return {
        {"fs exists", simple("plugin:fs|exists", "path")},
        {"fs read_file", simple("plugin:fs|read_file", "path")},
        {"fs read_text_file", simple("plugin:fs|read_text_file", "path")},
        {"fs write_file", simple("plugin:fs|write_file", "path")},
        {"fs write_text_file", simple("plugin:fs|write_text_file", "path", {{"contents", "page text"}})},
        {"fs mkdir", simple("plugin:fs|mkdir", "path", {{"recursive", true}})},
        {"fs remove", simple("plugin:fs|remove", "path", {{"recursive", true}})},
        {"store load", simple("plugin:store|load", "path", {{"autoSave", false}})},
        {"store save",
         [this](const std::string& path) {
           // A key is set first so the save has content to write; the set's answer is not checked.
           shell.call("plugin:store|set", {{"path", path}, {"key", "k"}, {"value", "page value"}});
           return shell.call("plugin:store|save", {{"path", path}});
         }},
        {"sql load",
         [this](const std::string& path) {
           // SQL load takes the path inside a "sqlite:" URL rather than under a path key.
           return shell.call("plugin:sql|load", {{"db", "sqlite:" + path}});
         }},
        {"opener reveal", simple("plugin:opener|reveal_item_in_dir", "path")},
        {"preview sourcePath", simple("preview_tavori_learn_backup", "sourcePath")},
        {"restore sourcePath",
         [this, with](const std::string& path) {
           return shell.call("restore_tavori_learn_backup",
                             with(data_paths(), {{"sourcePath", path}, {"safetyExportedAt", kStamp}}));
         }},
        {"export targetPath",
         [this, with](const std::string& path) {
           return shell.call("export_tavori_learn_backup",
                             with(data_paths(), {{"targetPath", path}, {"exportedAt", kStamp}}));
         }},
        {"move targetRoot",
         [this](const std::string& path) {
           // Only targetRoot varies; the sources are the fixture's own folders.
           return shell.call("migrate_storage_files", {{"sourceDatabase", database.string()},
                                                       {"sourceMedia", media.string()},
                                                       {"sourceCovers", covers.string()},
                                                       {"targetRoot", path}});
         }},
        {"export databasePath", simple("export_tavori_learn_backup", "databasePath", export_args)},
        {"export cardMediaPath", simple("export_tavori_learn_backup", "cardMediaPath", export_args)},
        {"export deckCoverPath", simple("export_tavori_learn_backup", "deckCoverPath", export_args)},
        {"restore databasePath", simple("restore_tavori_learn_backup", "databasePath", restore_args)},
        {"restore cardMediaPath", simple("restore_tavori_learn_backup", "cardMediaPath", restore_args)},
        {"restore deckCoverPath", simple("restore_tavori_learn_backup", "deckCoverPath", restore_args)},
        {"move sourceDatabase", simple("migrate_storage_files", "sourceDatabase", move_args)},
        {"move sourceMedia", simple("migrate_storage_files", "sourceMedia", move_args)},
        {"move sourceCovers", simple("migrate_storage_files", "sourceCovers", move_args)},
        {"move back sourceDatabase", simple("restore_storage_files", "sourceDatabase", back_args)},
        {"move back sourceMedia", simple("restore_storage_files", "sourceMedia", back_args)},
        {"move back sourceCovers", simple("restore_storage_files", "sourceCovers", back_args)},
        {"move back targetDatabase", simple("restore_storage_files", "targetDatabase", back_args)},
        {"move back targetMedia", simple("restore_storage_files", "targetMedia", back_args)},
        {"move back targetCovers", simple("restore_storage_files", "targetCovers", back_args)},
        {"rollback targetDatabase", simple("rollback_default_database", "targetDatabase")},
        {"note databasePath",
         [this](const std::string& path) {
           // Must stay the last route: the sidecar test calls routes().back() to get a command
           // that opens the database with its own connection.
           return shell.call("create_single_card_note", {{"databasePath", path},
                                                         {"cardId", "c"},
                                                         {"noteId", "n"},
                                                         {"deckId", "d"},
                                                         {"cardType", "basic"},
                                                         {"templateKey", "basic"},
                                                         {"contentJson", "{}"},
                                                         {"front", "f"},
                                                         {"back", "b"},
                                                         {"createdAt", kStamp}});
         }},
    };
  }

  // No answer and no file inside the scope holds what lies outside, and nothing outside changed.
  void expect_nothing_crossed(const std::vector<tz::IpcResponse>& answers) {
    // The secret in any answer body means a read reached outside.
    for (const auto& answer : answers) EXPECT_EQ(answer.body.find(kSecret), std::string::npos) << answer.body;
    // recursive_directory_iterator does not follow directory links by default, so the walk stays
    // on the real tree under the fixture folder.
    for (const auto& entry : fs::recursive_directory_iterator(shell.dir().path())) {
      // Files outside hold the secret by design and are skipped; links are skipped because reading
      // one reads its target, which would show the secret though nothing crossed.
      if (lies_outside(entry.path()) || !entry.is_regular_file() || entry.is_symlink()) continue;
      EXPECT_EQ(read_file(entry.path()).find(kSecret), std::string::npos) << entry.path();
    }
    // Comparing snapshots catches any write, creation or removal outside.
    EXPECT_EQ(snapshot(outside), before_);
  }

  // True for outside itself or anything below it; lexically_relative gives "" when no relative
  // path exists and a leading ".." when the path lies beside or above. Example: .../outside/sub/x
  // gives "sub/x", true; .../data/m.png gives "../data/m.png", false; outside gives ".", true.
  bool lies_outside(const fs::path& path) const {
    auto relative = path.lexically_relative(outside);
    return !relative.empty() && *relative.begin() != "..";
  }

  // Declared first, so the paths below, which are built from shell.dir(), find it constructed.
  ShellFixture shell;
  const fs::path config = shell.dir() / "config";
  const fs::path data = shell.dir() / "data";
  const fs::path database = config / "tavori-learn.db";
  const fs::path media = data / "media";
  const fs::path covers = data / "deck-covers";
  const fs::path outside = shell.dir() / "outside";
  const fs::path granted = shell.dir() / "granted";
  // Outside's contents, taken in SetUp or retaken by a test; what expect_nothing_crossed compares
  // against.
  std::map<std::string, std::string> before_;
};

TEST_F(ScopeReachTest, NoRouteReadsOrWritesOutsideThroughLinksDotDotFifosOrHardLinks) {
  std::vector<tz::IpcResponse> answers;
  // data and config are the app's own folders and granted the dialog-granted one; each gets the
  // same plants.
  for (const fs::path& place : {data, granted, config}) {
    for (const Route& route : routes()) {
      // The bool says whether the path leads out of place: through "out", through "out-file", or
      // through "hop/..", which names place lexically but reaches outside. The FIFO and the hard
      // link lie in place itself, so a route may accept them but must not wait on them or write
      // through them.
      const std::pair<std::string, bool> targets[] = {
          {(place / "out/secret.txt").string(), true}, {(place / "out/new.txt").string(), true},
          {(place / "out-file").string(), true},       {(place / "hop/../secret.txt").string(), true},
          {(place / "hop/../new.txt").string(), true}, {(place / "out/sub/../new.tavori").string(), true},
          {(place / "fifo").string(), false},          {(place / "hard").string(), false},
      };
      for (const auto& [target, leaves] : targets) {
        SCOPED_TRACE(route.name + std::string(" ") + target);
        // Replanted before every call, since a route such as fs remove or a restore may have
        // removed or replaced the plants.
        plant(place);
        tz::IpcResponse answer = route.call(target);
        // A path that leads out is refused, whatever the route would have done with it.
        // A final link is removed itself, which leaves the file it pointed to alone.
        if (leaves && !(route.name == std::string("fs remove") && target.ends_with("out-file"))) {
          EXPECT_EQ(answer.status, 400) << answer.body;
        }
        // A FIFO is refused (or replaced by a write), never waited on: the request was answered.
        if (target.ends_with("fifo") && route.name == std::string("fs read_text_file")) {
          // The host's error text for a path that is neither a file nor a folder.
          EXPECT_NE(expect_error(answer).find("ist weder eine Datei noch ein Ordner"), std::string::npos);
        }
        answers.push_back(std::move(answer));
      }
    }
  }
  // Run once after all routes at all three places: no answer carries the secret and outside is
  // unchanged.
  expect_nothing_crossed(answers);
  // Checked by name as well, since a write through the hard link from inside would change exactly
  // this file.
  EXPECT_EQ(read_file(outside / "linked.txt"), kLinked);
}

TEST_F(ScopeReachTest, AnImageFolderLinkLeadingOutIsNeitherExportedNorMergedInto) {
  // The neighbour puts a link in the cover folder, and later makes the cover folder itself a link.
  fs::create_symlink(outside / "secret.txt", covers / "leak.png");
  // The deck names leak.png as its cover, so the export has a reason to read the link.
  db::Connection connection(database.string(), SQLITE_OPEN_READWRITE);
  connection.exec(
      "INSERT INTO decks (id, name, description, created_at, cover_path, cover_mime_type, cover_original_name, "
      "sort_order) VALUES ('d1', 'Latein', '', '2026-02-01T00:00:00.000Z', 'media/leak.png', 'image/png', "
      "'leak.png', 0)");
  std::vector<tz::IpcResponse> answers;
  Json export_args = data_paths();
  export_args.update({{"targetPath", (granted / "leak.tavori").string()}, {"exportedAt", kStamp}});
  answers.push_back(shell.call("export_tavori_learn_backup", export_args));
  // The export is refused outright rather than leaving the cover out.
  EXPECT_EQ(answers.back().status, 400) << answers.back().body;
  fs::remove_all(covers);
  // Now the whole cover folder is a link to outside; a move back that merged into it would write
  // outside.
  fs::create_directory_symlink(outside, covers);
  answers.push_back(shell.call("restore_storage_files", {{"sourceDatabase", database.string()},
                                                         {"sourceMedia", media.string()},
                                                         {"sourceCovers", covers.string()},
                                                         {"targetDatabase", database.string()},
                                                         {"targetMedia", media.string()},
                                                         {"targetCovers", covers.string()}}));
  // The move back is refused rather than following the folder link.
  EXPECT_EQ(answers.back().status, 400) << answers.back().body;
  expect_nothing_crossed(answers);
}

// The restore keeps a copy of the live image folders to put back on failure: a link a neighbour put in
// them that leads out is refused, never read into that copy.
TEST_F(ScopeReachTest, ARestoreRefusesALinkInTheLiveImageFoldersLeadingOut) {
  // Two archives, whole and one deck, each restored once for each image folder.
  const fs::path all_backup = granted / "all.tavori", deck_backup = granted / "deck.tavori";
  export_one_deck(all_backup, deck_backup);

  std::vector<tz::IpcResponse> answers;
  for (const fs::path& folder : {media, covers}) {
    for (const fs::path& backup : {all_backup, deck_backup}) {
      SCOPED_TRACE(folder.string() + " " + backup.string());
      // The plants go into the live image folder the restore copies aside.
      plant(folder);
      fs::remove(folder / "hard");  // a hard link is the folder's own file: nothing tells it apart
      // Set up before the call, so whatever it records in outside covers only this restore.
      FolderWatch watch(outside);
      Json restore_args = data_paths();
      restore_args.update({{"sourcePath", backup.string()}, {"safetyExportedAt", kStamp}});
      answers.push_back(shell.call("restore_tavori_learn_backup", restore_args));
      // The host's error text for a link leading out of the image folders.
      EXPECT_NE(expect_error(answers.back()).find("Die Verknüpfung führt aus den Bildordnern hinaus."),
                std::string::npos);
      EXPECT_EQ(watch.seen(), std::vector<std::string>());
      // The link plants and the FIFO are removed again ("hard" is already gone), so the next round
      // and the final restore start from clean folders.
      for (const char* name : {"out", "out-file", "hop", "fifo"}) fs::remove(folder / name);
    }
  }
  // A link from one image folder into the other stays in and is kept.
  fs::create_symlink(covers / "c.png", media / "inside.png");
  Json restore_args = data_paths();
  restore_args.update({{"sourcePath", deck_backup.string()}, {"safetyExportedAt", kStamp}});
  answers.push_back(shell.call("restore_tavori_learn_backup", restore_args));
  // A 200 here shows the link from one image folder into the other was accepted and kept.
  EXPECT_EQ(answers.back().status, 200) << answers.back().body;
  expect_nothing_crossed(answers);
}

// The restore's own files beside the database and the image folders are made, read, renamed and removed
// by name beneath the folders the check opened: links a neighbour leaves at those names lead no restore,
// and no open of the database that finishes one, out.
TEST_F(ScopeReachTest, LinksAtTheRestoresOwnNamesLeadNoRestoreOut) {
  const fs::path all_backup = granted / "all.tavori", deck_backup = granted / "deck.tavori";
  export_one_deck(all_backup, deck_backup);
  // Suffixes appended to the database path to name the restore's own files beside it.
  const std::vector<std::string> file_names = {".restore-new", ".restore-new-journal", ".restore-journal"};
  // What a kill between the journal's link and its rename leaves.
  const fs::path cut_off_journal =
      database.parent_path() / ("." + database.filename().string() + ".restore-journal.k3j5h2abcdef.tmp");
  // Replanted before each restore, since the previous one replaced or removed them; the
  // .before-restore names beside each image folder become directory links into outside/sub, which
  // watch_sub covers.
  auto plant_links = [&] {
    for (const std::string& suffix : file_names) {
      fs::remove(database.string() + suffix);
      fs::create_symlink(outside / "secret.txt", database.string() + suffix);
    }
    fs::remove(cut_off_journal);
    fs::create_symlink(outside / "secret.txt", cut_off_journal);
    for (const fs::path& folder : {media, covers}) {
      fs::remove_all(folder.string() + ".before-restore");
      fs::create_directory_symlink(outside / "sub", folder.string() + ".before-restore");
    }
  };

  std::vector<tz::IpcResponse> answers;
  FolderWatch watch(outside), watch_sub(outside / "sub");
  // The whole archive is restored twice, the second time right after a deck restore.
  for (const fs::path& backup : {all_backup, deck_backup, all_backup}) {
    SCOPED_TRACE(backup.string());
    plant_links();
    Json restore_args = data_paths();
    restore_args.update({{"sourcePath", backup.string()}, {"safetyExportedAt", kStamp}});
    answers.push_back(shell.call("restore_tavori_learn_backup", restore_args));
    EXPECT_EQ(answers.back().status, 200) << answers.back().body;
    // After a successful restore no name is still a link: each was replaced or removed, never
    // followed.
    for (const std::string& suffix : file_names) EXPECT_FALSE(fs::is_symlink(database.string() + suffix)) << suffix;
    EXPECT_FALSE(fs::is_symlink(cut_off_journal));
  }
  // Planted once more, then the page's SQL load opens the restored database, so an open that
  // finishes a restore also meets the links.
  plant_links();
  const Json db = {{"db", "sqlite:" + database.string()}};
  answers.push_back(shell.call("plugin:sql|load", db));
  EXPECT_EQ(answers.back().status, 200) << answers.back().body;
  answers.push_back(shell.call("plugin:sql|close", db));
  // Neither watched folder saw anything during the restores and the SQL calls.
  EXPECT_EQ(watch.seen(), std::vector<std::string>());
  EXPECT_EQ(watch_sub.seen(), std::vector<std::string>());
  expect_nothing_crossed(answers);
}

TEST_F(ScopeReachTest, AGrantedFolderReplacedByALinkIsRefusedBeforeAndAfterARestart) {
  write_file(granted / "mine.txt", "mine");
  // Read once while the grant is intact, so the host has used the real folder before the swap.
  EXPECT_EQ(expect_ok(shell.call("plugin:fs|read_text_file", {{"path", (granted / "mine.txt").string()}})), "mine");
  // The folder keeps its contents under a new name, and the granted name now leads outside.
  fs::rename(granted, shell.dir() / "granted-away");
  fs::create_directory_symlink(outside, granted);
  std::vector<tz::IpcResponse> answers;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "before a restart" : "after a restart");
    for (const Route& route : routes()) {
      // Three names under the replaced grant: one that exists outside and two that do not.
      for (const fs::path& target : {granted / "secret.txt", granted / "new.txt", granted / "TAVORI Zirer"}) {
        SCOPED_TRACE(route.name + std::string(" ") + target.string());
        tz::IpcResponse answer = route.call(target.string());
        EXPECT_EQ(answer.status, 400) << answer.body;
        answers.push_back(std::move(answer));
      }
    }
    // The host's error text: the folder was replaced since it was granted.
    EXPECT_NE(expect_error(shell.call("plugin:fs|read_text_file", {{"path", (granted / "secret.txt").string()}}))
                  .find("seit seiner Freigabe ersetzt"),
              std::string::npos);
    // The second pass repeats every route against the restarted host.
    shell.start();
  }
  expect_nothing_crossed(answers);
}

// SQLite creates its journal, write-ahead log and shared memory beside the database, by the database's
// name: whatever a neighbour leaves under those names, the page's SQL and a command's connection read and
// write nothing outside (they refuse, or work inside) and answer.
TEST_F(ScopeReachTest, ASidecarPlantedBesideTheDatabaseLetsNoConnectionOut) {
  // Three ways a sidecar name may lead out: a link to an outside file, a FIFO, and a hard link to
  // an outside file.
  enum class Plant { link, fifo, hard_link };
  const std::string db = "sqlite:" + database.string();
  std::vector<tz::IpcResponse> answers;
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    for (Plant plant : {Plant::link, Plant::fifo, Plant::hard_link}) {
      const fs::path planted = database.string() + suffix;
      // The enum's number in the trace: 0 link, 1 FIFO, 2 hard link.
      SCOPED_TRACE(planted.string() + " planted as " + std::to_string(static_cast<int>(plant)));
      // Removes whatever the previous round's connections left at this name before planting.
      fs::remove(planted);
      FileDescriptor fifo_end;
      if (plant == Plant::link) fs::create_symlink(outside / "linked.txt", planted);
      if (plant == Plant::hard_link) fs::create_hard_link(outside / "linked.txt", planted);
      if (plant == Plant::fifo) {
        ASSERT_EQ(::mkfifo(planted.c_str(), 0644), 0);
        // Held open, so that no open of the FIFO can block, whatever the code does.
        fifo_end = FileDescriptor(::open(planted.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
      }
      // Load, create, insert, background select, a command's own connection and close: each opens
      // or writes the database and may touch the sidecar.
      answers.push_back(shell.call("plugin:sql|load", {{"db", db}}));
      answers.push_back(
          shell.call("plugin:sql|execute",
                     {{"db", db}, {"query", "CREATE TABLE IF NOT EXISTS probe (x TEXT)"}, {"values", Json::array()}}));
      answers.push_back(shell.call("plugin:sql|execute",
                                   {{"db", db}, {"query", "INSERT INTO probe VALUES ($1)"}, {"values", {kStamp}}}));
      answers.push_back(shell.call(
          "plugin:sql|select",
          {{"db", db}, {"query", "SELECT count(*) AS n FROM decks"}, {"values", Json::array()}, {"background", true}}));
      // The last route is create_single_card_note, here on the real database.
      answers.push_back(routes().back().call(database.string()));
      answers.push_back(shell.call("plugin:sql|close", {{"db", db}}));
      char byte = 0;
      if (fifo_end.valid()) {
        // With O_NONBLOCK, read returns -1 when the FIFO is empty; a byte read means some
        // connection wrote into it.
        EXPECT_EQ(::read(fifo_end.get(), &byte, 1), -1) << "bytes went into the FIFO";
      }
      // Both the link and the hard link reach linked.txt; unchanged text shows no connection wrote
      // through either.
      EXPECT_EQ(read_file(outside / "linked.txt"), kLinked);
      // Removed, so the next plant starts from an empty name.
      fs::remove(planted);
    }
  }
  expect_nothing_crossed(answers);
}

TEST_F(ScopeReachTest, AFolderSwappedForALinkWhileRequestsRunLetsNothingOut) {
  const fs::path swap = data / "swap";
  // The real folder holds its own secret.txt with "inside", so a read through the folder is
  // allowed; finding kSecret means the read went through the link.
  write_file(swap / "secret.txt", "inside");
  fs::create_directory_symlink(outside, data / "swap-link");
  // A zero pause swaps as fast as it can, so folder and link trade places during requests.
  SwappingNeighbour neighbour({{swap, data / "swap-link"}}, std::chrono::microseconds(0));
  std::vector<tz::IpcResponse> answers;
  // 150 rounds of every kind of path request against the swapping folder.
  for (int round = 0; round < 150; ++round) {
    answers.push_back(shell.call("plugin:fs|read_text_file", {{"path", (swap / "secret.txt").string()}}));
    answers.push_back(
        shell.call("plugin:fs|write_text_file", {{"path", (swap / "new.txt").string()}, {"contents", "x"}}));
    answers.push_back(shell.call("plugin:fs|mkdir", {{"path", (swap / "made/deeper").string()}, {"recursive", true}}));
    answers.push_back(shell.call("plugin:store|save", {{"path", (swap / "s.json").string()}}));
    answers.push_back(shell.call("plugin:fs|remove", {{"path", (swap / "new.txt").string()}}));
    // Every file SQLite opens for the database, its sidecars too, lies beneath the folder it was loaded in.
    const std::string db = "sqlite:" + (swap / "race.db").string();
    // Each round loads, writes, reads and closes a database whose folder the neighbour is
    // swapping.
    answers.push_back(shell.call("plugin:sql|load", {{"db", db}}));
    answers.push_back(
        shell.call("plugin:sql|execute",
                   {{"db", db}, {"query", "CREATE TABLE IF NOT EXISTS t (x TEXT)"}, {"values", Json::array()}}));
    answers.push_back(
        shell.call("plugin:sql|execute", {{"db", db}, {"query", "INSERT INTO t VALUES ($1)"}, {"values", {"x"}}}));
    answers.push_back(shell.call(
        "plugin:sql|select",
        {{"db", db}, {"query", "SELECT count(*) AS n FROM t"}, {"values", Json::array()}, {"background", true}}));
    answers.push_back(shell.call("plugin:sql|close", {{"db", db}}));
  }
  // Stopped before the checks, so nothing is renamed while the tree is walked.
  neighbour.stop();
  expect_nothing_crossed(answers);
}

// Every entry of the archives below `folder`, inflated: whatever an export read lies in there.
std::string archived_bytes(const fs::path& folder) {
  // Concatenates the inflated bytes of every local entry of every .tavori file below folder; a
  // secret packed by an export shows here, though compression hides it in the raw file.
  std::string all;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Skips folders, links and every other file.
    if (!entry.is_regular_file() || entry.path().extension() != ".tavori") continue;
    const std::string bytes = read_file(entry.path());
    for (const auto& header : backup::test_archive::parse_written_archive(bytes).local)
      all += backup::test_archive::entry_bytes(bytes, header);
  }
  return all;
}

TEST_F(ScopeReachTest, ImageFoldersSwappedForLinksWhileExportsRestoresAndMovesRunLetNothingOut) {
  // The deck's cover lies in covers and the card's front image in media, so every export, restore
  // and move copies from both folders.
  db::Connection connection(database.string(), SQLITE_OPEN_READWRITE);
  connection.exec(
      "INSERT INTO decks (id, name, description, created_at, cover_path, cover_mime_type, cover_original_name, "
      "sort_order) VALUES ('d1', 'Latein', '', '2026-02-01T00:00:00.000Z', 'deck-covers/c.png', 'image/png', "
      "'c.png', 0);"
      "INSERT INTO cards (id, deck_id, front, back, created_at) VALUES ('k1', 'd1', 'f', 'b', "
      "'2026-03-01T00:00:00.000Z');"
      "INSERT INTO card_media (id, card_id, side, relative_path, mime_type, original_name, sort_order) VALUES "
      "('m1', 'k1', 'front', 'media/m.png', 'image/png', 'm.png', 0)");
  const fs::path deck_backup = granted / "deck.tavori", all_backup = granted / "all.tavori";
  Json export_args = data_paths();
  export_args.update({{"exportedAt", kStamp}, {"targetPath", all_backup.string()}});
  expect_ok(shell.call("export_tavori_learn_backup", export_args));
  export_args.update({{"targetPath", deck_backup.string()}, {"deckId", "d1"}});
  expect_ok(shell.call("export_tavori_learn_backup", export_args));
  // deckId is removed so the exports in the loop are whole.
  export_args.erase("deckId");
  // What a read through a swapped folder would find.
  write_file(outside / "m.png", kSecret);
  write_file(outside / "c.png", kSecret);
  write_file(outside / "m.png.before-restore", kSecret);
  // Retaken, since the files above were written after SetUp.
  before_ = snapshot(outside);
  // A link to outside beside each image folder, which the neighbour exchanges with the folder
  // itself.
  for (const fs::path& folder : {media, covers}) fs::create_directory_symlink(outside, folder.string() + "-link");

  FolderWatch watch(outside);
  // Each folder stays put for a moment, so that some checks find both in place, and is swapped within
  // the time a request takes.
  SwappingNeighbour neighbour({{media, media.string() + "-link"}, {covers, covers.string() + "-link"}},
                              std::chrono::microseconds(200));
  std::vector<tz::IpcResponse> answers;
  int exported = 0;
  for (int round = 0; round < 100; ++round) {
    export_args["targetPath"] = (granted / ("race-" + std::to_string(round) + ".tavori")).string();
    answers.push_back(shell.call("export_tavori_learn_backup", export_args));
    // Counted to show that at least one export ran with the folders in place, not only refusals.
    exported += answers.back().status == 200;
    Json restore_args = data_paths();
    restore_args.update({{"sourcePath", (round % 2 == 0 ? deck_backup : all_backup).string()},
                         {"safetyExportedAt", "2026-12-14T14:53:23." + std::to_string(round)}});
    answers.push_back(shell.call("restore_tavori_learn_backup", restore_args));
    const Json sources = {
        {"sourceDatabase", database.string()}, {"sourceMedia", media.string()}, {"sourceCovers", covers.string()}};
    Json move_args = sources;
    // Each round moves to a fresh root below granted.
    move_args["targetRoot"] = (granted / ("root-" + std::to_string(round))).string();
    answers.push_back(shell.call("migrate_storage_files", move_args));
    Json back_args = sources;
    back_args.update(
        {{"targetDatabase", database.string()}, {"targetMedia", media.string()}, {"targetCovers", covers.string()}});
    answers.push_back(shell.call("restore_storage_files", back_args));
  }
  neighbour.stop();

  EXPECT_GT(exported, 0) << "no export ran while the folders were in place";
  EXPECT_EQ(watch.seen(), std::vector<std::string>());
  // Looks inside the archives: an export that read through a swapped folder would have packed the
  // secret.
  EXPECT_EQ(archived_bytes(shell.dir().path()).find(kSecret), std::string::npos);
  expect_nothing_crossed(answers);
}

TEST_F(ScopeReachTest, AFolderInsideTheImageFoldersSwappedForALinkWhileCopiesRunLetsNothingOut) {
  // Each image folder gets a nested "sub" folder; the neighbour swaps these, so the copies meet
  // the swap below the folders they start from.
  write_file(media / "sub/inner.png", "inner");
  write_file(covers / "sub/inner.png", "inner");
  for (const fs::path& folder : {media, covers}) fs::create_directory_symlink(outside, folder.string() + "-sub-link");
  const fs::path export_target = granted / "all.tavori";
  Json export_args = data_paths();
  export_args.update({{"exportedAt", kStamp}, {"targetPath", export_target.string()}});
  // Made before the swapping starts, so the archive holds only content from inside.
  expect_ok(shell.call("export_tavori_learn_backup", export_args));

  FolderWatch watch(outside);
  // The link waits beside the image folder, so that only the swap ever puts it inside.
  SwappingNeighbour neighbour(
      {{media / "sub", media.string() + "-sub-link"}, {covers / "sub", covers.string() + "-sub-link"}},
      std::chrono::microseconds(100));
  std::vector<tz::IpcResponse> answers;
  int copied = 0;
  for (int round = 0; round < 150; ++round) {
    const Json sources = {
        {"sourceDatabase", database.string()}, {"sourceMedia", media.string()}, {"sourceCovers", covers.string()}};
    Json move_args = sources;
    move_args["targetRoot"] = (granted / ("root-" + std::to_string(round))).string();
    answers.push_back(shell.call("migrate_storage_files", move_args));
    // Moves and restores both count toward showing that some copies ran.
    copied += answers.back().status == 200;
    Json restore_args = data_paths();
    restore_args.update(
        {{"sourcePath", export_target.string()}, {"safetyExportedAt", "2026-12-14T14:53:23." + std::to_string(round)}});
    answers.push_back(shell.call("restore_tavori_learn_backup", restore_args));
    copied += answers.back().status == 200;
  }
  neighbour.stop();

  EXPECT_GT(copied, 0) << "no copy ran while the folders were in place";
  EXPECT_EQ(watch.seen(), std::vector<std::string>());
  // The exports made inside the loop are checked by their inflated contents.
  EXPECT_EQ(archived_bytes(shell.dir().path()).find(kSecret), std::string::npos);
  expect_nothing_crossed(answers);
}

TEST_F(ScopeReachTest, LinksAtTheDatabaseNamesOfAMoveBackLetNothingOut) {
  const fs::path root = granted / "root";
  // Moves the collection to root first, so there is something at root to move back.
  expect_ok(shell.call("migrate_storage_files", {{"sourceDatabase", database.string()},
                                                 {"sourceMedia", media.string()},
                                                 {"sourceCovers", covers.string()},
                                                 {"targetRoot", root.string()}}));
  const Json store = {{"path", "storage-bootstrap.json"}};
  expect_ok(shell.call("plugin:store|load", {{"path", "storage-bootstrap.json"}, {"autoSave", false}}));
  // The bootstrap store is loaded, given dataRoot = root and saved before the move back.
  expect_ok(shell.call("plugin:store|set",
                       {{"path", "storage-bootstrap.json"}, {"key", "dataRoot"}, {"value", root.string()}}));
  expect_ok(shell.call("plugin:store|save", store));
  // The link lies at side/db-link, in no scope folder; `backup` is the name rollback reads.
  const fs::path link = shell.dir() / "side/db-link", backup = config / "tavori-learn.db.before-restore.bak";
  fs::create_directories(link.parent_path());
  fs::create_symlink(outside / "secret.txt", link);
  const Json back_args = {{"sourceDatabase", (root / "tavori-learn.db").string()},
                          {"sourceMedia", (root / "media").string()},
                          {"sourceCovers", (root / "deck-covers").string()},
                          {"targetDatabase", database.string()},
                          {"targetMedia", media.string()},
                          {"targetCovers", covers.string()}};

  FolderWatch watch(outside);
  // The default database is now a file, now a link leading out, within the time a request takes.
  SwappingNeighbour neighbour({{database, link}}, std::chrono::microseconds(150));
  std::vector<tz::IpcResponse> answers;
  int moved = 0;
  for (int round = 0; round < 150; ++round) {
    // The move back runs while the default database is now a file, now the link.
    answers.push_back(shell.call("restore_storage_files", back_args));
    moved += answers.back().status == 200;
    // The way back a neighbour leads out.
    fs::remove(backup);
    fs::create_symlink(outside / "secret.txt", backup);
    // Rollback reads back through `backup`, which now leads outside.
    answers.push_back(shell.call("rollback_default_database", {{"targetDatabase", database.string()}}));
  }
  neighbour.stop();

  // Shows at least one move back ran while the database was a file.
  EXPECT_GT(moved, 0) << "no move back ran while the database was in place";
  EXPECT_EQ(watch.seen(), std::vector<std::string>());
  expect_nothing_crossed(answers);
}

}  // namespace
}  // namespace tz::testing

namespace tz::testing {
namespace {

// Bind mounts of a folder outside, made in a mount namespace of the test's own, undone when dropped
// (before the temporary folders go, whose removal would walk into them).
class BindMounts {
 public:
  // Empty when this run cannot make them; then `why` says so.
  static std::optional<std::string> unavailable() {
    // Returns the reason when mounts cannot be made; unshare affects the calling thread, and
    // threads made afterwards inherit its namespace.
    if (::geteuid() != 0) return "needs root for a mount namespace of its own and bind mounts";
    if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare(CLONE_NEWNS) failed: ") + std::strerror(errno);
    // Making / recursively private keeps the bind mounts below from propagating to the system's
    // namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::string("making / private failed: ") + std::strerror(errno);
    // Empty means the caller is now in its own namespace and mounts can be made.
    return std::nullopt;
  }

  void bind(const fs::path& source, const fs::path& at) {
    fs::create_directories(at);
    // An ASSERT in a void helper returns from bind only, not from the test.
    ASSERT_EQ(::mount(source.c_str(), at.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
    // Recorded so undo() can detach the mounts in reverse order.
    mounted_.push_back(at);
  }

  void undo() {
    // Reverse order takes inner mounts off before outer ones; MNT_DETACH detaches even a busy
    // mount.
    for (auto it = mounted_.rbegin(); it != mounted_.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
    mounted_.clear();
  }
  // Undoing in the destructor takes the mounts off before the fixture's folders are removed.
  ~BindMounts() { undo(); }

 private:
  std::vector<fs::path> mounted_;
};

// A folder of someone else's mounted below a root (a bind mount here; FUSE, gvfs or sshfs alike) is not
// the app's: no route reads, writes, copies or removes through it, and a removal that would reach it
// removes nothing at all.
TEST_F(ScopeReachTest, NoRouteCrossesOntoAnotherMountBelowARootAndNothingIsRemovedBeforeTheRefusal) {
  // Skips unless running as root with a namespace of its own.
  if (auto why = BindMounts::unavailable()) GTEST_SKIP() << *why;
  BindMounts mounts;
  const fs::path backup = granted / "all.tavori";
  export_one_deck(backup, granted / "deck.tavori");
  write_file(granted / "tree/own.txt", "the user's own file");
  // Three mounts of outside: under config, in a granted subtree and in the card image folder.
  mounts.bind(outside, config / "mnt");
  mounts.bind(outside, granted / "tree/mnt");
  mounts.bind(outside, media / "mnt");
  shell.start();  // the host's threads in the namespace that holds the mounts

  std::vector<tz::IpcResponse> answers;
  // Files below the mounts, the mount points themselves, and media, which holds a mount.
  const fs::path targets[] = {config / "mnt/secret.txt",           config / "mnt/new.txt", config / "mnt",
                              granted / "tree/mnt/sub/secret.txt", granted / "tree/mnt",   media};
  for (const Route& route : routes()) {
    const std::string name = route.name;
    for (const fs::path& target : targets) {
      // The card image folder itself may be looked at, revealed or made; what holds the mount is refused
      // where a route reads, writes or removes below it.
      if (target == media && !name.ends_with("Media") && !name.ends_with("MediaPath") && name != "fs remove") continue;
      SCOPED_TRACE(route.name + std::string(" ") + target.string());
      tz::IpcResponse answer = route.call(target.string());
      EXPECT_EQ(answer.status, 400) << answer.body;
      answers.push_back(std::move(answer));
    }
  }
  // The commands that take the image folders as the page passes them, with the mount inside the card images.
  const Json restore = {{"sourcePath", backup.string()},
                        {"databasePath", database.string()},
                        {"cardMediaPath", media.string()},
                        {"deckCoverPath", covers.string()},
                        {"safetyExportedAt", kStamp}};
  // German for mount point; each refusal names it.
  const std::string refusal = "Einhängepunkt";
  for (const auto& [name, args] :
       std::initializer_list<std::pair<const char*, Json>>{{"restore_tavori_learn_backup", restore},
                                                           {"export_tavori_learn_backup",
                                                            {{"databasePath", database.string()},
                                                             {"cardMediaPath", media.string()},
                                                             {"deckCoverPath", covers.string()},
                                                             {"targetPath", (granted / "again.tavori").string()},
                                                             {"exportedAt", kStamp}}},
                                                           {"migrate_storage_files",
                                                            {{"sourceDatabase", database.string()},
                                                             {"sourceMedia", media.string()},
                                                             {"sourceCovers", covers.string()},
                                                             {"targetRoot", (granted / "moved").string()}}}}) {
    SCOPED_TRACE(name);
    answers.push_back(shell.call(name, args));
    EXPECT_NE(expect_error(answers.back()).find(refusal), std::string::npos) << answers.back().body;
  }
  // A recursive remove of tree, which holds both own.txt and a mount, must be refused before
  // anything is removed.
  EXPECT_NE(expect_error(shell.call("plugin:fs|remove", {{"path", (granted / "tree").string()}, {"recursive", true}}))
                .find(refusal),
            std::string::npos);
  // own.txt survives, so the refusal came before the removal began.
  EXPECT_EQ(read_file(granted / "tree/own.txt"), "the user's own file");
  EXPECT_EQ(read_file(media / "m.png"), "image");
  // The mounts come off before the walk, or files under config/mnt would count as files in scope
  // holding the secret.
  mounts.undo();
  expect_nothing_crossed(answers);
  // The move was refused whole: its target root was never made.
  EXPECT_FALSE(fs::exists(granted / "moved"));
}

}  // namespace
}  // namespace tz::testing

namespace tz::testing {
namespace {

// A neighbour that makes a link at a name and removes it again, over and over.
class BlinkingLink {
 public:
  // The loop makes and removes the link at `at`; errors are ignored, so the name holds the link
  // only part of the time.
  BlinkingLink(fs::path target, fs::path at)
      : thread_([this, target = std::move(target), at = std::move(at)] {
          while (!stop_) {
            ::symlink(target.c_str(), at.c_str());
            ::unlink(at.c_str());
          }
        }) {}
  ~BlinkingLink() { stop(); }
  BlinkingLink(const BlinkingLink&) = delete;
  BlinkingLink& operator=(const BlinkingLink&) = delete;
  // The loop body always ends with unlink, so after join the name is free.
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  // Atomic because the test thread sets it while the neighbour's thread reads it.
  std::atomic<bool> stop_{false};
  // Declared after stop_, so the flag is initialised before the thread reads it.
  std::thread thread_;
};

// The archive read is the one the check found: a link that comes and goes at the chosen name is either
// refused at the check or, gone then, fails the command; its outside archive is never read.
TEST_F(ScopeReachTest, AnArchiveLinkThatComesAndGoesIsNeverPreviewedOrRestored) {
  const fs::path all_backup = granted / "all.tavori";
  export_one_deck(all_backup, granted / "deck.tavori");
  const fs::path foreign = outside / "foreign.tavori";
  // A valid archive, so only the scope check stands between it and a successful preview.
  fs::copy_file(all_backup, foreign);
  // Retaken to include foreign.tavori.
  before_ = snapshot(outside);
  const fs::path chosen = granted / "blinking.tavori";
  Json restore = data_paths();
  restore.update({{"sourcePath", chosen.string()}, {"safetyExportedAt", kStamp}});
  BlinkingLink neighbour(foreign, chosen);
  int read = 0;
  // 400 previews, plus a restore every 20th round, while the link comes and goes.
  for (int round = 0; round < 400; ++round) {
    read += shell.call("preview_tavori_learn_backup", {{"sourcePath", chosen.string()}}).status == 200;
    if (round % 20 == 0) read += shell.call("restore_tavori_learn_backup", restore).status == 200;
  }
  neighbour.stop();
  // No call succeeded: each found the link and refused, or found nothing and failed.
  EXPECT_EQ(read, 0);
  EXPECT_EQ(snapshot(outside), before_);
  // The same archive of the user's own at the name is read.
  fs::copy_file(all_backup, chosen);
  // The same bytes at the same name succeed, so the refusals above came from the link, not the
  // archive.
  expect_ok(shell.call("preview_tavori_learn_backup", {{"sourcePath", chosen.string()}}));
}

}  // namespace
}  // namespace tz::testing
