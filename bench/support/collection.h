#pragma once

// The collection the backup benchmarks work on: 2,000 notes of 5 cards each (10,000 cards),
// 10 reviews per card (100,000 reviews), 20 decks and 200 card images of 1 MiB random bytes.

#include <cstddef>
#include <filesystem>

namespace tz::bench {

struct CollectionSize {
  int decks = 20;
  int notes = 2'000;
  int cards_per_note = 5;
  int reviews_per_card = 10;
  int images = 200;
  std::size_t image_bytes = 1024 * 1024;
};

// The default size, or the sizes given as "--notes N", "--reviews-per-card N" or "--images N".
CollectionSize collection_size_from_arguments(int argc, char** argv);

// What a backup benchmark is asked for: "--collection <folder>" (tavori-learn.db and media/ inside,
// as bench/collection writes them; empty to generate one) and "--runs N" first, then the sizes.
struct BenchRequest {
  std::filesystem::path collection;
  int runs = 3;
  CollectionSize size;
};

BenchRequest bench_request_from_arguments(int argc, char** argv);

// Creates the database from the fresh-install schema and both image folders, and fills them.
// The same size always gives the same rows and the same image bytes.
void generate_collection(const std::filesystem::path& database, const std::filesystem::path& media,
                         const std::filesystem::path& covers, const CollectionSize& size = {});

}  // namespace tz::bench
