#include "common/unicode_trim.h"

#include <cstdint>

namespace tz {
namespace {

bool is_white_space(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes the code point starting at `pos`; returns its length, or 0 for an invalid sequence.
std::size_t decode_at(std::string_view s, std::size_t pos, std::uint32_t& out) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(pos);
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || pos + length > s.size()) return 0;
  std::uint32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(pos + i) & 0x3F);
  }
  out = c;
  return length;
}

// Start of the code point that ends just before `end`, or npos when the bytes there are not valid UTF-8.
std::size_t start_before(std::string_view s, std::size_t end) {
  std::size_t start = end;
  while (start > 0 && end - start < 4) {
    --start;
    if ((static_cast<unsigned char>(s[start]) & 0xC0) != 0x80) return start;
  }
  return std::string_view::npos;
}

}  // namespace

std::string_view trim_view(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::uint32_t c = 0;
    std::size_t length = decode_at(text, begin, c);
    if (length == 0 || !is_white_space(c)) break;
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = start_before(text, end);
    if (start == std::string_view::npos || start < begin) break;
    std::uint32_t c = 0;
    if (decode_at(text, start, c) != end - start || !is_white_space(c)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string trim(std::string_view text) { return std::string(trim_view(text)); }

bool is_blank(std::string_view text) { return trim_view(text).empty(); }

}  // namespace tz
