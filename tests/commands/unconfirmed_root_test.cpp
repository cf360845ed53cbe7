// A storage move's copy that the page never took into use (the host died, or the page's next steps
// failed, before it opened the database there) no longer refuses the folder for good: the next start
// or a retry to the same folder removes it. A copy the page opened, or saved as its root, and any
// folder the move did not make, stay.

#include <gtest/gtest.h>

#include <functional>

#include "support/schema_fixture.h"
#include "support/temp_dir.h"
#include "support/testhost_process.h"

namespace tz {
namespace {

namespace fs = std::filesystem;
using testing::TesthostProcess;

struct MovePlaces {
  fs::path home, picked, root;
};

Json move_args(const MovePlaces& setup) {
  fs::path config = TesthostProcess::config_folder(setup.home), data = TesthostProcess::data_folder(setup.home);
  return {{"sourceDatabase", (config / "tavori-learn.db").string()},
          {"sourceMedia", (data / "media").string()},
          {"sourceCovers", (data / "deck-covers").string()},
          {"targetRoot", setup.root.string()}};
}

MovePlaces prepare(const fs::path& dir) {
  MovePlaces setup{dir / "home", dir / "home/Documents", dir / "home/Documents/TAVORI Zirer"};
  fs::path config = TesthostProcess::config_folder(setup.home), data = TesthostProcess::data_folder(setup.home);
  fs::create_directories(config);
  testing::create_database(config / "tavori-learn.db");
  testing::write_file(data / "media/a.png", "image");
  fs::create_directories(setup.picked);
  TesthostProcess host(setup.home);
  host.script_dialogs({{"open", Json::array({setup.picked.string()})}});
  EXPECT_EQ(host.call("plugin:dialog|open", {{"title", "Ordner"}, {"directory", true}, {"recursive", true}}).status,
            200);
  return setup;
}

void save_root(const MovePlaces& setup) {
  testing::write_file(TesthostProcess::data_folder(setup.home) / "storage-bootstrap.json",
                      Json{{"dataRoot", setup.root.string()}}.dump());
}

// Opens and closes the database at the root, as the page does once it has saved the root.
void open_at_root(const TesthostProcess& host, const MovePlaces& setup) {
  Json db = {{"db", "sqlite:" + (setup.root / "tavori-learn.db").string()}};
  auto loaded = host.call("plugin:sql|load", db);
  ASSERT_EQ(loaded.status, 200) << loaded.body;
  ASSERT_EQ(host.call("plugin:sql|close", db).status, 200);
}

struct Case {
  const char* what;
  // After the move, with the host that made it.
  std::function<void(const TesthostProcess&, const MovePlaces&)> after_move;
  bool restart;
  bool copy_stays;
};

TEST(UnconfirmedRoot, AMoveTheCopyOfWhichWasNeverTakenIntoUseDoesNotRefuseTheFolder) {
  const Case cases[] = {
      {"nothing more happened, then the host died", [](const TesthostProcess&, const MovePlaces&) {}, true, false},
      {"nothing more happened, and the user tries again", [](const TesthostProcess&, const MovePlaces&) {}, false,
       false},
      {"the root was saved, then the host died", [](const TesthostProcess&, const MovePlaces& s) { save_root(s); },
       true, true},
      {"the page opened the copy, then the host died",
       [](const TesthostProcess& host, const MovePlaces& s) { open_at_root(host, s); }, true, true},
      {"the page opened the copy, and the user tries again",
       [](const TesthostProcess& host, const MovePlaces& s) { open_at_root(host, s); }, false, true},
      {"a folder of the same shape was put in its place, then the host died",
       [](const TesthostProcess&, const MovePlaces& s) {
         fs::rename(s.root, s.picked / "moved away");
         testing::write_file(s.root / "tavori-learn.db", "someone else's");
         fs::create_directories(s.root / "media");
         fs::create_directories(s.root / "deck-covers");
       },
       true, true},
      {"the user put a file of their own into it",
       [](const TesthostProcess&, const MovePlaces& s) { testing::write_file(s.root / "notes.txt", "mine"); }, true,
       true},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.what);
    testing::TempDir dir;
    MovePlaces setup = prepare(dir.path());
    auto host = std::make_unique<TesthostProcess>(setup.home);
    auto moved = host->call("migrate_storage_files", move_args(setup));
    ASSERT_EQ(moved.status, 200) << moved.body;
    test_case.after_move(*host, setup);
    if (test_case.restart) {
      host->kill_now();
      host = std::make_unique<TesthostProcess>(setup.home);
      ASSERT_EQ(host->call("plugin:path|resolve_directory", {{"directory", "appData"}}).status, 200);
      EXPECT_EQ(fs::exists(setup.root), test_case.copy_stays);
    }
    auto retried = host->call("migrate_storage_files", move_args(setup));
    if (test_case.copy_stays) {
      EXPECT_EQ(retried.status, 400);
      // With the root saved, the default places are no longer the data in use: refused before that.
      if (!fs::exists(TesthostProcess::data_folder(setup.home) / "storage-bootstrap.json")) {
        EXPECT_EQ(retried.body, "Der Zielordner existiert bereits: " + setup.root.string());
      }
      EXPECT_TRUE(fs::exists(setup.root / "tavori-learn.db"));
    } else {
      EXPECT_EQ(retried.status, 200) << retried.body;
      EXPECT_EQ(testing::read_file(setup.root / "media/a.png"), "image");
    }
  }
}

TEST(UnconfirmedRoot, AFolderTheMoveDidNotMakeIsRefusedAndLeftAsItIs) {
  testing::TempDir dir;
  MovePlaces setup = prepare(dir.path());
  testing::write_file(setup.root / "tavori-learn.db", "someone else's");
  for (int start = 0; start < 2; ++start) {
    TesthostProcess host(setup.home);
    auto answer = host.call("migrate_storage_files", move_args(setup));
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.body, "Der Zielordner existiert bereits: " + setup.root.string());
    EXPECT_EQ(testing::read_file(setup.root / "tavori-learn.db"), "someone else's");
  }
}

}  // namespace
}  // namespace tz
