#pragma once

#include <string>
#include <string_view>

namespace tz::shell {

struct AssetResponse {
  std::string mime_type;
  std::string body;
};

// The embedded file for a request path; a path not in the table answers index.html.
AssetResponse serve_asset(std::string_view request_path);
bool has_index_page();

}  // namespace tz::shell
