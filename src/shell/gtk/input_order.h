#pragma once

#include <webkit2/webkit2.h>

namespace tz::shell {

// Keeps a click behind the keys typed before it. WebKit hands the web process one key at a time,
// each once the one before is handled, but a click goes out at once: while the page was busy
// painting, a click right after fast typing overtook the last keys, which then landed in the field
// clicked into. Button presses and releases (and the pointer's moves after them) wait in the window
// until the page has seen every key pressed before them; keys pressed meanwhile wait behind them.
// For the view's lifetime; needs the view's user content manager.
void keep_clicks_behind_keys(WebKitWebView* view);

}  // namespace tz::shell
