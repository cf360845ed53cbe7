// Every write that replaces a file, killed before each of its steps on files and started again: what
// lies at the name is the old file or the new one, whole; nothing the write made is left beside it;
// and no file of the user's is touched, whatever its name.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "database/sqlite.h"
#include "shell/shell_fixture.h"
#include "support/file_step_kill.h"
#include "support/schema_fixture.h"
#include "support/temp_dir.h"
#include "support/testhost_process.h"

namespace tz {
namespace {

namespace fs = std::filesystem;
using testing::TesthostProcess;
using testing::trace_file_steps;

// Every name below `root`, with the bytes of the regular files.
std::map<std::string, std::string> entries_below(const fs::path& root) {
  // Keys are names relative to root, for example "cards.csv.tmp". A missing root gives an empty
  // map.
  std::map<std::string, std::string> entries;
  if (!fs::exists(root)) return entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).string();
    // Symlinks and other non-regular entries are recorded as "<not a file>", so a leftover link is
    // never mistaken for content.
    entries[name] = entry.is_regular_file() && !entry.is_symlink() ? testing::read_file(entry) : "<not a file>";
  }
  return entries;
}

// Answered only once the host serves, so what its start removes is gone by then.
std::unique_ptr<TesthostProcess> started_host(const fs::path& home) {
  auto host = std::make_unique<TesthostProcess>(home);
  // The call returns only once the host serves, which is why what its start removes is already
  // gone when the host is handed back.
  EXPECT_EQ(host->call("plugin:path|resolve_directory", {{"directory", "appData"}}).status, 200);
  return host;
}

// Runs `work` once whole to count its steps, then once killed before each of them, and after every
// kill starts the host again and hands the folder's entries to `check` (`prepare` sets the scene first).
void kill_before_every_step(const fs::path& home, const std::function<void()>& prepare,
                            const std::function<void(TesthostProcess&)>& work,
                            const std::function<void(bool killed)>& check) {
  prepare();
  int steps = 0;
  {
    auto host = started_host(home);
    // The first run is traced whole to count its file steps. Its result is checked with killed set
    // to false.
    steps = trace_file_steps(host->pid(), [&] { work(*host); });
  }
  check(false);
  // Work that takes no file step would leave the kill loop below with nothing to test.
  ASSERT_GT(steps, 0);
  for (int kill_at = 1; kill_at <= steps; ++kill_at) {
    SCOPED_TRACE("killed before step " + std::to_string(kill_at) + " of " + std::to_string(steps));
    prepare();
    {
      auto host = started_host(home);
      // Passing kill_at stops the traced work before that step, and kill_now then ends the host at
      // that point.
      trace_file_steps(
          host->pid(), [&] { work(*host); }, kill_at);
      host->kill_now();
    }
    // The temporary host starts and is destroyed within this statement, so its start-up clean-up
    // has run before check reads the folder.
    started_host(home);
    check(true);
    // Stops at the first failing kill point instead of repeating the failure for every later step.
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(KilledReplace, APageWriteLeavesTheOldOrTheNewFileAndNothingElseAfterTheNextStart) {
  testing::TempDir dir;
  const fs::path home = dir / "home";
  const fs::path data = TesthostProcess::data_folder(home), documents = home / "Documents";
  fs::create_directories(data / "media");
  fs::create_directories(documents);
  {
    // The export folder reaches the scope through the folder dialog, as the page's does.
    TesthostProcess host(home);
    // The scripted dialog returns Documents, which grants it as the page's own export folder would
    // be granted.
    host.script_dialogs({{"open", Json::array({documents.string()})}});
    ASSERT_EQ(host.call("plugin:dialog|open", {{"title", "Ordner"}, {"directory", true}, {"recursive", true}}).status,
              200);
  }
  struct Case {
    const char* name;
    std::string operation;
    fs::path folder;
    std::string file;
    std::optional<std::string> old_bytes;
    std::map<std::string, std::string> users_own;  // beside the file, never touched
  };
  const std::string image(300'000, '\x89');
  const std::vector<Case> cases = {
      {"an image replaced", "write_file", data / "media", "a.png", std::string(1000, 'o'), {}},
      {"a new image", "write_file", data / "media", "b.png", std::nullopt, {}},
      {"a CSV export beside the user's own temporary",
       "write_text_file",
       documents,
       "cards.csv",
       "old;csv\n",
       {{"cards.csv.tmp", "the user's own"}, {".cards.csv.tmp", "also the user's"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = c.folder / c.file;
    // Images are 300'000 bytes and CSV text is 200'000 bytes, which is what each case writes.
    const std::string new_bytes = c.operation == "write_file" ? image : std::string(200'000, 'n');
    auto prepare = [&] {
      // Emptied, not replaced: a granted folder put anew is no longer the one the user chose.
      for (const auto& entry : fs::directory_iterator(c.folder)) fs::remove_all(entry.path());
      // b.png has no old bytes, so after a kill its with_old map lacks the file, meaning it must
      // be absent.
      if (c.old_bytes) testing::write_file(target, *c.old_bytes);
      for (const auto& [name, bytes] : c.users_own) testing::write_file(c.folder / name, bytes);
    };
    int status = 0;
    std::string body;
    auto work = [&](TesthostProcess& host) {
      // write_file posts the raw bytes with the JSON arguments passed separately, while
      // write_text_file carries the contents inside its JSON.
      const auto answer =
          c.operation == "write_file"
              ? host.post("plugin:fs|write_file", new_bytes, Json{{"path", target.string()}}.dump())
              : host.call("plugin:fs|write_text_file", {{"path", target.string()}, {"contents", new_bytes}});
      status = answer.status;
      body = answer.body;
    };
    auto check = [&](bool killed) {
      // Both maps start with the user's own files, so any change to those, or any extra file,
      // fails the comparison.
      std::map<std::string, std::string> expected = c.users_own, with_old = c.users_own;
      expected[c.file] = new_bytes;
      if (c.old_bytes) with_old[c.file] = *c.old_bytes;
      const auto found = entries_below(c.folder);
      std::string names;
      // Lists entries for the failure message, for example "a.png (1000 bytes) ".
      for (const auto& [name, bytes] : found) names += name + " (" + std::to_string(bytes.size()) + " bytes) ";
      if (killed) {
        // After a kill, either the complete new file or the complete old state is acceptable, but
        // nothing partial.
        EXPECT_TRUE(found == expected || found == with_old) << names;
      } else {
        EXPECT_EQ(status, 200) << body;
        EXPECT_TRUE(found == expected) << names;
      }
    };
    kill_before_every_step(home, prepare, work, check);
  }
}

// Twelve writers race on one file in each of ten rounds, and every write is sent before any answer
// is awaited.
TEST(ConcurrentReplace, EveryWriteOfOneFileSucceedsAndTheBytesOfOneOfThemStand) {
  testing::ShellFixture shell;
  const fs::path folder = shell.dir() / "data/exports";
  fs::create_directories(folder);
  testing::write_file(folder / "cards.csv.tmp", "the user's own");
  constexpr int kWriters = 12, kRounds = 10;
  std::set<std::string> written;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::future<IpcResponse>> answers;
    for (int writer = 0; writer < kWriters; ++writer) {
      std::string contents = "round " + std::to_string(round) + " writer " + std::to_string(writer) + "\n";
      written.insert(contents);
      answers.push_back(
          shell.send("plugin:fs|write_text_file", {{"path", (folder / "cards.csv").string()}, {"contents", contents}}));
    }
    for (auto& answer : answers) {
      const IpcResponse response = answer.get();
      EXPECT_EQ(response.status, 200) << response.body;
    }
    // The file must hold exactly one writer's complete line, never a mix of several.
    EXPECT_TRUE(written.contains(testing::read_file(folder / "cards.csv")));
    const std::map<std::string, std::string> left = entries_below(folder);
    // Only cards.csv and the user's own .tmp remain: no write leaves a temporary file behind, and
    // none takes the user's name.
    EXPECT_EQ(left.size(), 2u);
    EXPECT_EQ(left.at("cards.csv.tmp"), "the user's own");
  }
}

// A collection whose one deck tells which copy a database file is.
void make_collection(const fs::path& database, const std::string& deck) {
  fs::create_directories(database.parent_path());
  // Removes any earlier file first so create_database starts from nothing.
  fs::remove(database);
  testing::create_database(database);
  db::Connection(database.string(), SQLITE_OPEN_READWRITE)
      .exec("INSERT INTO decks (id, name, description, created_at) VALUES ('d', '" + deck +
            "', '', '2026-02-01T00:00:00.000Z');");
}

// The deck of a whole database file, or why it is none.
std::string deck_of(const fs::path& database) {
  struct stat info {};
  // lstat does not follow links, so a link at the database name reports "<not a file>".
  if (::lstat(database.c_str(), &info) != 0) return "<missing>";
  if (!S_ISREG(info.st_mode)) return "<not a file>";
  try {
    db::Connection connection(database.string(), SQLITE_OPEN_READONLY);
    db::Statement check = connection.prepare("PRAGMA integrity_check");
    // A file that opens but fails integrity_check is reported as "<torn>" rather than by its deck.
    if (!check.step() || check.text("integrity_check") != "ok") return "<torn>";
    db::Statement deck = connection.prepare("SELECT name FROM decks");
    return deck.step() ? deck.text("name") : "<empty>";
  } catch (const std::exception& error) {
    return std::string("<unreadable: ") + error.what() + ">";
  }
}

// home, config and data are the host's folders; root is the custom location; back holds the
// arguments for restore_storage_files.
struct MovedBack {
  fs::path home, config, data, root;
  Json back;
};

// A collection moved to a custom root whose database differs from the one left in the default place.
MovedBack moved_collection(const fs::path& home) {
  MovedBack moved{home,
                  TesthostProcess::config_folder(home),
                  TesthostProcess::data_folder(home),
                  home / "Documents/TAVORI Zirer",
                  {}};
  // The default database holds deck "default" and the moved one deck "moved", so deck_of tells
  // which copy lies at a name.
  make_collection(moved.config / "tavori-learn.db", "default");
  fs::create_directories(moved.data / "media");
  make_collection(moved.root / "tavori-learn.db", "moved");
  fs::create_directories(moved.root / "media");
  testing::write_file(moved.root / "media/a.png", "image");
  {
    TesthostProcess host(home);
    // Documents is granted through the dialog so the custom root below it is within the scope.
    host.script_dialogs({{"open", Json::array({(home / "Documents").string()})}});
    EXPECT_EQ(host.call("plugin:dialog|open", {{"title", "Ordner"}, {"directory", true}, {"recursive", true}}).status,
              200);
  }
  // The bootstrap file points the host's data root at the custom root.
  testing::write_file(moved.data / "storage-bootstrap.json", Json{{"dataRoot", moved.root.string()}}.dump());
  // Arguments that move the database and media from the custom root back to the default config and
  // data places.
  moved.back = {{"sourceDatabase", (moved.root / "tavori-learn.db").string()},
                {"sourceMedia", (moved.root / "media").string()},
                {"sourceCovers", (moved.root / "deck-covers").string()},
                {"targetDatabase", (moved.config / "tavori-learn.db").string()},
                {"targetMedia", (moved.data / "media").string()},
                {"targetCovers", (moved.data / "deck-covers").string()}};
  return moved;
}

// Moving back must leave a whole database at the default place after any kill. The replaced
// default copy may be kept as the .before-restore.bak file, and it must never be torn.
TEST(KilledMoveBack, TheDefaultDatabaseIsAlwaysAWholeOneAndTheKeptCopyNeverTorn) {
  testing::TempDir dir;
  const MovedBack moved = moved_collection(dir / "home");
  const fs::path database = moved.config / "tavori-learn.db",
                 kept = moved.config / "tavori-learn.db.before-restore.bak";
  auto prepare = [&] {
    // Each run starts from the default database and no kept copy.
    make_collection(database, "default");
    fs::remove(kept);
  };
  auto check = [&](bool killed) {
    const std::string deck = deck_of(database);
    if (!killed) {
      // A complete move puts the moved database in place and keeps the old default as the .bak
      // copy.
      EXPECT_EQ(deck, "moved");
      EXPECT_EQ(deck_of(kept), "default");
      return;
    }
    EXPECT_TRUE(deck == "default" || deck == "moved") << deck;
    if (fs::exists(kept)) {
      EXPECT_EQ(deck_of(kept), "default");
    }
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(moved.config)) {
      const std::string name = entry.path().filename().string();
      // The check's own reads of the two databases open their logs.
      if (!name.ends_with("-wal") && !name.ends_with("-shm")) names.insert(name);
    }
    names.erase("tavori-learn.db");
    names.erase("tavori-learn.db.before-restore.bak");
    // Besides the two databases and their logs, nothing the move made may be left in the config
    // folder.
    EXPECT_EQ(names, std::set<std::string>{});
  };
  kill_before_every_step(
      moved.home, prepare, [&](TesthostProcess& host) { host.call("restore_storage_files", moved.back); }, check);
}

// Rollback puts the kept default copy back over the moved database. After a kill, either database
// may be in place, but whole.
TEST(KilledMoveBack, ItsRollbackLeavesTheMovedOrTheKeptDatabaseWhole) {
  testing::TempDir dir;
  const MovedBack moved = moved_collection(dir / "home");
  const fs::path database = moved.config / "tavori-learn.db",
                 kept = moved.config / "tavori-learn.db.before-restore.bak";
  auto prepare = [&] {
    make_collection(database, "moved");
    make_collection(kept, "default");
  };
  const Json args = {{"targetDatabase", database.string()}};
  auto check = [&](bool killed) {
    const std::string deck = deck_of(database);
    if (killed) {
      EXPECT_TRUE(deck == "default" || deck == "moved") << deck;
    } else {
      EXPECT_EQ(deck, "default");
    }
    // The kept copy must still read as "default" whether or not the rollback ran to its end.
    EXPECT_EQ(deck_of(kept), "default");
  };
  kill_before_every_step(
      moved.home, prepare, [&](TesthostProcess& host) { host.call("rollback_default_database", args); }, check);
}

// A kept copy that is a FIFO or a folder cannot be restored. The rollback must fail, name the kept
// path and leave the moved database untouched.
TEST(MoveBackRollback, AKeptCopyThatCannotBeReadLeavesTheDatabaseInPlaceAndSaysWhy) {
  testing::ShellFixture shell;
  const fs::path config = shell.dir() / "config";
  const fs::path database = config / "tavori-learn.db", kept = config / "tavori-learn.db.before-restore.bak";
  struct Case {
    const char* name;
    std::function<void()> plant;
  };
  const std::vector<Case> cases = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(kept.c_str(), 0600), 0); }},
      {"a folder", [&] { fs::create_directories(kept / "inner"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_collection(database, "moved");
    fs::remove_all(kept);
    c.plant();
    const IpcResponse answer = shell.call("rollback_default_database", {{"targetDatabase", database.string()}});
    EXPECT_NE(answer.status, 200);
    EXPECT_NE(answer.body.find("Datenbank-Backup konnte nicht wiederhergestellt werden"), std::string::npos)
        << answer.body;
    EXPECT_NE(answer.body.find(kept.string()), std::string::npos) << answer.body;
    EXPECT_EQ(deck_of(database), "moved");
    // Clears the planted FIFO or folder so the next case starts without it.
    fs::remove_all(kept);
  }
}

}  // namespace
}  // namespace tz
