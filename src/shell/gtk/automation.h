#pragma once

#include <webkit2/webkit2.h>

namespace tz::shell {

// Lets WebKit's WebDriver drive `view`, which must have been created controlled by automation in
// `context`: each session the driver starts gets this one view as its browsing context.
void allow_automation(WebKitWebContext* context, WebKitWebView* view);

}  // namespace tz::shell
