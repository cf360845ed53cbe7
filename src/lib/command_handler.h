#pragma once

#include "common/json.h"
#include "lib/argument_reader.h"

namespace tz {

// One of the fourteen commands: decodes its arguments in order from the reader, runs, and returns
// the answer (null for none). Failures throw CommandError (ArgumentError for decoding).
using CommandHandler = Json (*)(const ArgumentReader& args);

}  // namespace tz
