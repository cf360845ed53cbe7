#pragma once

#include <string>
#include <string_view>

namespace tz::shell {

struct AssetResponse {
  std::string mime_type;
  std::string body;
};

// The same file as it is embedded: its brotli bytes, for a client that takes them as they are.
struct CompressedAssetResponse {
  std::string_view mime_type;
  std::string_view brotli;
};

// The embedded file for a request path; a path not in the table answers index.html.
AssetResponse serve_asset(std::string_view request_path);
CompressedAssetResponse serve_compressed_asset(std::string_view request_path);
bool has_index_page();
// Whether the request path is the page's own document ("/" or "/index.html"), which a page starts from.
bool is_page_document(std::string_view request_path);

}  // namespace tz::shell
