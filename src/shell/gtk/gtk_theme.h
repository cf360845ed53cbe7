#pragma once

#include "shell/services/window_service.h"

namespace tz::shell {

// Native popups (the select menus of the web view among them) follow the page's theme.
class GtkThemePreference : public ThemeBackend {
 public:
  void prefer_dark(bool dark) override;
};

}  // namespace tz::shell
