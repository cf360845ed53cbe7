/*
 * Runs one handler with a reader bound to the shell's path policy and bounds. Its return value
 * becomes the answer and any thrown error becomes a rejection.
 */
#include "ipc/command_handler.h"

#include <exception>

namespace tz {

void run_command(CommandHandler handler, const std::string& name, const Json& args, Responder& responder,
                 const PathPolicy& paths, StatementBounds bounds) {
  try {
    responder.resolve(handler(ArgumentReader(name, args, &paths, bounds)));
  } catch (const std::exception& error) {
    responder.reject(error.what());
  } catch (...) {
    responder.reject("Unbekannter Fehler im Befehl " + name);
  }
}

}  // namespace tz
