/*
 * Tells app-origin addresses apart from the web and mail links that go to the system.
 */
#include "shell/navigation.h"

namespace tz::shell {

bool is_app_uri(std::string_view uri) {
  return uri.starts_with(kAppOrigin) && (uri.size() == kAppOrigin.size() || uri[kAppOrigin.size()] == '/');
}

bool opens_externally(std::string_view uri) {
  return uri.starts_with("http://") || uri.starts_with("https://") || uri.starts_with("mailto:");
}

}  // namespace tz::shell
