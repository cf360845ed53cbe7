#pragma once

#include "shell/application.h"

namespace tz::shell {

// Opens the window "main" with the embedded page and runs the event loop until it closes.
// Returns the loop's exit status.
int run_main_window(ShellApplication& app, class GtkDialogs& dialogs);

}  // namespace tz::shell
