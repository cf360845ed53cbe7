// A restore killed at any moment, then the program started again: rows and images agree (the old
// collection or the new one, never a mixture), the database is sound, and export and restore work.

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

#include "backup/live_folder.h"
#include "backup/restore.h"
#include "backup/restore_fixture.h"
#include "backup/restore_journal.h"
#include "support/folder_watch.h"
#include "support/kill_moments.h"
#include "support/testhost_process.h"

namespace tz::backup::restore_test {
namespace {

constexpr int kDecks = 4;
constexpr int kCardsPerDeck = 30;  // 120 card images and 4 covers
constexpr int kKills = 10;
constexpr const char* kStamp = "2026-12-14T14:53:23.123Z";

struct Place {
  fs::path database;
  fs::path media;
  fs::path covers;
  fs::path root() const { return database.parent_path(); }
};

// Both collections use the same ids and image names; only the bytes and the deck names tell them
// apart, so old rows beside new images show.
std::string image_bytes(char tag, const std::string& relative_path) {
  return std::string(1, tag) + ":" + relative_path + ":" + std::string(4000 + relative_path.size() * 37, tag);
}

void fill_tagged(const Place& place, char tag) {
  fs::create_directories(place.root());
  tz::testing::create_database(place.database);
  std::string sql = "BEGIN;";
  for (int d = 0; d < kDecks; ++d) {
    std::string deck = "d" + std::to_string(d), cover = "deck-covers/cover-" + std::to_string(d) + ".png";
    sql +=
        "INSERT INTO decks (id, name, description, created_at, cover_path, cover_mime_type, cover_original_name, "
        "sort_order) VALUES ('" +
        deck + "', 'Deck " + tag + " " + std::to_string(d) + "', '', '2026-02-01T00:00:00.000Z', '" + cover +
        "', 'image/png', 'c.png', " + std::to_string(d) + ");";
    tz::testing::write_file(place.covers / fs::path(cover).filename(), image_bytes(tag, cover));
    for (int c = 0; c < kCardsPerDeck; ++c) {
      std::string card = deck + "-" + std::to_string(c), image = "media/img-" + card + ".png";
      sql +=
          "INSERT INTO cards (id, deck_id, front, back, created_at) VALUES ('" + card + "', '" + deck +
          "', 'front', 'back', '2026-03-01T00:00:00.000Z');"
          "INSERT INTO card_media (id, card_id, side, relative_path, mime_type, original_name, sort_order) VALUES ('m" +
          card + "', '" + card + "', 'front', '" + image + "', 'image/png', 'x.png', 0);";
      tz::testing::write_file(place.media / fs::path(image).filename(), image_bytes(tag, image));
    }
  }
  db::Connection connection(place.database.string(), SQLITE_OPEN_READWRITE);
  connection.exec(sql + "COMMIT;");
}

fs::path export_all(const Place& place, const fs::path& target) {
  write_backup_snapshot(place.database.string(), place.media.string(), place.covers.string(), target.string(),
                        "2026-12-14T10:00:00.000Z", std::nullopt);
  return target;
}

std::string single_text(db::Connection& connection, const std::string& sql) {
  db::Statement statement = connection.prepare(sql);
  return statement.step() ? render_value(statement.handle(), 0) : "";
}

// Checks that every image a row names is there with the bytes of its deck's collection; returns
// each deck's collection tag.
std::map<std::string, char> check_agreement(const Place& place) {
  std::map<std::string, char> tags;
  db::Connection connection(place.database.string(), SQLITE_OPEN_READONLY);
  EXPECT_EQ(single_text(connection, "PRAGMA integrity_check"), "T'ok'");
  EXPECT_EQ(single_text(connection, "SELECT count(*) FROM card_media"), "I" + std::to_string(kDecks * kCardsPerDeck));
  EXPECT_EQ(single_text(connection, "SELECT count(*) FROM sqlite_master WHERE name = 'tavori_restore_commit'"), "I0");
  db::Statement decks = connection.prepare("SELECT id, name, cover_path FROM decks");
  while (decks.step()) {
    std::string name = decks.text("name");
    tags[decks.text("id")] = name.at(5);
    std::string cover = decks.text("cover_path");
    fs::path file = place.covers / fs::path(cover).filename();
    EXPECT_TRUE(fs::exists(file)) << cover;
    if (fs::exists(file)) {
      EXPECT_EQ(tz::testing::read_file(file), image_bytes(name.at(5), cover)) << cover;
    }
  }
  db::Statement images = connection.prepare(
      "SELECT m.relative_path AS path, d.id AS deck FROM card_media m JOIN cards c ON c.id = m.card_id "
      "JOIN decks d ON d.id = c.deck_id");
  while (images.step()) {
    std::string path = images.text("path");
    fs::path file = place.media / fs::path(path).filename();
    EXPECT_TRUE(fs::exists(file)) << path;
    if (fs::exists(file)) {
      EXPECT_EQ(tz::testing::read_file(file), image_bytes(tags[images.text("deck")], path)) << path;
    }
  }
  EXPECT_EQ(tags.size(), static_cast<std::size_t>(kDecks));
  return tags;
}

std::map<std::string, char> all_tagged(char tag) {
  std::map<std::string, char> tags;
  for (int d = 0; d < kDecks; ++d) tags["d" + std::to_string(d)] = tag;
  return tags;
}

// What a kill between the journal's link and its rename leaves.
fs::path cut_off_journal(const fs::path& database) {
  return database.parent_path() / ("." + restore_journal_name(database) + ".k3j5h2abcdef.tmp");
}

// Nothing of the interrupted restore is left: no journal, no set-aside folder, no staging folder,
// no partial safety backup.
void expect_no_leftovers(const Place& place, const fs::path& temp) {
  EXPECT_FALSE(fs::exists(restore_journal_path(place.database)));
  EXPECT_FALSE(fs::exists(cut_off_journal(place.database)));
  EXPECT_FALSE(fs::exists(fresh_database_path(place.database)));
  EXPECT_FALSE(fs::exists(fresh_database_path(place.database).string() + "-journal"));
  EXPECT_FALSE(fs::exists(set_aside_path(place.media)));
  EXPECT_FALSE(fs::exists(set_aside_path(place.covers)));
  EXPECT_TRUE(staging_roots(temp).empty());
  for (const auto& entry : fs::directory_iterator(place.root())) {
    std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.starts_with(".tavori-learn-before-restore-") && name.ends_with(".tmp")) << name;
  }
}

struct KillPoint {
  const char* label;
  std::string scope;
  std::function<void(RestoreHooks&, const std::function<void()>& die)> arm;
  bool committed;
};

std::vector<KillPoint> kill_points() {
  std::vector<KillPoint> points;
  auto simple = [](std::function<void()> RestoreHooks::*hook) {
    return [hook](RestoreHooks& hooks, const std::function<void()>& die) { hooks.*hook = die; };
  };
  auto activation = [](int at) {
    return [at](RestoreHooks& hooks, const std::function<void()>& die) {
      hooks.before_activation_step = [at, die](const StagedRestore&, int step) {
        if (step == at) die();
      };
    };
  };
  for (std::string scope : {"all", "deck"}) {
    points.push_back({"after validation", scope, simple(&RestoreHooks::after_validation), false});
    points.push_back({"after the safety backup", scope, simple(&RestoreHooks::after_safety_backup), false});
    points.push_back({"after staging", scope, simple(&RestoreHooks::after_staging), false});
    for (int step = 1; step <= (scope == "all" ? 4 : 2); ++step) {
      points.push_back({"before activation step", scope, activation(step), false});
    }
    points.push_back({"before the commit", scope,
                      [](RestoreHooks& hooks, const std::function<void()>& die) {
                        hooks.before_commit = [die](db::Connection&) { die(); };
                      },
                      false});
    points.push_back({"after the commit", scope, simple(&RestoreHooks::after_commit), true});
  }
  // Inside the building of the new database file and its rename onto the live one.
  const std::pair<const char*, ReplacementStep> replacement[] = {
      {"the new file's schema written", ReplacementStep::schema_written},
      {"the new file's rows written", ReplacementStep::rows_written},
      {"the new file synced", ReplacementStep::file_synced},
      {"the live file out of write-ahead mode", ReplacementStep::live_prepared},
      {"the new file renamed onto the live one", ReplacementStep::live_replaced},
  };
  for (const auto& entry : replacement) {
    // A copy, not a structured binding: clang 14 cannot capture those.
    const ReplacementStep at = entry.second;
    points.push_back({entry.first, "all",
                      [at](RestoreHooks& hooks, const std::function<void()>& die) {
                        hooks.at_replacement_step = [at, die](ReplacementStep step) {
                          if (step == at) die();
                        };
                      },
                      at == ReplacementStep::live_replaced});
  }
  return points;
}

// Runs the restore in a child killed where `arm` says.
void kill_restore(const RestoreRequest& request,
                  const std::function<void(RestoreHooks&, const std::function<void()>&)>& arm) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    RestoreHooks hooks;
    arm(hooks, [] { ::raise(SIGKILL); });
    try {
      restore_backup(request, hooks);
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the restore ended with " << status;
}

// A live collection tagged 'A' and a source tagged 'B' in a folder of their own, with a temporary folder
// of their own for the restore's staging.
struct TaggedCollections {
  tz::testing::TempDir dir;
  fs::path temp = dir / "tmp";
  ScopedTempFolder temp_folder{temp};
  Place live{dir / "live/tavori-learn.db", dir / "live/media", dir / "live/deck-covers"};
  Place source{dir / "source/tavori-learn.db", dir / "source/media", dir / "source/deck-covers"};
  TaggedCollections() {
    fill_tagged(live, 'A');
    fill_tagged(source, 'B');
  }
};

// Kills the restore just before its commit, or just after it.
void kill_around_commit(const RestoreRequest& request, bool committed) {
  kill_restore(request, [committed](RestoreHooks& hooks, const std::function<void()>& die) {
    if (committed) {
      hooks.after_commit = die;
    } else {
      hooks.before_commit = [die](db::Connection&) { die(); };
    }
  });
}

TEST(RestoreKillTest, AKillAtEveryStepBoundaryIsSettledAtTheNextStart) {
  for (const KillPoint& point : kill_points()) {
    SCOPED_TRACE(std::string(point.label) + " (" + point.scope + ")");
    TaggedCollections collections;
    const fs::path &dir = collections.dir.path(), &temp = collections.temp;
    const Place &live = collections.live, &source = collections.source;
    fs::path archive = dir / "b.tavori";
    if (point.scope == "all") {
      export_all(source, archive);
    } else {
      write_backup_snapshot(source.database.string(), source.media.string(), source.covers.string(), archive.string(),
                            "2026-12-14T10:00:00.000Z", std::string("d1"));
    }
    RestoreRequest request{archive.string(), live.database.string(), live.media.string(), live.covers.string(), kStamp};
    // What an earlier kill while the safety backup was written would have left.
    tz::testing::write_file(live.root() / ".tavori-learn-before-restore-2026-12-13T10-00-00-000Z.tavori.k3j5h2.tmp",
                            "PK");
    // What an earlier kill while the journal was written would have left.
    tz::testing::write_file(cut_off_journal(live.database), "{\"token\":\"9f");

    kill_restore(request, point.arm);
    if (::testing::Test::HasFatalFailure()) return;

    finish_interrupted_restore(live.database.string(), live.media, live.covers);
    expect_no_leftovers(live, temp);
    std::map<std::string, char> expected = all_tagged('A');
    if (point.committed) {
      if (point.scope == "all")
        expected = all_tagged('B');
      else
        expected["d1"] = 'B';
    }
    EXPECT_EQ(check_agreement(live), expected);

    // Export and restore work again.
    export_all(live, dir / "after.tavori");
    EXPECT_EQ(restore_error(request), "");
    check_agreement(live);
  }
}

std::string finish_error(const Place& place) {
  try {
    finish_interrupted_restore(place.database.string(), place.media, place.covers);
    return "";
  } catch (const CommandError& error) {
    return error.what();
  }
}

struct PlantAfterKill {
  const char* label;
  bool committed;  // killed after the commit, else before it
  std::function<void(const Place&, const fs::path& outside)> plant;
  std::string message;                                             // of the first start; empty: it settles
  std::function<void(const Place&)> repair = [](const Place&) {};  // before a second start
};

// A kill leaves a journal and set-aside folders; before the next start a neighbour swaps what that
// start settles for links leading out of the data folder. The start follows none of them: it
// settles beneath what it opened, or refuses and settles once the folder is back.
TEST(RestoreKillTest, LinksPlantedAfterAKillLeadTheNextStartNowhereOutside) {
  auto swap_folders_aside = [](const Place& place, const fs::path& outside) {
    for (const fs::path& live : {place.media, place.covers}) {
      fs::remove_all(set_aside_path(live));
      fs::create_directory_symlink(outside / "images", set_aside_path(live));
    }
  };
  auto swap_database_folder = [](const Place& place, const fs::path& outside) {
    fs::rename(place.root(), place.root().string() + "-moved");
    fs::create_directory_symlink(outside, place.root());
  };
  auto put_database_folder_back = [](const Place& place) {
    fs::remove(place.root());
    fs::rename(place.root().string() + "-moved", place.root());
  };
  const std::string refused =
      "Unterbrochene Wiederherstellung konnte nicht abgeschlossen werden: Too many levels of "
      "symbolic links";
  const std::vector<PlantAfterKill> plants = {
      {"the set-aside folders swapped for links", true, swap_folders_aside, ""},
      {"the database folder swapped for a link before the commit", false, swap_database_folder, refused,
       put_database_folder_back},
      {"the database folder swapped for a link after the commit", true, swap_database_folder, refused,
       put_database_folder_back},
  };
  for (const PlantAfterKill& plant : plants) {
    SCOPED_TRACE(plant.label);
    TaggedCollections collections;
    const fs::path &dir = collections.dir.path(), &temp = collections.temp;
    const Place &live = collections.live, &source = collections.source;
    fs::path archive = export_all(source, dir / "b.tavori");
    const fs::path outside = dir / "outside";
    tz::testing::write_file(outside / "images" / "img-d0-0.png", "OUTSIDE-IMAGE");
    tz::testing::write_file(outside / "tavori-learn.db", "OUTSIDE-SECRET");

    RestoreRequest request{archive.string(), live.database.string(), live.media.string(), live.covers.string(), kStamp};
    kill_around_commit(request, plant.committed);
    ASSERT_TRUE(fs::exists(restore_journal_path(live.database)));
    plant.plant(live, outside);
    const auto outside_before = tz::testing::snapshot(outside);
    tz::testing::FolderWatch watch(outside), watch_images(outside / "images");

    EXPECT_EQ(finish_error(live), plant.message);
    EXPECT_EQ(watch.seen(), std::vector<std::string>());
    EXPECT_EQ(watch_images.seen(), std::vector<std::string>());
    EXPECT_EQ(tz::testing::snapshot(outside), outside_before);
    plant.repair(live);
    EXPECT_EQ(finish_error(live), "");
    expect_no_leftovers(live, temp);
    EXPECT_EQ(check_agreement(live), all_tagged(plant.committed ? 'B' : 'A'));
  }
}

// After a kill, the restore command's check opens the folders, and then the data folder is swapped for
// a link to a folder that looks like one, journal and set-aside folders included. The restore settles
// the killed one and does its own beneath what the check opened.
TEST(RestoreKillTest, ARestoreAfterAKillSettlesBeneathTheFoldersItsCheckOpened) {
  for (bool committed : {false, true}) {
    SCOPED_TRACE(committed ? "killed after the commit" : "killed before the commit");
    TaggedCollections collections;
    const fs::path &dir = collections.dir.path(), &temp = collections.temp;
    const Place &live = collections.live, &source = collections.source;
    fs::path archive = export_all(source, dir / "b.tavori");
    RestoreRequest request{archive.string(), live.database.string(), live.media.string(), live.covers.string(), kStamp};
    kill_around_commit(request, committed);

    std::error_code error;
    request.database_folder = open_database_folder(live.database, error);
    ASSERT_FALSE(error) << error.message();
    request.card_media_folder = live_folder_at(live.media);
    request.deck_cover_folder = live_folder_at(live.covers);
    const fs::path outside = dir / "outside";
    for (const char* folder : {"media", "deck-covers", "media.before-restore", "deck-covers.before-restore"})
      tz::testing::write_file(outside / folder / "img-d0-0.png", "OUTSIDE-IMAGE");
    tz::testing::write_file(outside / "tavori-learn.db", "OUTSIDE-SECRET");
    tz::testing::write_file(outside / "tavori-learn.db.restore-journal",
                            tz::testing::read_file(restore_journal_path(live.database)));
    fs::rename(live.root(), dir / "live-moved");
    fs::create_directory_symlink(outside, live.root());
    const auto outside_before = tz::testing::snapshot(outside);
    tz::testing::FolderWatch watch(outside), watch_media(outside / "media"),
        watch_aside(outside / "media.before-restore");

    EXPECT_EQ(restore_error(request), "");
    EXPECT_EQ(watch.seen(), std::vector<std::string>());
    EXPECT_EQ(watch_media.seen(), std::vector<std::string>());
    EXPECT_EQ(watch_aside.seen(), std::vector<std::string>());
    EXPECT_EQ(tz::testing::snapshot(outside), outside_before);
    fs::remove(live.root());
    fs::rename(dir / "live-moved", live.root());
    expect_no_leftovers(live, temp);
    EXPECT_EQ(check_agreement(live), all_tagged('B'));
  }
}

// A writer killed while the new database was built leaves its write-ahead log beside the live file;
// SQLite would read that log as the new file's own.
TEST(RestoreKillTest, ALogLeftByAKilledWriterNeverReachesTheNewDatabase) {
  TaggedCollections collections;
  const fs::path& dir = collections.dir.path();
  const Place &live = collections.live, &source = collections.source;
  fs::path archive = export_all(source, dir / "b.tavori");
  const fs::path log = live.database.string() + "-wal";

  RestoreHooks hooks;
  hooks.at_replacement_step = [&](ReplacementStep step) {
    if (step != ReplacementStep::rows_written) return;
    pid_t writer = ::fork();
    if (writer == 0) {
      db::Connection connection(live.database.string(), SQLITE_OPEN_READWRITE);
      connection.apply_standard_settings();
      connection.exec("PRAGMA wal_autocheckpoint = 0");
      connection.exec("UPDATE cards SET front = 'killed writer'; UPDATE decks SET name = 'Deck W'");
      ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GT(fs::file_size(log), 0u);
  };
  RestoreRequest request{archive.string(), live.database.string(), live.media.string(), live.covers.string(), kStamp};
  ASSERT_EQ(restore_error(request, hooks), "");

  EXPECT_FALSE(fs::exists(log) && fs::file_size(log) > 0);
  EXPECT_EQ(check_agreement(live), all_tagged('B'));
  db::Connection connection(live.database.string(), SQLITE_OPEN_READONLY);
  EXPECT_EQ(single_text(connection, "SELECT count(*) FROM cards WHERE front = 'killed writer'"), "I0");
}

// The host is killed at moments spread over restores through its own command, and started again;
// its first database open settles what the kill left.
TEST(RestoreKillTest, KillsSpreadOverARestoreNeverCostAnImage) {
  tz::testing::TempDir dir;
  fs::path home = dir / "home";
  fs::path temp = tz::testing::TesthostProcess::temp_folder(home);
  fs::path config = tz::testing::TesthostProcess::config_folder(home);
  fs::path data = tz::testing::TesthostProcess::data_folder(home);
  Place live{config / "tavori-learn.db", data / "media", data / "deck-covers"};
  Place scratch{dir / "scratch/tavori-learn.db", dir / "scratch/media", dir / "scratch/deck-covers"};
  fill_tagged(live, 'A');
  fill_tagged(scratch, 'B');
  std::map<char, fs::path> archives = {{'A', export_all(live, dir / "a.tavori")},
                                       {'B', export_all(scratch, dir / "b.tavori")}};

  auto restore_args = [&](char tag) {
    return Json{{"sourcePath", archives[tag].string()},
                {"databasePath", live.database.string()},
                {"cardMediaPath", live.media.string()},
                {"deckCoverPath", live.covers.string()},
                {"safetyExportedAt", kStamp}};
  };
  // The archives and the export lie outside the host's folders: each run of the host gets them
  // through its dialogs, as the page does.
  auto start_host = [&] {
    auto started = std::make_unique<tz::testing::TesthostProcess>(home);
    started->script_dialogs({{"open", Json::array({archives['A'].string(), archives['B'].string()})},
                             {"save", Json::array({(dir / "export.tavori").string()})}});
    for (const char* operation : {"plugin:dialog|open", "plugin:dialog|open", "plugin:dialog|save"}) {
      EXPECT_EQ(started->call(operation, {{"title", "Backup"}}).status, 200) << operation;
    }
    return started;
  };

  // One whole restore gives the span the kills are spread over.
  auto host = start_host();
  auto begin = std::chrono::steady_clock::now();
  ASSERT_EQ(host->call("restore_tavori_learn_backup", restore_args('B')).status, 200);
  auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
  char current = 'B';

  std::map<char, int> outcomes;
  const std::vector<std::chrono::microseconds> moments = tz::testing::kill_moments(span, kKills);
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    char wanted = current == 'A' ? 'B' : 'A';
    std::thread restore([&host, args = restore_args(wanted)] { host->call("restore_tavori_learn_backup", args); });
    std::this_thread::sleep_for(moments[kill]);
    host->kill_now();
    restore.join();

    host = start_host();
    Json load = {{"db", "sqlite:tavori-learn.db"}};
    ASSERT_EQ(host->call("plugin:sql|load", load).status, 200);
    ASSERT_EQ(host->call("plugin:sql|close", Json::object()).status, 200);
    expect_no_leftovers(live, temp);
    std::map<std::string, char> tags = check_agreement(live);
    ASSERT_TRUE(tags == all_tagged('A') || tags == all_tagged('B'));
    current = tags.begin()->second;
    ++outcomes[current == wanted ? 'n' : 'o'];

    Json exported = {{"databasePath", live.database.string()},
                     {"cardMediaPath", live.media.string()},
                     {"deckCoverPath", live.covers.string()},
                     {"targetPath", (dir / "export.tavori").string()},
                     {"exportedAt", "2026-12-15T10:00:00.000Z"}};
    auto answer = host->call("export_tavori_learn_backup", exported);
    EXPECT_EQ(answer.status, 200) << answer.body;
  }
  char wanted = current == 'A' ? 'B' : 'A';
  auto answer = host->call("restore_tavori_learn_backup", restore_args(wanted));
  EXPECT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(check_agreement(live), all_tagged(wanted));
  std::cout << "kills that kept the old collection: " << outcomes['o']
            << ", that brought the new one: " << outcomes['n'] << "\n";
}

// Images of the rows whose bytes are not those of `tag`'s collection (or that are missing).
int disagreements(const Place& place, char tag) {
  db::Connection connection(place.database.string(), SQLITE_OPEN_READONLY);
  db::Statement images = connection.prepare("SELECT relative_path AS path FROM card_media");
  int wrong = 0;
  while (images.step()) {
    fs::path file = place.media / fs::path(images.text("path")).filename();
    if (!fs::exists(file) || tz::testing::read_file(file) != image_bytes(tag, images.text("path"))) ++wrong;
  }
  return wrong;
}

// Runs `work` in a child whose `folder` is a fresh tmpfs of `size`, in a mount namespace of its
// own; answers what `work` returned, or nullopt when this system lets the test mount nothing.
std::optional<std::string> on_small_disk(const fs::path& folder, const char* size,
                                         const std::function<std::string()>& work) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return std::nullopt;
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    uid_t uid = ::getuid();
    gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWNS) != 0) {
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(3);
      tz::testing::write_file("/proc/self/setgroups", "deny");
      tz::testing::write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
      tz::testing::write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(3);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) != 0) ::_exit(3);
    std::string answer = work();
    ::write(pipe_ends[1], answer.data(), answer.size());
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  std::string answer;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    answer.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return answer;
}

TEST(RestoreOnAFullDisk, SaysThereIsNoSpaceLeftAndKeepsTheOldImages) {
  tz::testing::TempDir dir;
  fs::path temp = dir / "tmp";
  ScopedTempFolder temp_folder{temp};
  fs::path disk = dir / "disk";
  fs::create_directories(disk);
  Place live{dir / "db/tavori-learn.db", disk / "media", disk / "deck-covers"};
  Place source{dir / "source/tavori-learn.db", dir / "source/media", dir / "source/deck-covers"};
  fill_tagged(source, 'B');
  fs::path archive = export_all(source, dir / "b.tavori");

  // Room for the live images, not for the backup's beside them.
  auto answer = on_small_disk(disk, "1400k", [&] {
    fill_tagged(live, 'A');
    std::string message =
        restore_error({archive.string(), live.database.string(), live.media.string(), live.covers.string(), kStamp});
    return message + "\n" + std::to_string(disagreements(live, 'A'));
  });
  if (!answer) GTEST_SKIP() << "this system lets the test mount no small file system";
  std::string message = answer->substr(0, answer->rfind('\n'));
  EXPECT_EQ(message.rfind("Restore-Dateien konnten nicht aktiviert werden: Datei konnte nicht kopiert werden (" +
                              (temp / "tavori-learn-restore-").string(),
                          0),
            0u)
      << message;
  EXPECT_TRUE(message.ends_with("): No space left on device")) << message;
  EXPECT_EQ(answer->substr(answer->rfind('\n') + 1), "0");
}

}  // namespace
}  // namespace tz::backup::restore_test
