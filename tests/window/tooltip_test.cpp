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

// Counts GTK's finished tooltip queries on one widget: a query runs when a hover's delay has passed (or
// when asked for), and whatever it decided is on the screen once the main loop has gone idle after it.
class TooltipQueries {
 public:
  explicit TooltipQueries(GtkWidget* widget) : widget_(widget) {
    signal_ = g_signal_lookup("query-tooltip", GTK_TYPE_WIDGET);
    hook_ = g_signal_add_emission_hook(signal_, 0, on_query, this, nullptr);
  }
  ~TooltipQueries() { g_signal_remove_emission_hook(signal_, hook_); }
  TooltipQueries(const TooltipQueries&) = delete;
  TooltipQueries& operator=(const TooltipQueries&) = delete;

  int settled() const { return settled_; }

 private:
  static gboolean on_query(GSignalInvocationHint*, guint, const GValue* values, gpointer data) {
    auto* self = static_cast<TooltipQueries*>(data);
    if (g_value_get_object(&values[0]) == self->widget_) {
      g_idle_add_full(G_PRIORITY_LOW, on_settled, self, nullptr);
    }
    return TRUE;
  }
  static gboolean on_settled(gpointer data) {
    ++static_cast<TooltipQueries*>(data)->settled_;
    return G_SOURCE_REMOVE;
  }

  GtkWidget* widget_;
  guint signal_ = 0;
  gulong hook_ = 0;
  int settled_ = 0;
};

// After the confirmation the page scrolls, as a page that shows something new does: the engine then looks
// again at what lies under the resting pointer and offers the button's tooltip anew.
constexpr const char* kPage = R"page(<!doctype html><body style="margin:0;height:3000px">
<button title="Delete deck" style="position:fixed;left:40px;top:40px;width:200px;height:80px"
  onclick="const ok = confirm('Delete?'); scrollBy(0, 40); document.title = String(ok)">Delete</button>
<script>document.title = 'ready';</script>)page";

using Tooltips = WindowTest;

// The pointer rests on the button while its confirmation is shown and after it closed; only moving it
// again is a new hover.
TEST_F(Tooltips, NoTooltipOutlivesTheHoverThatShowedIt) {
  show_page(kPage, 600, 400);
  auto title = [&] {
    const char* text = webkit_web_view_get_title(view_);
    return std::string(text != nullptr ? text : "");
  };
  ASSERT_TRUE(pump_until([&] { return title() == "ready"; }, std::chrono::seconds(60)));
  TooltipQueries queries(GTK_WIDGET(view_));

  int x = 0;
  int y = 0;
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(view_)), &x, &y);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  auto rest_on_button_until_tooltip = [&](int offset) {
    for (int step = 0; step < 10 && !tooltip_shown(); ++step) {
      gdk_device_warp(pointer, gdk_screen_get_default(), x + 100 + offset + step * 5, y + 60 + step * 2);
      pump_until(tooltip_shown, std::chrono::milliseconds(200));
    }
    return pump_until(tooltip_shown, std::chrono::seconds(20));
  };
  // A query GTK ran after `since` queries has settled, and shows no tooltip.
  auto expect_settled_without_tooltip = [&](int since, const char* moment) {
    ASSERT_TRUE(pump_until([&] { return queries.settled() > since; }, std::chrono::seconds(30)))
        << "no tooltip query " << moment;
    EXPECT_FALSE(tooltip_shown()) << moment;
  };
  ASSERT_TRUE(rest_on_button_until_tooltip(0)) << "the button's tooltip never showed";

  // Xvfb's synthetic button events do not reach the page, so the page clicks its own button.
  webkit_web_view_evaluate_javascript(view_, "setTimeout(() => document.querySelector('button').click())", -1, nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(pump_until([] { return mapped_toplevel("GtkMessageDialog") != nullptr; }, std::chrono::seconds(30)));
  ASSERT_TRUE(pump_until([] { return !tooltip_shown(); }, std::chrono::seconds(30))) << "the tooltip stayed";

  // While the confirmation is shown, GTK asks for the button's tooltip again as a resting pointer makes it.
  int before = queries.settled();
  gtk_widget_trigger_tooltip_query(GTK_WIDGET(view_));
  expect_settled_without_tooltip(before, "while the confirmation is shown");

  before = queries.settled();
  gtk_dialog_response(GTK_DIALOG(mapped_toplevel("GtkMessageDialog")), GTK_RESPONSE_OK);
  ASSERT_TRUE(pump_until([&] { return title() == "true"; }, std::chrono::seconds(30)));
  // The confirmation closed and the page changed under the pointer, which still rests where it was.
  expect_settled_without_tooltip(before, "after the confirmation closed");

  // Moving the pointer is a new hover, which shows the tooltip again.
  EXPECT_TRUE(rest_on_button_until_tooltip(20)) << "a new hover showed no tooltip";
}

}  // namespace
}  // namespace tz::testing
