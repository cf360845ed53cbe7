#pragma once

#include <webkit2/webkit2.h>

namespace tz::shell {

// Keeps keys and clicks in the order they were given. WebKit hands the web process one key at a
// time, each once the one before is handled, and the pointer's events through a queue of their own:
// while the page was busy painting, a click right after fast typing overtook the last keys, which
// then landed in the field clicked into (and keys typed right after a click could overtake it).
// An event of one kind waits in the window while the page has not yet seen every event of the other
// kind sent before it; input the page is never given is forgiven after a quiet second. For the
// view's lifetime; uses the view's user content manager.
void keep_input_in_order(WebKitWebView* view);

}  // namespace tz::shell
