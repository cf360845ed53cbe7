#pragma once

#include <gdk/gdk.h>

#include <optional>
#include <string>

namespace tz::shell {

// The OpenGL renderer string of the display, asked through a throwaway window that is never shown: a
// GL context made on the program's own window would switch that window to GL painting, which leaves
// a web view drawn without GPU compositing blank. Empty when the display offers no OpenGL.
std::optional<std::string> display_gl_renderer(GdkDisplay* display);

// Whether the display draws OpenGL on the CPU only, or has no OpenGL at all.
bool display_renders_in_software(GdkDisplay* display);

}  // namespace tz::shell
