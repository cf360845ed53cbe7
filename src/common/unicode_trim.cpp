#include "common/unicode_trim.h"

#include <cstdint>

#include "common/utf8_decoder.h"

namespace tz {
namespace {

bool is_white_space(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The length of the white-space code point starting at `pos`, or 0. Only a complete sequence counts,
// in whatever form it is written.
std::size_t white_space_at(std::string_view s, std::size_t pos) {
  const utf8::Sequence sequence = utf8::decode(s, pos);
  return sequence.complete() && is_white_space(sequence.code_point) ? sequence.length : 0;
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
    std::size_t length = white_space_at(text, begin);
    if (length == 0) break;
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = start_before(text, end);
    if (start == std::string_view::npos || start < begin) break;
    if (white_space_at(text, start) != end - start) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string trim(std::string_view text) { return std::string(trim_view(text)); }

bool is_blank(std::string_view text) { return trim_view(text).empty(); }

}  // namespace tz
