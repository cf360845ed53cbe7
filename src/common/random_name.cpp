/*
 * Builds fixed-length names from 36 lowercase letters and digits drawn with std::random_device. It
 * also checks that a text has exactly that length and only those characters.
 */
#include "common/random_name.h"

#include <algorithm>
#include <random>

namespace tz {
namespace {

constexpr std::string_view kAlphabet = "0123456789abcdefghijklmnopqrstuvwxyz";

}  // namespace

std::string random_name_part(std::size_t length) {
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string part;
  part.reserve(length);
  // Each character is a fresh uniform draw over the whole alphabet, so length zero gives an empty
  // string.
  for (std::size_t i = 0; i < length; ++i) part += kAlphabet[pick(device)];
  return part;
}

bool is_random_name_part(std::string_view text, std::size_t length) {
  return text.size() == length &&
         std::ranges::all_of(text, [](char c) { return kAlphabet.find(c) != std::string_view::npos; });
}

}  // namespace tz
