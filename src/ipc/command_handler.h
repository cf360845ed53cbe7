#pragma once

#include <string>

#include "common/json.h"
#include "ipc/argument_reader.h"
#include "ipc/responder.h"

namespace tz {

// One of the commands: decodes its arguments in order from the reader, runs, and returns
// the answer (null for none). Failures throw CommandError (ArgumentError for decoding).
using CommandHandler = Json (*)(const ArgumentReader& args);

// Runs a handler, its path arguments checked by `paths` and its statements held to `bounds`, and answers
// with its value or its error text.
void run_command(CommandHandler handler, const std::string& name, const Json& args, Responder& responder,
                 const PathPolicy& paths, StatementBounds bounds = {});

}  // namespace tz
