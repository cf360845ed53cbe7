#include "shell/gtk/gl_renderer.h"

#include <gtest/gtest.h>

#include "page_window.h"

namespace tz::testing {
namespace {

// Xvfb has no GPU: its OpenGL is Mesa's CPU rasteriser, so the window turns GPU compositing off.
using GlRenderer = WindowTest;

TEST_F(GlRenderer, AVirtualDisplayWithoutGpuDrawsInSoftware) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  EXPECT_TRUE(shell::window_renders_in_software(window_));
}

}  // namespace
}  // namespace tz::testing
