#include "shell/gtk/gl_renderer.h"

#include <epoxy/gl.h>

#include "shell/glib_owner.h"
#include "shell/software_renderer.h"

namespace tz::shell {

bool window_renders_in_software(GtkWidget* window) {
  gtk_widget_realize(window);
  GlibError error;
  ObjectRef<GdkGLContext> context(gdk_window_create_gl_context(gtk_widget_get_window(window), out_param(error)));
  if (!context || !gdk_gl_context_realize(context.get(), out_param(error))) return true;
  gdk_gl_context_make_current(context.get());
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const bool software = renderer == nullptr || is_software_renderer(renderer);
  gdk_gl_context_clear_current();
  return software;
}

}  // namespace tz::shell
