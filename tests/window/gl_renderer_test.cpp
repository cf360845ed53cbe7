#include "shell/gtk/gl_renderer.h"

#include <gtest/gtest.h>

namespace tz::testing {
namespace {

// Xvfb has no GPU: its OpenGL is Mesa's CPU rasteriser, so the window turns GPU compositing off.
TEST(GlRenderer, AVirtualDisplayWithoutGpuDrawsInSoftware) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  EXPECT_TRUE(shell::window_renders_in_software(window));
  gtk_widget_destroy(window);
}

}  // namespace
}  // namespace tz::testing
