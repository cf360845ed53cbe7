#pragma once

#include "shell/application.h"

namespace tz::shell {

// Opens the window "main" with the embedded page and runs the event loop until it closes.
// Returns the loop's exit status. With `scripted` (started for tests only), WebKit's WebDriver may
// drive the window and the test scripts the dialogs' answers through the page.
int run_main_window(ShellApplication& app, class GtkDialogs& dialogs, class ScriptedDialogs* scripted = nullptr);

}  // namespace tz::shell
