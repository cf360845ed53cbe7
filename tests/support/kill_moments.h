#pragma once

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace tz::testing {

// When to kill a piece of work that takes `span`: one moment in each of `count` equal slices of it,
// at a seeded place inside the slice, so few kills reach its start, its middle and its end alike.
// TZ_KILL_SEED replays a run; the seed is printed either way.
inline std::vector<std::chrono::microseconds> kill_moments(std::chrono::microseconds span, int count) {
  const char* given = std::getenv("TZ_KILL_SEED");
  const unsigned seed = given != nullptr ? static_cast<unsigned>(std::stoul(given)) : std::random_device{}();
  std::cout << "kill moments: seed " << seed << " (TZ_KILL_SEED=" << seed << " replays it)\n";
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> place(0.0, 1.0);
  std::vector<std::chrono::microseconds> moments;
  for (int slice = 0; slice < count; ++slice) {
    const double at = (slice + place(random)) / count;
    moments.emplace_back(static_cast<long long>(at * static_cast<double>(span.count())));
  }
  return moments;
}

}  // namespace tz::testing
