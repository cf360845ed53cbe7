/*
 * Rebuilds text as valid UTF-8 by decoding it one sequence at a time. Well-formed sequences are
 * copied unchanged, and each faulty one is replaced.
 */
#include "common/utf8_text.h"

#include "common/utf8_decoder.h"

namespace tz {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::string to_valid_utf8(std::string_view text, CutEnd cut_end) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Sequence sequence = utf8::decode(text, i);
    // Under drop, a truncated tail is cut off entirely. Under replace it gets one replacement like
    // any other fault.
    if (sequence.form == utf8::Form::truncated && cut_end == CutEnd::drop) break;
    if (sequence.form != utf8::Form::well_formed) {
      out += kReplacement;  // one for the whole broken beginning
      i += sequence.subpart;
      continue;
    }
    out.append(text.substr(i, sequence.length));
    i += sequence.length;
  }
  return out;
}

}  // namespace tz
