/*
 * Asks GTK's default settings for the dark or the light theme; does nothing when there are no
 * default settings.
 */
#include "shell/gtk/gtk_theme.h"

#include <gtk/gtk.h>

namespace tz::shell {

void GtkThemePreference::prefer_dark(bool dark) {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings != nullptr) g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
}

}  // namespace tz::shell
