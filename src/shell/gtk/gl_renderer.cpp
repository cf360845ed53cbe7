/*
 * Reads the display's OpenGL renderer string by making a 1x1 top-level window that is never shown,
 * creating and realizing a GL context on it, and making that context current just long enough to
 * query GL_RENDERER. Any failure along the way yields none, which display_renders_in_software
 * counts as rendering in software.
 */
#include "shell/gtk/gl_renderer.h"

#include <epoxy/gl.h>

#include "shell/glib_owner.h"
#include "shell/software_renderer.h"

namespace tz::shell {
namespace {

// Destroying the window also drops the reference its creation handed over.
using ProbeWindow = GlibOwned<GdkWindow, gdk_window_destroy>;

ProbeWindow make_probe_window(GdkDisplay* display) {
  GdkWindowAttr attributes{};
  attributes.window_type = GDK_WINDOW_TOPLEVEL;
  attributes.wclass = GDK_INPUT_OUTPUT;
  attributes.width = 1;
  attributes.height = 1;
  GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
  return ProbeWindow(gdk_window_new(root, &attributes, 0));
}

// Leaves no context current, whatever happens in between.
struct CurrentContext {
  explicit CurrentContext(GdkGLContext* context) { gdk_gl_context_make_current(context); }
  ~CurrentContext() { gdk_gl_context_clear_current(); }
  CurrentContext(const CurrentContext&) = delete;
  CurrentContext& operator=(const CurrentContext&) = delete;
};

}  // namespace

std::optional<std::string> display_gl_renderer(GdkDisplay* display) {
  if (display == nullptr) return std::nullopt;
  ProbeWindow window = make_probe_window(display);
  if (!window) return std::nullopt;
  GlibError error;
  ObjectRef<GdkGLContext> context(gdk_window_create_gl_context(window.get(), out_param(error)));
  // A context that cannot be created or realized means no usable OpenGL; the error is filled and
  // then dropped with its owner.
  if (!context || !gdk_gl_context_realize(context.get(), out_param(error))) return std::nullopt;
  CurrentContext current(context.get());
  // Needs the context current; `current` is declared last, so it clears the context before the
  // context and window owners release them.
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (renderer == nullptr) return std::nullopt;
  return std::string(renderer);
}

bool display_renders_in_software(GdkDisplay* display) {
  std::optional<std::string> renderer = display_gl_renderer(display);
  return !renderer || is_software_renderer(*renderer);
}

}  // namespace tz::shell
