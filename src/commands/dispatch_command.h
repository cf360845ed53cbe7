#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "ipc/command_handler.h"
#include "ipc/executor.h"
#include "ipc/responder.h"

namespace tz {

struct CommandRequest {
  std::string name;
  Json args;
  Responder responder;
};

enum class CommandMode { task, synchronous };

struct CommandEntry {
  std::string_view name;
  CommandMode mode;
  CommandHandler handler;
};

// The entry for one of the command names, matched byte for byte; nullopt for any other name.
std::optional<CommandEntry> find_command(std::string_view name);

// Takes the request if its name is one of the commands and answers it exactly once:
// tasks later on the executor, storage commands at once on this thread. Returns false (request
// untouched) for any other name. Every path argument is checked by `paths`, which must outlive the
// executor's tasks, as must the stop signal of `bounds`.
bool dispatch_command(CommandRequest& request, Executor& executor, const PathPolicy& paths,
                      StatementBounds bounds = {});

}  // namespace tz
