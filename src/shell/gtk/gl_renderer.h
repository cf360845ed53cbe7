#pragma once

#include <gtk/gtk.h>

namespace tz::shell {

// Whether the window's display draws OpenGL on the CPU only (or has no OpenGL at all). Realizes
// the window to ask its display once.
bool window_renders_in_software(GtkWidget* window);

}  // namespace tz::shell
