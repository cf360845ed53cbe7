#pragma once

#include <string_view>

namespace tz::shell {

// The origin the window serves the page from.
inline constexpr std::string_view kAppOrigin = "tavori://localhost";

// An address on the app origin: the only place the main view may navigate to.
bool is_app_uri(std::string_view uri);

// Web and mail links, which go to the system's default handler instead.
bool opens_externally(std::string_view uri);

}  // namespace tz::shell
