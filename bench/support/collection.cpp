/*
 * Builds a benchmark collection in a fresh database. Decks, cloze notes, their cards and their
 * reviews are inserted row by row through prepared statements. Then image files are written to the
 * media folder, with one card_media row for each. Every id and timestamp comes from a running
 * index, and the image bytes come from a generator with a fixed seed, so equal sizes give equal
 * contents. The argument helpers take the leading collection and run options and hand the rest to
 * the size parser by shifting argv.
 */
#include "collection.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

#include "database/sqlite.h"
#include "support/schema_fixture.h"
#include "support/temp_dir.h"

namespace tz::bench {
namespace {

// Pads the index with zeros to eight digits, so ids sort in index order; padded("card-", 42) gives
// "card-00000042".
std::string padded(const char* prefix, int index) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s%08d", prefix, index);
  return buffer;
}

// Spreads indices over months 1–12, days 1–28, hours, minutes and seconds; index 61 gives month
// 02, day 06 and time 13:01:01. Different indices can give the same stamp.
std::string timestamp(int index) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "2026-%02d-%02dT%02d:%02d:%02d.000Z", 1 + index % 12, 1 + index % 28, index % 24,
                index % 60, (index / 60) % 60);
  return buffer;
}

// Every card gets this same scheduling state and every review gets the log below; neither depends
// on the index.
constexpr const char* kFsrsState =
    R"({"due":"2026-12-20T08:00:00.000Z","stability":12.345678,"difficulty":5.4321,"elapsed_days":3,"scheduled_days":7,"reps":4,"lapses":0,"state":2,"last_review":"2026-12-13T08:00:00.000Z"})";
constexpr const char* kReviewLog =
    R"({"rating":3,"state":2,"due":"2026-12-20T08:00:00.000Z","stability":12.345678,"difficulty":5.4321,"elapsed_days":3,"last_elapsed_days":2,"scheduled_days":7,"review":"2026-12-13T08:00:00.000Z"})";

// Card and review indices keep counting across notes, so card c of note n is card n ×
// cards_per_note + c; with 5 cards per note, the first card of note 2 is card-00000010. Each
// statement is reset after run so it can be bound again for the next row.
void insert_rows(db::Connection& connection, const CollectionSize& size) {
  db::Statement deck =
      connection.prepare("INSERT INTO decks (id, name, description, created_at) VALUES (?1, ?2, '', ?3)");
  for (int d = 0; d < size.decks; ++d) {
    deck.bind(1, padded("deck-", d)).bind(2, "Deck " + std::to_string(d)).bind(3, timestamp(d)).run();
    deck.reset();
  }
  db::Statement note = connection.prepare(
      "INSERT INTO card_notes (id, deck_id, type, content_json, created_at, updated_at) VALUES (?1, ?2, 'cloze', ?3, "
      "?4, ?4)");
  db::Statement card = connection.prepare(
      "INSERT INTO cards (id, deck_id, front, back, created_at, fsrs_state, next_review_at, last_review_at, note_id, "
      "template_key) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?5, ?5, ?7, ?8)");
  db::Statement review = connection.prepare(
      "INSERT INTO reviews (id, card_id, rating, reviewed_at, scheduled_at, state_before, state_after, log_json) "
      "VALUES (?1, ?2, ?3, ?4, ?4, 1, 2, ?5)");
  int card_index = 0;
  int review_index = 0;
  for (int n = 0; n < size.notes; ++n) {
    const std::string note_id = padded("note-", n);
    // Notes go round the decks in turn: with 20 decks, note 25 lands in deck-00000005.
    const std::string deck_id = padded("deck-", n % size.decks);
    note.bind(1, note_id).bind(2, deck_id);
    // Only the trailing chapter number in the note content changes from note to note.
    note.bind(
        3, R"({"text":"Die {{c1::Mitochondrien}} sind die {{c2::Kraftwerke}} der {{c3::Zelle}}.","extra":"Kapitel )" +
               std::to_string(n) + R"("})");
    note.bind(4, timestamp(n)).run();
    note.reset();
    for (int c = 0; c < size.cards_per_note; ++c, ++card_index) {
      const std::string card_id = padded("card-", card_index);
      // The card id is appended to the front text, so each front differs.
      card.bind(1, card_id).bind(2, deck_id).bind(3, "Die [...] sind die Kraftwerke der Zelle. " + card_id);
      // Binding ?5 once fills created_at, next_review_at and last_review_at, because the SQL names
      // ?5 three times.
      card.bind(4, "Mitochondrien").bind(5, timestamp(card_index)).bind(6, kFsrsState).bind(7, note_id);
      // The cards of a note get the template keys c1, c2 and so on, in order.
      card.bind(8, "c" + std::to_string(c + 1)).run();
      card.reset();
      for (int r = 0; r < size.reviews_per_card; ++r, ++review_index) {
        // Ratings cycle through 1 to 4 by the global review index.
        review.bind(1, padded("review-", review_index)).bind(2, card_id).bind(3, 1 + review_index % 4);
        review.bind(4, timestamp(review_index)).bind(5, kReviewLog).run();
        review.reset();
      }
    }
  }
}

void insert_images(db::Connection& connection, const std::filesystem::path& media, const CollectionSize& size) {
  db::Statement image = connection.prepare(
      "INSERT INTO card_media (id, card_id, side, relative_path, mime_type, original_name, sort_order) "
      "VALUES (?1, ?2, 'front', ?3, 'image/png', 'bild.png', 0)");
  // Seeded on each call, so every run writes the same images. The buffer is refilled for each
  // image from the continuing sequence, so the images differ from one another.
  std::mt19937_64 random(12345);
  std::string bytes(size.image_bytes, '\0');
  const int cards = size.notes * size.cards_per_note;
  for (int i = 0; i < size.images; ++i) {
    // Only whole 8-byte blocks are filled; if image_bytes is not a multiple of 8, the last bytes
    // keep their zero fill.
    for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
      std::uint64_t value = random();
      std::memcpy(bytes.data() + at, &value, 8);
    }
    const std::string name = padded("image-", i) + ".png";
    tz::testing::write_file(media / name, bytes);
    // Images are spread over the cards in steps of 37, modulo the card count; with 10,000 cards,
    // image 3 goes to card-00000111.
    image.bind(1, padded("media-", i)).bind(2, padded("card-", (i * 37) % cards)).bind(3, "media/" + name).run();
    image.reset();
  }
}

}  // namespace

// Reads name-value pairs after argv[0]. std::stoi throws on a value that is not a number, an
// unknown name throws invalid_argument, and a last name with no value is not read.
CollectionSize collection_size_from_arguments(int argc, char** argv) {
  CollectionSize size;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const int value = std::stoi(argv[i + 1]);
    if (name == "--notes")
      size.notes = value;
    else if (name == "--reviews-per-card")
      size.reviews_per_card = value;
    else if (name == "--images")
      size.images = value;
    else
      throw std::invalid_argument("unknown option " + name);
  }
  return size;
}

BenchRequest bench_request_from_arguments(int argc, char** argv) {
  BenchRequest request;
  int first = 1;
  // Takes leading --collection and --runs pairs in any order; the first other option ends the
  // loop.
  while (first + 1 < argc && (std::string(argv[first]) == "--collection" || std::string(argv[first]) == "--runs")) {
    if (std::string(argv[first]) == "--collection") request.collection = argv[first + 1];
    if (std::string(argv[first]) == "--runs") request.runs = std::stoi(argv[first + 1]);
    first += 2;
  }
  // The sizes are read as options of a command line of their own.
  argv[first - 1] = argv[0];
  // The slot before the first size option now holds the program name, so the tail looks like a
  // whole argv. For "prog --runs 5 --notes 100", first is 3, argv[2] becomes "prog" and the sizes
  // see 3 arguments. The caller's argv is changed.
  request.size = collection_size_from_arguments(argc - first + 1, argv + first - 1);
  return request;
}

void generate_collection(const std::filesystem::path& database, const std::filesystem::path& media,
                         const std::filesystem::path& covers, const CollectionSize& size) {
  // The covers folder is only created here; nothing is written into it.
  std::filesystem::create_directories(media);
  std::filesystem::create_directories(covers);
  tz::testing::create_database(database);
  // The database is created from the fixture first, then reopened read-write.
  db::Connection connection(database.string(), SQLITE_OPEN_READWRITE);
  connection.apply_standard_settings();
  // All rows and image records go into one transaction, which is committed only after both insert
  // steps have returned.
  db::Transaction transaction(connection);
  insert_rows(connection, size);
  insert_images(connection, media, size);
  transaction.commit();
}

}  // namespace tz::bench
