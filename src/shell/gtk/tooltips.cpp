#include "shell/gtk/tooltips.h"

#include "shell/glib_owner.h"

namespace tz::shell {
namespace {

constexpr const char* kHoldKey = "tz-tooltip-hold";

// A widget's tooltips stay away from the moment a dialog takes over until the pointer moves again: the
// hover that showed a tooltip ends with the dialog, and only a new one may show a tooltip. The pointer
// resting where it was (behind the dialog, or on what the page shows after it) is no new hover.
struct TooltipHold {
  bool held = false;
  double x_root = 0;
  double y_root = 0;
};

TooltipHold& hold_of(GtkWidget* widget) {
  return *static_cast<TooltipHold*>(g_object_get_data(G_OBJECT(widget), kHoldKey));
}

gboolean refuse_held_tooltip(GtkWidget* widget, gint, gint, gboolean, GtkTooltip*, gpointer) {
  if (!hold_of(widget).held) return FALSE;
  // Before the widget's own handler, which would answer with the tooltip of the old hover.
  g_signal_stop_emission_by_name(widget, "query-tooltip");
  return FALSE;
}

gboolean release_on_new_hover(GtkWidget* widget, GdkEventMotion* event, gpointer) {
  TooltipHold& hold = hold_of(widget);
  if (hold.held && (event->x_root != hold.x_root || event->y_root != hold.y_root)) hold.held = false;
  return FALSE;
}

void delete_hold(gpointer hold) { delete static_cast<TooltipHold*>(hold); }

TooltipHold& guarded(GtkWidget* widget) {
  if (g_object_get_data(G_OBJECT(widget), kHoldKey) == nullptr) {
    g_object_set_data_full(G_OBJECT(widget), kHoldKey, new TooltipHold, delete_hold);
    g_signal_connect(widget, "query-tooltip", G_CALLBACK(refuse_held_tooltip), nullptr);
    g_signal_connect(widget, "motion-notify-event", G_CALLBACK(release_on_new_hover), nullptr);
  }
  return hold_of(widget);
}

}  // namespace

void hide_tooltips_in(GtkWidget* widget) {
  if (widget == nullptr) return;
  TooltipHold& hold = guarded(widget);
  hold.held = true;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(widget)));
  gint x = 0;
  gint y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  hold.x_root = x;
  hold.y_root = y;
  // A query that finds no tooltip hides the shown one.
  if (gtk_widget_get_has_tooltip(widget)) gtk_widget_trigger_tooltip_query(widget);
}

void hide_tooltips_in_window(GtkWindow* window) {
  if (window != nullptr && GTK_IS_BIN(window)) hide_tooltips_in(gtk_bin_get_child(GTK_BIN(window)));
}

bool tooltip_shown() {
  GlibOwned<GList, g_list_free> windows(gtk_window_list_toplevels());
  for (GList* item = windows.get(); item != nullptr; item = item->next) {
    auto* window = GTK_WINDOW(item->data);
    if (gtk_widget_get_mapped(GTK_WIDGET(window)) && gtk_window_get_type_hint(window) == GDK_WINDOW_TYPE_HINT_TOOLTIP)
      return true;
  }
  return false;
}

}  // namespace tz::shell
