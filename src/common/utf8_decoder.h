#pragma once

#include <cstddef>
#include <string_view>

namespace tz::utf8 {

enum class Form {
  well_formed,
  // Complete by the lead byte's count, but not well-formed: the readers differ on these.
  overlong,
  surrogate,
  above_max,  // above U+10FFFF
  // Not complete.
  broken,     // a byte that cannot begin or continue the sequence
  truncated,  // the text ends inside a sequence that was well-formed so far
};

struct Sequence {
  Form form;
  char32_t code_point;  // for a complete sequence, the bits as written; else 0
  std::size_t length;   // bytes of a complete sequence; else `subpart`
  // The longest beginning of the bytes that a well-formed sequence could have (at least 1): what one
  // U+FFFD stands for when the sequence is replaced.
  std::size_t subpart;

  bool complete() const { return form < Form::broken; }
};

// The sequence that starts at `pos` (< text.size()).
Sequence decode(std::string_view text, std::size_t pos);

}  // namespace tz::utf8
