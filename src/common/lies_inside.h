#pragma once

#include <filesystem>

namespace tz {

// Whether `path` is `folder` or lies below it, comparing whole components as written (resolve
// both first where links matter).
bool lies_inside(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace tz
