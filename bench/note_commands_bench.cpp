// Times three note commands through the dispatcher's handlers against the same rows written by one
// bare SQLite transaction on a connection of its own (the commands open one per call, too), and
// prints each as a ratio. Exit code 1 when a ratio is above the target.

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "commands/dispatch_command.h"
#include "common/json.h"
#include "database/sqlite.h"
#include "support/schema_fixture.h"
#include "support/temp_dir.h"

namespace {

using tz::Json;
using Clock = std::chrono::steady_clock;

// Each round times this many calls back to back and reports their mean, so one slow call is spread
// over 300.
constexpr int kCallsPerRound = 300;
// Both sides share one running index, so one measure uses 7 rounds × 2 sides × 300 calls = 4,200
// indices, 0 to 4,199, each given to exactly one call.
constexpr int kRounds = 7;
// main returns 1 as soon as any one command's ratio exceeds this.
constexpr double kTargetRatio = 3.0;
// The cloze and image-occlusion benches build this many variants; the labels "(10 gaps)" and "(5
// masks, new image)" are written out by hand and match these values.
constexpr int kClozeGaps = 10;
constexpr int kMasks = 5;

// The best microseconds per call of each side, as measure returns it.
struct Timing {
  double command_us;
  double bare_us;
};

// next_index is taken by reference so numbering continues across rounds and across sides. Example:
// 300 calls in 60 ms give 60,000 µs / 300 = 200 µs per call.
double round_micros(const std::function<void(int)>& call, int& next_index) {
  auto start = Clock::now();
  for (int i = 0; i < kCallsPerRound; ++i) call(next_index++);
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kCallsPerRound;
}

// Rounds of both sides alternate, so that drift (a growing file, checkpoints) hits both alike; the
// fastest round of each side is its least disturbed measurement, in microseconds per call.
Timing measure(const std::function<void(int)>& command, const std::function<void(int)>& bare) {
  int next_index = 0;
  // Starting both at 1e300 lets the first round's figure replace them through std::min.
  Timing best{1e300, 1e300};
  for (int round = 0; round < kRounds; ++round) {
    // The bare side runs first in every round, the command right after it on the same, now larger,
    // file.
    best.bare_us = std::min(best.bare_us, round_micros(bare, next_index));
    best.command_us = std::min(best.command_us, round_micros(command, next_index));
  }
  return best;
}

// Goes through the handler registered under the name, as the dispatcher would, with the JSON
// arguments wrapped in an ArgumentReader.
void run_handler(const char* name, const Json& args) {
  tz::find_command(name)->handler(tz::ArgumentReader(name, args));
}

// The bare side: a connection with the program's settings, one transaction, prepared statements.
class BareTransaction {
 public:
  // BEGIN IMMEDIATE takes the write lock at the start, so the whole call is one write transaction.
  explicit BareTransaction(const std::string& path) : connection_(path, SQLITE_OPEN_READWRITE) {
    connection_.apply_standard_settings();
    connection_.exec("BEGIN IMMEDIATE");
  }
  // The statement is prepared anew on each call, and values are bound as text to parameters
  // numbered from 1.
  void run(const char* sql, const std::vector<std::string>& values) {
    auto statement = connection_.prepare(sql);
    for (std::size_t i = 0; i < values.size(); ++i) statement.bind(static_cast<int>(i + 1), values[i]);
    statement.run();
  }
  void commit() { connection_.exec("COMMIT"); }

 private:
  tz::db::Connection connection_;
};

// For example, id("card-", 42) gives "card-42".
std::string id(const char* prefix, int index) { return std::string(prefix) + std::to_string(index); }

struct Result {
  const char* name;
  Timing timing;
};

Result bench_create_single_card_note(const std::string& db) {
  auto command = [&](int i) {
    run_handler("create_single_card_note", {{"databasePath", db},
                                            {"cardId", id("card-", i)},
                                            {"noteId", id("note-", i)},
                                            {"deckId", "deck"},
                                            {"cardType", "basic"},
                                            {"templateKey", "basic"},
                                            {"contentJson", R"({"front":"Frage","back":"Antwort"})"},
                                            {"front", " Frage "},
                                            {"back", "Antwort"},
                                            {"createdAt", "2024-05-01T10:00:00.000Z"}});
  };
  // The note row is inserted before the card that refers to it through note_id, then both are
  // committed together.
  auto bare = [&](int i) {
    BareTransaction tx(db);
    tx.run("INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)",
           {id("note-", i), "deck", "basic", R"({"front":"Frage","back":"Antwort"})", "2024-05-01T10:00:00.000Z",
            "2024-05-01T10:00:00.000Z"});
    tx.run(
        "INSERT INTO cards (id, deck_id, front, back, created_at, note_id, template_key) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {id("card-", i), "deck", "Frage", "Antwort", "2024-05-01T10:00:00.000Z", id("note-", i), "basic"});
    tx.commit();
  };
  return {"create_single_card_note", measure(command, bare)};
}

// The note with its 10 gap cards is created once, outside the timing; every timed call then edits
// that same note.
Result bench_update_cloze_note(const std::string& db) {
  Json variants = Json::array();
  for (int gap = 1; gap <= kClozeGaps; ++gap) {
    variants.push_back({{"cardId", id("gap-", gap)},
                        {"templateKey", id("cloze:c", gap)},
                        {"front", "Text [...] Text"},
                        {"back", id("Antwort ", gap)}});
  }
  run_handler("create_cloze_note", {{"databasePath", db},
                                    {"noteId", "cloze-note"},
                                    {"deckId", "deck"},
                                    {"contentJson", "{}"},
                                    {"variants", variants},
                                    {"createdAt", "t"}});
  auto command = [&](int i) {
    // Only gap 1's front changes, to include the call's index, so each call writes text that
    // differs from the last.
    Json edited = variants;
    edited[0]["front"] = id("Text [...] ", i);
    run_handler("update_cloze_note", {{"databasePath", db},
                                      {"cardId", "gap-1"},
                                      {"contentJson", id("{\"v\":", i) + "}"},
                                      {"variants", std::move(edited)},
                                      {"updatedAt", "2024-06-01T08:00:00.000Z"}});
  };
  // Mirrors the command's writes: one note update plus one update per gap, 11 statements, with gap
  // 1 taking the call's text.
  auto bare = [&](int i) {
    BareTransaction tx(db);
    tx.run("UPDATE card_notes SET content_json = ?, updated_at = ? WHERE id = ? AND type = 'cloze'",
           {id("{\"v\":", i) + "}", "2024-06-01T08:00:00.000Z", "cloze-note"});
    for (int gap = 1; gap <= kClozeGaps; ++gap) {
      tx.run("UPDATE cards SET front = ?, back = ? WHERE id = ?",
             {gap == 1 ? id("Text [...] ", i) : "Text [...] Text", id("Antwort ", gap), id("gap-", gap)});
    }
    tx.commit();
  };
  return {"update_cloze_note (10 gaps)", measure(command, bare)};
}

// For example, source_asset(7) gives id "source-7" and path "media/7.png"; the -1 used at creation
// cannot clash with any call's index, which starts at 0.
Json source_asset(int i) {
  return {{"id", id("source-", i)},  {"role", "image-occlusion-source"}, {"relativePath", id("media/", i) + ".png"},
          {"mimeType", "image/png"}, {"originalName", "bild.png"},       {"sortOrder", 0}};
}

Result bench_update_image_occlusion_note(const std::string& db) {
  Json variants = Json::array();
  for (int mask = 1; mask <= kMasks; ++mask) {
    variants.push_back({{"cardId", id("mask-card-", mask)},
                        {"templateKey", id("mask:m", mask)},
                        {"front", ""},
                        {"back", id("Organ ", mask)}});
  }
  run_handler("create_image_occlusion_note", {{"databasePath", db},
                                              {"noteId", "io-note"},
                                              {"deckId", "deck"},
                                              {"contentJson", "{}"},
                                              {"asset", source_asset(-1)},
                                              {"variants", variants},
                                              {"createdAt", "t"}});
  // Each call replaces the source image with a new asset while passing the variants unchanged.
  auto command = [&](int i) {
    run_handler("update_image_occlusion_note", {{"databasePath", db},
                                                {"cardId", "mask-card-1"},
                                                {"contentJson", id("{\"v\":", i) + "}"},
                                                {"replacementAsset", source_asset(i)},
                                                {"variants", variants},
                                                {"updatedAt", "2024-06-01T08:00:00.000Z"}});
  };
  auto bare = [&](int i) {
    BareTransaction tx(db);
    tx.run("UPDATE card_notes SET content_json = ?, updated_at = ? WHERE id = ? AND type = 'image-occlusion'",
           {id("{\"v\":", i) + "}", "2024-06-01T08:00:00.000Z", "io-note"});
    // The previous source row is removed before the new one is inserted, so at most one source row
    // per note is left by the bare side.
    tx.run("DELETE FROM note_media WHERE note_id = ? AND role = 'image-occlusion-source'", {"io-note"});
    tx.run(
        "INSERT INTO note_media (id, note_id, role, relative_path, mime_type, original_name, sort_order) "
        "VALUES (?, ?, 'image-occlusion-source', ?, 'image/png', 'bild.png', 0)",
        {id("source-", i), "io-note", id("media/", i) + ".png"});
    for (int mask = 1; mask <= kMasks; ++mask) {
      tx.run("UPDATE cards SET front = ?, back = ? WHERE id = ?", {"", id("Organ ", mask), id("mask-card-", mask)});
    }
    tx.commit();
  };
  return {"update_image_occlusion_note (5 masks, new image)", measure(command, bare)};
}

}  // namespace

int main() {
  // The temporary folder and the database in it live until main returns.
  tz::testing::TempDir dir;
  const std::string db = (dir / "tavori-learn.db").string();
  tz::testing::create_database(db);
  // Held open for the whole run, as the page holds its own: otherwise every call's close would be
  // the last one and pay for a WAL checkpoint, on both sides alike.
  tz::db::Connection page_connection(db, SQLITE_OPEN_READWRITE);
  page_connection.apply_standard_settings();
  // The single deck that all three benches file their notes under, inserted once before any
  // timing.
  page_connection.exec("INSERT INTO decks (id, name, created_at) VALUES ('deck', 'Bench', 't')");

  // Array elements initialise in order, so the benches run one after another on the same file,
  // each later one on a file grown by the ones before.
  const Result results[] = {bench_create_single_card_note(db), bench_update_cloze_note(db),
                            bench_update_image_occlusion_note(db)};
  // Starts true and turns false for good once any ratio is above the target.
  bool within_target = true;
  std::printf("%-50s %12s %12s %8s\n", "command", "command µs", "bare µs", "ratio");
  for (const auto& result : results) {
    // Example: 450 µs against 150 µs gives 3.00x, which still meets a target of 3.0.
    double ratio = result.timing.command_us / result.timing.bare_us;
    within_target = within_target && ratio <= kTargetRatio;
    std::printf("%-50s %12.1f %12.1f %7.2fx\n", result.name, result.timing.command_us, result.timing.bare_us, ratio);
  }
  std::printf("target: at most %.1fx per command\n", kTargetRatio);
  return within_target ? 0 : 1;
}
