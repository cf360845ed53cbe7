// The real host with failures injected into its file calls (libfiu: open, close, read, write, fsync,
// rename, unlink, readdir, ...) during a restore, an export, a storage move and note saves. Every
// failure ends in a clear message, the host never dies, and once it is started again without
// injection the collection is exactly the one before or exactly the new one, sound and usable.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "backup/archive_reader.h"
#include "backup/restore_fixture.h"
#include "backup/write_backup_snapshot.h"
#include "database/sqlite.h"
#include "support/schema_fixture.h"
#include "support/temp_dir.h"
#include "support/testhost_process.h"

namespace tz {
namespace {

namespace fs = std::filesystem;
using testing::TesthostProcess;

constexpr const char* kPreload = "/usr/lib/fiu/fiu_run_preload.so /usr/lib/fiu/fiu_posix_preload.so";
// Two decks with a few cards each give every step its own file calls (more than one deck, more than
// one image a deck); more rows only repeat the same calls.
constexpr int kDecks = 2;
constexpr int kCardsPerDeck = 3;

// Where the failures go: one family of libfiu's points at a time, at a rate that hits it once or a few
// times in a flow, so that between them the cases fail every step (opening, reading, writing, syncing,
// listing and renaming), and one case where all of them fail now and then. The network's points stay
// out: the test talks to the host through them.
struct FaultCase {
  const char* names;  // libfiu's point names, separated by spaces
  double probability;
  unsigned seed;
};
constexpr FaultCase kFaultCases[] = {
    {"posix/io/oc/*", 0.02, 1},
    {"posix/io/oc/*", 0.1, 2},
    {"posix/io/rw/*", 0.005, 1},
    {"posix/io/rw/*", 0.05, 2},
    {"posix/io/sync/*", 0.2, 1},
    {"posix/io/sync/*", 0.5, 2},
    {"posix/io/dir/*", 0.05, 1},
    {"posix/io/dir/*", 0.3, 2},
    {"posix/io/oc/* posix/io/rw/* posix/io/sync/* posix/io/dir/*", 0.003, 3},
};

struct Place {
  fs::path database, media, covers;
};

fs::path archives(const fs::path& home) { return TesthostProcess::data_folder(home) / "archives"; }

// The folder the user picks for a storage move.
fs::path picked(const fs::path& home) { return home / "Documents"; }

// Grants the picked folder for good through the folder dialog, as the page's does, with a host
// that runs without injection.
void grant_picked(const fs::path& home) {
  fs::create_directories(picked(home));
  TesthostProcess host(home);
  host.script_dialogs({{"open", Json::array({picked(home).string()})}});
  auto answer = host.call("plugin:dialog|open", {{"title", "Ordner"}, {"directory", true}, {"recursive", true}});
  ASSERT_EQ(answer.status, 200) << answer.body;
}

// What the page's writeSavedDataRoot leaves in the bootstrap store.
void save_root(const fs::path& home, const fs::path& root) {
  testing::write_file(TesthostProcess::data_folder(home) / "storage-bootstrap.json",
                      Json{{"dataRoot", root.string()}}.dump());
}

Place live_place(const fs::path& home) {
  fs::path data = TesthostProcess::data_folder(home);
  return {TesthostProcess::config_folder(home) / "tavori-learn.db", data / "media", data / "deck-covers"};
}

void fill(const Place& place, char tag) {
  fs::create_directories(place.database.parent_path());
  testing::create_database(place.database);
  std::string sql = "BEGIN;";
  for (int d = 0; d < kDecks; ++d) {
    std::string deck = "d" + std::to_string(d), cover = "cover-" + deck + ".png";
    sql +=
        "INSERT INTO decks (id, name, description, created_at, cover_path, cover_mime_type, cover_original_name) "
        "VALUES ('" +
        deck + "', 'Deck " + tag + "', '', '2026-02-01T00:00:00.000Z', '" + cover + "', 'image/png', 'c.png');";
    testing::write_file(place.covers / cover, std::string(3000, tag) + cover);
    for (int c = 0; c < kCardsPerDeck; ++c) {
      std::string card = deck + "-" + std::to_string(c), image = "media/" + card + ".png";
      sql += "INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES ('n" + card +
             "', '" + deck +
             "', 'basic', '{}', 'x', 'x');"
             "INSERT INTO cards (id, deck_id, front, back, created_at, note_id) VALUES ('" +
             card + "', '" + deck + "', '" + tag + "', 'b', '2026-03-01T00:00:00.000Z', 'n" + card +
             "');"
             "INSERT INTO card_media (id, card_id, side, relative_path, mime_type, original_name) VALUES ('m" +
             card + "', '" + card + "', 'front', '" + image + "', 'image/png', 'x.png');";
      testing::write_file(place.media / fs::path(image).filename(), std::string(5000, tag) + image);
    }
  }
  db::Connection(place.database.string(), SQLITE_OPEN_READWRITE).exec(sql + "COMMIT;");
}

// Rows of the collection's tables and the bytes of both image folders, as one comparable text.
std::string fingerprint(const Place& place) {
  std::string text;
  db::Connection connection(place.database.string(), SQLITE_OPEN_READONLY);
  db::Statement check = connection.prepare("PRAGMA integrity_check");
  EXPECT_TRUE(check.step() && check.text("integrity_check") == "ok");
  for (const char* table : {"subject_areas", "decks", "card_notes", "cards", "card_media", "note_media", "reviews"}) {
    db::Statement rows = connection.prepare(std::string("SELECT * FROM ") + table + " ORDER BY id");
    while (rows.step()) {
      text += table;
      for (int i = 0; i < sqlite3_column_count(rows.handle()); ++i)
        text += "|" + backup::restore_test::render_value(rows.handle(), i);
      text += "\n";
    }
  }
  for (const fs::path& folder : {place.media, place.covers}) {
    std::map<std::string, std::string> files;
    if (fs::exists(folder)) {
      for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
          files[entry.path().lexically_relative(folder).string()] = testing::read_file(entry);
    }
    for (const auto& [name, bytes] : files) text += folder.filename().string() + "/" + name + "=" + bytes + "\n";
  }
  return text;
}

std::string label(const FaultCase& fault) {
  return std::string(fault.names) + " at " + std::to_string(fault.probability) + ", seed " + std::to_string(fault.seed);
}

std::vector<std::string> faults_for(const FaultCase& fault) {
  std::string enable;
  std::istringstream names(fault.names);
  for (std::string name; names >> name;)
    enable += "enable_random name=" + name + ",probability=" + std::to_string(fault.probability) + "\n";
  return {"LD_PRELOAD=" + std::string(kPreload), "FIU_PRNG_SEED=" + std::to_string(fault.seed),
          "TZ_TESTHOST_FAULTS=" + enable};
}

struct Outcomes {
  int runs = 0;
  int succeeded = 0;
  std::map<std::string, int> messages;  // the fixed part of each failure message

  void count(const testing::HostAnswer& answer) {
    ++runs;
    if (answer.status == 200) {
      ++succeeded;
      return;
    }
    EXPECT_EQ(answer.status, 400) << "the host gave no answer (it died)";
    EXPECT_FALSE(answer.body.empty());
    // A message of the program's own, not a library's text about its internals.
    for (const char* internal :
         {"std::", "basic_string", "basic_filebuf", "ios_base", "filesystem error", "bad_alloc", "json.exception"})
      EXPECT_EQ(answer.body.find(internal), std::string::npos) << answer.body;
    ++messages[answer.body.substr(0, answer.body.find(':'))];
  }
  void print(const std::string& flow) const {
    std::cout << flow << ": " << runs << " runs, " << succeeded << " succeeded";
    for (const auto& [message, count] : messages) std::cout << "\n  " << count << " x " << message;
    std::cout << "\n";
  }
};

// Runs `flow` on a fresh copy of `start` under each fault case; after each, a host started without
// injection loads the database (settling what the failure left) and `check` looks at it.
void run_with_faults(const std::string& name, const fs::path& start,
                     const std::function<testing::HostAnswer(TesthostProcess&, const fs::path& home)>& flow,
                     const std::function<void(const fs::path& home, bool succeeded)>& check) {
  Outcomes outcomes;
  for (const FaultCase& fault : kFaultCases) {
    SCOPED_TRACE(name + ", " + label(fault));
    testing::TempDir dir;
    fs::path home = dir / "home";
    fs::copy(start, home, fs::copy_options::recursive);
    grant_picked(home);
    testing::HostAnswer answer;
    {
      TesthostProcess host(home, faults_for(fault));
      answer = flow(host, home);
      outcomes.count(answer);
      std::cout << name << ", " << label(fault) << ": "
                << (answer.status == 200 ? "succeeded" : answer.body.substr(0, answer.body.find(':'))) << "\n";
      host.kill_now();
    }
    TesthostProcess host(home);
    auto loaded = host.call("plugin:sql|load", {{"db", "sqlite:tavori-learn.db"}});
    ASSERT_EQ(loaded.status, 200) << loaded.body;
    ASSERT_EQ(host.call("plugin:sql|close", Json::object()).status, 200);
    check(home, answer.status == 200);
  }
  outcomes.print(name);
  // Without a single failure the injection did not reach the host.
  EXPECT_LT(outcomes.succeeded, outcomes.runs) << name;
}

class FaultInjection : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists("/usr/lib/fiu/fiu_posix_preload.so")) FAIL() << "libfiu is missing: scripts/install-deps.sh";
    home_ = dir_ / "start";
    fill(live_place(home_), 'A');
    fs::create_directories(archives(home_));
    Place source{dir_ / "source/tavori-learn.db", dir_ / "source/media", dir_ / "source/deck-covers"};
    fill(source, 'B');
    // Inside the host's own folders, so that no dialog (whose calls could fail too) must grant them.
    backup::write_backup_snapshot(source.database.string(), source.media.string(), source.covers.string(),
                                  (dir_ / "all.tavori").string(), "2026-12-14T10:00:00.000Z", std::nullopt);
    backup::write_backup_snapshot(source.database.string(), source.media.string(), source.covers.string(),
                                  (dir_ / "deck.tavori").string(), "2026-12-14T10:00:00.000Z", std::string("d1"));
    for (const char* name : {"all.tavori", "deck.tavori"}) fs::copy_file(dir_ / name, archives(home_) / name);
    before_ = fingerprint(live_place(home_));
  }

  Json restore_args(const fs::path& home, const fs::path& archive) const {
    Place live = live_place(home);
    return {{"sourcePath", archive.string()},
            {"databasePath", live.database.string()},
            {"cardMediaPath", live.media.string()},
            {"deckCoverPath", live.covers.string()},
            {"safetyExportedAt", "2026-12-14T14:53:23.123Z"}};
  }

  // What a restore without injection makes of the starting collection.
  std::string restored(const fs::path& archive) {
    testing::TempDir dir;
    fs::copy(home_, dir / "home", fs::copy_options::recursive);
    TesthostProcess host(dir / "home");
    auto answer = host.call("restore_tavori_learn_backup",
                            restore_args(dir / "home", archives(dir / "home") / archive.filename()));
    EXPECT_EQ(answer.status, 200) << answer.body;
    return fingerprint(live_place(dir / "home"));
  }

  void restore_with_faults(const std::string& name, const std::string& archive_name) {
    auto archive_in = [&](const fs::path& home) { return archives(home) / archive_name; };
    const std::string after = restored(archive_in(home_));
    ASSERT_NE(after, before_);
    run_with_faults(
        name, home_,
        [&](TesthostProcess& host, const fs::path& home) {
          return host.call("restore_tavori_learn_backup", restore_args(home, archive_in(home)));
        },
        [&](const fs::path& home, bool succeeded) {
          std::string now = fingerprint(live_place(home));
          if (succeeded)
            EXPECT_EQ(now, after);
          else
            EXPECT_TRUE(now == before_ || now == after) << "a failed restore left a mixture";
        });
  }

  testing::TempDir dir_;
  fs::path home_;
  std::string before_;
};

TEST_F(FaultInjection, ARestoreOfAllDecksEndsWhollyOldOrWhollyNew) { restore_with_faults("restore all", "all.tavori"); }

TEST_F(FaultInjection, ARestoreOfOneDeckEndsWhollyOldOrWhollyNew) {
  restore_with_faults("restore deck", "deck.tavori");
}

TEST_F(FaultInjection, AnExportIsWholeOrAbsentAndTheCollectionUntouched) {
  run_with_faults(
      "export", home_,
      [&](TesthostProcess& host, const fs::path& home) {
        Place live = live_place(home);
        return host.call("export_tavori_learn_backup", {{"databasePath", live.database.string()},
                                                        {"cardMediaPath", live.media.string()},
                                                        {"deckCoverPath", live.covers.string()},
                                                        {"targetPath", (picked(home) / "b.tavori").string()},
                                                        {"exportedAt", "2026-12-15T10:00:00.000Z"}});
      },
      [&](const fs::path& home, bool succeeded) {
        EXPECT_EQ(fingerprint(live_place(home)), before_);
        fs::path target = picked(home) / "b.tavori";
        EXPECT_EQ(fs::exists(target), succeeded);
        if (succeeded) {
          EXPECT_EQ(backup::read_backup_archive(target.string()).data.cards.size(), kDecks * kCardsPerDeck);
        }
        if (fs::exists(picked(home))) {
          for (const auto& entry : fs::directory_iterator(picked(home))) EXPECT_EQ(entry.path().filename(), "b.tavori");
        }
      });
}

TEST_F(FaultInjection, AStorageMoveThereAndBackKeepsTheDataInUseWhole) {
  auto move_args = [](const fs::path& home) {
    Place live = live_place(home);
    return Json{{"sourceDatabase", live.database.string()},
                {"sourceMedia", live.media.string()},
                {"sourceCovers", live.covers.string()},
                {"targetRoot", (picked(home) / "TAVORI Zirer").string()}};
  };
  auto custom = [](const fs::path& home) {
    fs::path root = picked(home) / "TAVORI Zirer";
    return Place{root / "tavori-learn.db", root / "media", root / "deck-covers"};
  };
  run_with_faults(
      "storage move there", home_,
      [&](TesthostProcess& host, const fs::path& home) {
        fs::create_directories(picked(home));
        auto answer = host.call("migrate_storage_files", move_args(home));
        // The page saves the new root once the move succeeded; a copy it never saved nor opened goes at the next start.
        if (answer.status == 200) save_root(home, custom(home).database.parent_path());
        return answer;
      },
      [&](const fs::path& home, bool succeeded) {
        EXPECT_EQ(fingerprint(live_place(home)), before_);
        EXPECT_EQ(fs::exists(custom(home).database.parent_path()), succeeded);
        if (succeeded) {
          EXPECT_EQ(fingerprint(custom(home)), before_);
        }
        for (const auto& entry : fs::directory_iterator(picked(home)))
          EXPECT_EQ(entry.path().filename(), "TAVORI Zirer");
      });

  // The way back starts from a finished move whose default database has since changed.
  fs::path moved = dir_ / "moved";
  fs::copy(home_, moved, fs::copy_options::recursive);
  grant_picked(moved);
  ASSERT_EQ(TesthostProcess(moved).call("migrate_storage_files", move_args(moved)).status, 200);
  save_root(moved, custom(moved).database.parent_path());
  db::Connection(live_place(moved).database.string(), SQLITE_OPEN_READWRITE).exec("DELETE FROM decks WHERE id = 'd0'");
  run_with_faults(
      "storage move back", moved,
      [&](TesthostProcess& host, const fs::path& home) {
        Place from = custom(home), to = live_place(home);
        // The page saved the custom root after the move there.
        save_root(home, from.database.parent_path());
        return host.call("restore_storage_files", {{"sourceDatabase", from.database.string()},
                                                   {"sourceMedia", from.media.string()},
                                                   {"sourceCovers", from.covers.string()},
                                                   {"targetDatabase", to.database.string()},
                                                   {"targetMedia", to.media.string()},
                                                   {"targetCovers", to.covers.string()}});
      },
      [&](const fs::path& home, bool succeeded) {
        // The custom data stays whole and in use until the page saves the default places.
        EXPECT_EQ(fingerprint(custom(home)), before_);
        if (succeeded) {
          EXPECT_EQ(fingerprint(live_place(home)), before_);
        }
        EXPECT_FALSE(fs::exists(live_place(home).database.parent_path() / "tavori-learn.db.restore.tmp"));
      });
}

TEST_F(FaultInjection, NoteSavesAreWholeOrAbsent) {
  constexpr int kNotes = 10;
  run_with_faults(
      "note saves", home_,
      [&](TesthostProcess& host, const fs::path& home) {
        testing::HostAnswer last{200, ""};
        for (int i = 0; i < kNotes; ++i) {
          std::string id = std::to_string(i);
          auto answer = host.call("create_single_card_note", {{"databasePath", live_place(home).database.string()},
                                                              {"cardId", "new-card-" + id},
                                                              {"noteId", "new-note-" + id},
                                                              {"deckId", "d0"},
                                                              {"cardType", "basic"},
                                                              {"templateKey", "basic"},
                                                              {"contentJson", R"({"front":"F","back":"B"})"},
                                                              {"front", "F"},
                                                              {"back", "B"},
                                                              {"createdAt", "2024-05-01T10:00:00.000Z"}});
          if (answer.status != 200) last = answer;
        }
        return last;
      },
      [&](const fs::path& home, bool) {
        db::Connection connection(live_place(home).database.string(), SQLITE_OPEN_READONLY);
        db::Statement halves = connection.prepare(
            "SELECT (SELECT count(*) FROM card_notes WHERE id LIKE 'new-note-%') - "
            "(SELECT count(*) FROM cards WHERE id LIKE 'new-card-%') AS difference");
        ASSERT_TRUE(halves.step());
        EXPECT_EQ(halves.integer("difference"), 0) << "a note without its card or a card without its note";
        db::Statement check = connection.prepare("PRAGMA integrity_check");
        EXPECT_TRUE(check.step() && check.text("integrity_check") == "ok");
      });
}

}  // namespace
}  // namespace tz
