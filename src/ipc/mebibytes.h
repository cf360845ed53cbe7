#pragma once

#include <cstddef>
#include <string>

namespace tz {

inline constexpr std::size_t kMiB = 1024 * 1024;

// A size as the host's refusals name it: whole mebibytes ("256 MiB").
inline std::string mebibytes_text(std::size_t bytes) { return std::to_string(bytes / kMiB) + " MiB"; }

}  // namespace tz
