#pragma once

#include <string>
#include <string_view>

#include "common/command_error.h"

namespace tz {

// Answer of a command whose body is not built yet.
[[noreturn]] inline void command_not_available(std::string_view name) {
  throw CommandError("Der Befehl " + std::string(name) + " ist noch nicht verfügbar.");
}

}  // namespace tz
