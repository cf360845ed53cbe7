#pragma once

namespace tz {

// Builds the application, opens the window "main" and runs the event loop until it closes.
// Any failure ends the process.
void run();

}  // namespace tz
