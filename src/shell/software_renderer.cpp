/*
 * Matches a renderer string, ignoring case, against software rasteriser names; an empty string
 * also counts as software.
 */
#include "shell/software_renderer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace tz::shell {

bool is_software_renderer(std::string_view renderer) {
  std::string lower(renderer);
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  constexpr std::array kSoftware{"llvmpipe", "softpipe", "swrast", "software rasterizer"};
  // An empty renderer string is treated as software rendering.
  return lower.empty() ||
         std::ranges::any_of(kSoftware, [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

}  // namespace tz::shell
