#pragma once

#include <array>

#include "shell/services/service.h"

namespace tz::shell {

// The toolkit's own theme (native popups such as those of select elements follow it).
class ThemeBackend {
 public:
  virtual ~ThemeBackend() = default;
  virtual void prefer_dark(bool dark) = 0;
};

enum class WindowOperation { set_theme };

inline constexpr auto kWindowOperations = std::to_array<NamedOperation<WindowOperation>>({
    // The shell's default read-only window queries.
    {"scale_factor", {}},
    {"inner_position", {}},
    {"outer_position", {}},
    {"inner_size", {}},
    {"outer_size", {}},
    {"is_fullscreen", {}},
    {"is_minimized", {}},
    {"is_maximized", {}},
    {"is_focused", {}},
    {"is_decorated", {}},
    {"is_resizable", {}},
    {"is_visible", {}},
    {"title", {}},
    {"theme", {}},
    {"current_monitor", {}},
    {"primary_monitor", {}},
    {"available_monitors", {}},
    // The one window change the page may ask for: the toolkit's theme, so native popups match the page.
    {"set_theme", WindowOperation::set_theme},
});

// Only `set_theme` ({theme: "dark" | "light"}): the page tells the toolkit the theme it applies.
class WindowService : public Service {
 public:
  explicit WindowService(ThemeBackend& backend);
  void call(std::string_view operation, IpcRequest& request) override;

 private:
  ThemeBackend& backend_;
};

}  // namespace tz::shell
