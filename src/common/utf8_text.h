#pragma once

#include <string>
#include <string_view>

namespace tz {

// The text as valid UTF-8: a sequence cut off at the end is dropped (a quote of input that stops
// inside a character), any other invalid byte becomes U+FFFD.
std::string to_valid_utf8(std::string_view text);

}  // namespace tz
