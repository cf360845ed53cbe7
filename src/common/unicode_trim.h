#pragma once

#include <string>
#include <string_view>

namespace tz {

// Trimming removes leading and trailing code points with the Unicode White_Space property;
// nothing inside the text changes. Invalid UTF-8 is never treated as white space.
std::string_view trim_view(std::string_view text);
std::string trim(std::string_view text);
// Empty after trimming.
bool is_blank(std::string_view text);

}  // namespace tz
