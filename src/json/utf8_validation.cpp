/*
 * Decodes the text sequence by sequence, failing at the first one not well-formed; empty text
 * passes.
 */
#include "json/utf8_validation.h"

#include "common/utf8_decoder.h"

namespace tz::json {

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Sequence sequence = utf8::decode(text, i);
    if (sequence.form != utf8::Form::well_formed) return false;
    i += sequence.length;
  }
  return true;
}

}  // namespace tz::json
