#pragma once

#include <gtk/gtk.h>

namespace tz::shell {

// Hides the tooltip shown for `widget` and keeps its tooltips away until the pointer moves again. A
// modal dialog takes the pointer's motion, so a tooltip of the control that opened it would otherwise
// come back above the dialog, or above what the page shows after it, while the pointer rests.
void hide_tooltips_in(GtkWidget* widget);

// The same for the widget a window holds.
void hide_tooltips_in_window(GtkWindow* window);

// Whether any tooltip window is on the screen now.
bool tooltip_shown();

}  // namespace tz::shell
