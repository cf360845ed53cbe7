#pragma once

namespace tz {

// `test_automation` is for the window's tests only: WebKit's WebDriver may drive the window, and the
// native dialogs answer what the test scripted.
enum class Mode { user, test_automation };

// Builds the application, opens the window "main" and runs the event loop until it closes.
// Any failure ends the process.
void run(Mode mode = Mode::user);

}  // namespace tz
