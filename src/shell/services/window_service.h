#pragma once

#include "shell/services/service.h"

namespace tz::shell {

// The toolkit's own theme (native popups such as those of select elements follow it).
class ThemeBackend {
 public:
  virtual ~ThemeBackend() = default;
  virtual void prefer_dark(bool dark) = 0;
};

// Only `set_theme` ({theme: "dark" | "light"}): the page tells the toolkit the theme it applies.
class WindowService : public Service {
 public:
  explicit WindowService(ThemeBackend& backend);
  void call(std::string_view operation, IpcRequest& request) override;

 private:
  ThemeBackend& backend_;
};

}  // namespace tz::shell
