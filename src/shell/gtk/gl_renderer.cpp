#include "shell/gtk/gl_renderer.h"

#include <epoxy/gl.h>

#include "shell/software_renderer.h"

namespace tz::shell {

bool window_renders_in_software(GtkWidget* window) {
  gtk_widget_realize(window);
  GError* error = nullptr;
  GdkGLContext* context = gdk_window_create_gl_context(gtk_widget_get_window(window), &error);
  bool software = true;
  if (context != nullptr && gdk_gl_context_realize(context, &error)) {
    gdk_gl_context_make_current(context);
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    software = renderer == nullptr || is_software_renderer(renderer);
    gdk_gl_context_clear_current();
  }
  g_clear_error(&error);
  if (context != nullptr) g_object_unref(context);
  return software;
}

}  // namespace tz::shell
