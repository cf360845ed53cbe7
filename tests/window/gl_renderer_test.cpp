#include "shell/gtk/gl_renderer.h"

#include <gtest/gtest.h>

#include "page_window.h"

namespace tz::testing {
namespace {

// Xvfb has no GPU: its OpenGL, when it has any, is Mesa's CPU rasteriser.
using GlRenderer = WindowTest;

TEST_F(GlRenderer, AVirtualDisplayWithoutGpuDrawsInSoftware) {
  EXPECT_TRUE(shell::display_renders_in_software(gdk_display_get_default()));
}

TEST_F(GlRenderer, AskingTheDisplayLeavesNoWindowBehindAndNoContextCurrent) {
  GdkScreen* screen = gdk_screen_get_default();
  GList* before = gdk_screen_get_toplevel_windows(screen);
  const guint count = g_list_length(before);
  g_list_free(before);
  shell::display_gl_renderer(gdk_display_get_default());
  GList* after = gdk_screen_get_toplevel_windows(screen);
  EXPECT_EQ(g_list_length(after), count);
  g_list_free(after);
  EXPECT_EQ(gdk_gl_context_get_current(), nullptr);
}

}  // namespace
}  // namespace tz::testing
