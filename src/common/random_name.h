#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tz {

// `length` letters and digits drawn from the system's random source, for names no other writer can guess.
std::string random_name_part(std::size_t length);

// Whether `text` is `length` characters of the kind `random_name_part` makes.
bool is_random_name_part(std::string_view text, std::size_t length);

}  // namespace tz
