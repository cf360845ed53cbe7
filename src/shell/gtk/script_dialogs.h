#pragma once

#include <webkit2/webkit2.h>

namespace tz::shell {

// The page's alert, confirm and prompt dialogs as GTK dialogs of the window, titled with the
// program's name instead of WebKit's "JavaScript - <address>"; answers as the browser gives them.
// With `scripted` (started for tests only), each is answered as the test queued it.
void use_own_script_dialogs(WebKitWebView* view, class ScriptedDialogs* scripted = nullptr);

}  // namespace tz::shell
