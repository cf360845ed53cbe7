#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace tz::shell {

// One embedded page file: its request path, MIME type and brotli-compressed bytes.
struct EmbeddedAsset {
  std::string_view path;
  std::string_view mime_type;
  std::string_view brotli;
};

// The table generated at build time from the page's production build.
std::span<const EmbeddedAsset> embedded_assets();

}  // namespace tz::shell
