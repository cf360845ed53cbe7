#pragma once

#include <gtk/gtk.h>

namespace tz::shell {

// Hides the tooltip shown for `widget` (and the widgets in it). A modal dialog takes the pointer's
// motion, so a tooltip of the control that opened it would otherwise stay above it until it closes.
void hide_tooltips_in(GtkWidget* widget);

// The same for everything in a window.
void hide_tooltips_in_window(GtkWindow* window);

// Whether any tooltip window is on the screen now.
bool tooltip_shown();

}  // namespace tz::shell
