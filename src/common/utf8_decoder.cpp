#include "common/utf8_decoder.h"

namespace tz::utf8 {

Sequence decode(std::string_view text, std::size_t pos) {
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return {Form::well_formed, lead, 1, 1};
  const std::size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0) return {Form::broken, 0, 1, 1};
  // A well-formed second byte lies in a narrower range than 80..BF after these leads (shorter forms,
  // surrogates and values above U+10FFFF show there), and in none after C0, C1 and F5..F7.
  const bool lead_well_formed = lead >= 0xC2 && lead <= 0xF4;
  const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  std::size_t subpart = 1;
  char32_t code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if (pos + k >= text.size()) {
      if (lead_well_formed && subpart == k) return {Form::truncated, 0, k, k};
      return {Form::broken, 0, subpart, subpart};
    }
    const unsigned char next = byte(pos + k);
    if ((next & 0xC0) != 0x80) return {Form::broken, 0, subpart, subpart};
    if (lead_well_formed && subpart == k && (k > 1 || (next >= low && next <= high))) ++subpart;
    code = (code << 6) | (next & 0x3F);
  }
  const char32_t shortest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  const Form form = code < shortest                    ? Form::overlong
                    : code > 0x10FFFF                  ? Form::above_max
                    : code >= 0xD800 && code <= 0xDFFF ? Form::surrogate
                                                       : Form::well_formed;
  return {form, code, length, subpart};
}

}  // namespace tz::utf8
