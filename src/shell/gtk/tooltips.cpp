#include "shell/gtk/tooltips.h"

#include "shell/glib_owner.h"

namespace tz::shell {

void hide_tooltips_in(GtkWidget* widget) {
  if (widget == nullptr || !gtk_widget_get_has_tooltip(widget)) return;
  // A query that finds no tooltip hides the shown one; the widget keeps its tooltip for later.
  gtk_widget_set_has_tooltip(widget, FALSE);
  gtk_widget_trigger_tooltip_query(widget);
  gtk_widget_set_has_tooltip(widget, TRUE);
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
