#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <string>

#include "page_window.h"
#include "shell/glib_owner.h"

namespace tz::testing {
namespace {

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (done()) return true;
    g_usleep(10'000);
  }
  return done();
}

GtkWidget* mapped_toplevel(const char* type_name) {
  shell::GlibOwned<GList, g_list_free> windows(gtk_window_list_toplevels());
  GtkWidget* found = nullptr;
  for (GList* item = windows.get(); item != nullptr; item = item->next) {
    auto* widget = GTK_WIDGET(item->data);
    if (gtk_widget_get_mapped(widget) && std::string(G_OBJECT_TYPE_NAME(widget)) == type_name) found = widget;
  }
  return found;
}

bool tooltip_shown() { return mapped_toplevel("GtkTooltipWindow") != nullptr; }

constexpr const char* kPage = R"page(<!doctype html><body style="margin:0">
<button title="Delete deck" style="position:fixed;left:40px;top:40px;width:200px;height:80px"
  onclick="document.title = String(confirm('Delete?'))">Delete</button>
<script>document.title = 'ready';</script>)page";

using Tooltips = WindowTest;

TEST_F(Tooltips, TheTooltipOfAButtonGoesAwayWhenTheConfirmationItAsksForIsShown) {
  show_page(kPage, 600, 400);
  auto title = [&] {
    const char* text = webkit_web_view_get_title(view_);
    return std::string(text != nullptr ? text : "");
  };
  ASSERT_TRUE(pump_until([&] { return title() == "ready"; }, std::chrono::seconds(60)));

  // The pointer rests on the button until its tooltip shows.
  int x = 0;
  int y = 0;
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(view_)), &x, &y);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  for (int step = 0; step < 10 && !tooltip_shown(); ++step) {
    gdk_device_warp(pointer, gdk_screen_get_default(), x + 100 + step * 5, y + 60 + step * 2);
    pump_until(tooltip_shown, std::chrono::milliseconds(200));
  }
  ASSERT_TRUE(pump_until(tooltip_shown, std::chrono::seconds(20))) << "the button's tooltip never showed";

  // Xvfb's synthetic button events do not reach the page, so the page clicks its own button.
  webkit_web_view_evaluate_javascript(view_, "setTimeout(() => document.querySelector('button').click())", -1, nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(pump_until([] { return mapped_toplevel("GtkMessageDialog") != nullptr; }, std::chrono::seconds(30)));
  // Longer than GTK's tooltip delay, so a tooltip that would come back has come back.
  pump_until([] { return false; }, std::chrono::milliseconds(1500));
  EXPECT_FALSE(tooltip_shown());

  gtk_dialog_response(GTK_DIALOG(mapped_toplevel("GtkMessageDialog")), GTK_RESPONSE_OK);
  EXPECT_TRUE(pump_until([&] { return title() == "true"; }, std::chrono::seconds(30)));
}

}  // namespace
}  // namespace tz::testing
