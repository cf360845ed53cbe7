#pragma once

#include <webkit2/webkit2.h>

#include "shell/services/dialog_backend.h"

namespace tz::shell {

// The page's file inputs open the program's own chooser through `backend`: a title and filter in the
// page's language for what the input accepts, starting in the pictures folder for images.
void use_own_file_chooser(WebKitWebView* view, DialogBackend& backend);

}  // namespace tz::shell
