/*
 * Drives the export command through the command table, as a dispatcher would. ArgumentReader
 * decodes a Json argument object, and the handler writes a .tavori archive and answers with the
 * target path and the counts. Tests cover deck scope against all decks, links at the target being
 * replaced rather than written through (including a thread that keeps swapping a link in), and
 * argument errors that must fail before the exports folder is created.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "backup/export_fixture.h"
#include "commands/dispatch_command.h"
#include "common/command_error.h"
#include "common/json.h"

namespace tz::backup {
namespace {

using namespace test_archive;

constexpr const char* kCommand = "export_tavori_learn_backup";

// Looks the handler up by its registered name, so argument decoding is the command's own.
Json run_export(const Json& args) { return find_command(kCommand)->handler(ArgumentReader(kCommand, args)); }

std::string export_failure(const Json& args) {
  try {
    run_export(args);
  } catch (const CommandError& error) {
    return error.what();
  }
  // This text never matches an expected message, so an export that should have failed shows up as
  // a mismatch.
  return "<no failure>";
}

// Builds the five keys every export needs. deckId is left out, which the MissingOrNull test shows
// means all decks.
Json arguments(const Installation& installation, const std::filesystem::path& target) {
  return Json{{"databasePath", installation.database.string()},
              {"cardMediaPath", installation.media.string()},
              {"deckCoverPath", installation.covers.string()},
              {"targetPath", target.string()},
              {"exportedAt", "2026-12-14T10:00:00.000Z"}};
}

std::string scope_of(const std::filesystem::path& archive) {
  return Json::parse(read_archive(archive).bytes.at("manifest.json")).at("scope");
}

TEST(ExportCommand, AnswersWithTheCountsInOrderAndThePathAsPassed) {
  Installation installation;
  fill_collection(installation);
  // A target whose folders do not exist yet, written with a redundant separator.
  const std::string target = (installation.dir / "new" / "folder").string() + "//anatomie.tavori";
  Json args = arguments(installation, target);
  args["deckId"] = "d-anat";

  Json answer = run_export(args);

  // For d-anat: one deck, note and card, and reviews r-1 and r-3. Two media are counted, c1.webp
  // and a.png, because nm-anat's "a.png" and cm-anat's "media/a.png" are one entry. dump() also
  // fixes the key order, and targetPath keeps the "//" as passed.
  EXPECT_EQ(answer.dump(), R"({"targetPath":")" + target +
                               R"(","deckCount":1,"noteCount":1,"cardCount":1,"reviewCount":2,"mediaCount":2})");
  EXPECT_EQ(scope_of(target), "deck");
}

TEST(ExportCommand, MissingOrNullDeckIdExportsAllDecks) {
  Installation installation;
  fill_collection(installation);
  // An absent deckId and a JSON null must both select all three decks.
  for (bool with_null : {false, true}) {
    SCOPED_TRACE(with_null);
    const auto target = installation.exports / (with_null ? "null.tavori" : "missing.tavori");
    Json args = arguments(installation, target);
    if (with_null) args["deckId"] = nullptr;
    EXPECT_EQ(run_export(args).at("deckCount"), 3);
    EXPECT_EQ(scope_of(target), "all");
  }
}

// A link at the target's name that no scope check resolved (one planted after the check) is replaced by
// the archive, never written through: the file it points to, anywhere, stays as it was. Links the page's
// scope resolves are followed by that check (export_target_test).
TEST(ExportCommand, ALinkAtTheTargetIsReplacedNotWrittenThrough) {
  namespace fs = std::filesystem;
  Installation installation;
  fill_collection(installation);
  const fs::path links = installation.dir / "links";
  fs::create_directories(links / "real");
  tz::testing::write_file(installation.dir / "outside.tavori", "outside");
  // Links at the target: an absolute one to an existing file, a relative chain through it, one
  // dangling into "real", and one leaving the links folder.
  fs::create_symlink(links / "real/existing.tavori", links / "to-existing.tavori");
  fs::create_symlink("to-existing.tavori", links / "chain.tavori");
  fs::create_symlink("real/new.tavori", links / "dangling.tavori");
  fs::create_symlink(installation.dir / "outside.tavori", links / "to-outside.tavori");
  for (const char* name : {"to-existing.tavori", "chain.tavori", "dangling.tavori", "to-outside.tavori"}) {
    SCOPED_TRACE(name);
    // Rewritten before every round, so each round checks that its own export left the file alone.
    tz::testing::write_file(links / "real/existing.tavori", "old archive");
    run_export(arguments(installation, links / name));
    EXPECT_FALSE(fs::is_symlink(links / name));
    EXPECT_EQ(scope_of(links / name), "all");
    EXPECT_EQ(tz::testing::read_file(links / "real/existing.tavori"), "old archive");
    EXPECT_EQ(tz::testing::read_file(installation.dir / "outside.tavori"), "outside");
  }
  // The dangling link's target is never created.
  EXPECT_FALSE(fs::exists(links / "real/new.tavori"));
  // The one remaining entry is existing.tavori.
  EXPECT_EQ(std::distance(fs::directory_iterator(links / "real"), fs::directory_iterator()), 1);  // no temporary left
}

// A link put at the target's name and taken away again, over and over while exports run: the file it
// points to is never written.
TEST(ExportCommand, ALinkSwappedInAtTheTargetWhileExportsRunNeverCarriesTheArchiveOut) {
  namespace fs = std::filesystem;
  Installation installation;
  fill_collection(installation);
  const fs::path outside = installation.dir / "outside.tavori";
  const fs::path target = installation.exports / "swapped.tavori";
  fs::create_directories(installation.exports);
  tz::testing::write_file(outside, "outside");
  std::atomic<bool> done{false};
  // Repeatedly renames a fresh link to the outside file over the target. rename replaces the
  // target in one step, and errors are ignored because the exports race with it.
  std::thread swapper([&] {
    const fs::path link = installation.exports / "link.tmp";
    while (!done) {
      std::error_code ignored;
      fs::remove(link, ignored);
      fs::create_symlink(outside, link, ignored);
      fs::rename(link, target, ignored);
    }
  });
  // Whether a round succeeds or fails depends on timing, so results are ignored. Only the outside
  // file is checked.
  for (int round = 0; round < 20; ++round) export_failure(arguments(installation, target));
  done = true;
  swapper.join();
  EXPECT_EQ(tz::testing::read_file(outside), "outside");
}

TEST(ExportCommand, BadArgumentsFailBeforeAnythingIsTouched) {
  Installation installation;
  fill_collection(installation);
  const auto target = installation.exports / "x.tavori";
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    std::string message;
  };
  // Decoding errors name the key and the JSON type found. An empty deckId decodes as a string and
  // fails only at the deck lookup.
  const Case cases[] = {
      {"deckId as a number", [](Json& a) { a["deckId"] = 5; },
       "invalid args `deckId` for command `export_tavori_learn_backup`: invalid type: integer `5`, expected a string"},
      {"missing databasePath", [](Json& a) { a.erase("databasePath"); },
       "command export_tavori_learn_backup missing required key databasePath"},
      {"targetPath null", [](Json& a) { a["targetPath"] = nullptr; },
       "invalid args `targetPath` for command `export_tavori_learn_backup`: invalid type: null, expected a string"},
      // deckId is decoded before exportedAt.
      {"deckId wrong and exportedAt missing",
       [](Json& a) {
         a["deckId"] = true;
         a.erase("exportedAt");
       },
       "invalid args `deckId` for command `export_tavori_learn_backup`: invalid type: boolean `true`, expected a "
       "string"},
      {"empty deckId", [](Json& a) { a["deckId"] = ""; }, "Das ausgewaehlte Deck wurde nicht gefunden."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json args = arguments(installation, target);
    c.change(args);
    EXPECT_EQ(export_failure(args), c.message);
    // The exports folder must still not exist, so neither decoding nor the deck lookup creates the
    // target's folders.
    EXPECT_FALSE(std::filesystem::exists(installation.exports));
  }
}

}  // namespace
}  // namespace tz::backup
