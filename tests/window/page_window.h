#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/gtk/script_dialogs.h"

namespace tz::testing {

// A test on the virtual display: GTK set up before it, its window destroyed after it.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }

  void TearDown() override {
    if (window_ != nullptr) gtk_widget_destroy(window_);
  }

  // Shows a window with the page in a web view set up as the program's own: drawn in software (the
  // display has no GPU) and with the program's script dialogs. A size of -1 leaves GTK's default.
  void show_page(const char* html, int width = -1, int height = -1) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view_),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    shell::use_own_script_dialogs(view_);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
    webkit_web_view_load_html(view_, html, nullptr);
  }

  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
};

}  // namespace tz::testing
