#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "common/statement_bounds.h"
#include "ipc/executor.h"
#include "ipc/ipc_request.h"
#include "ipc/path_policy.h"
#include "shell/permissions.h"
#include "shell/services/service.h"

namespace tz::shell {

// Routes every page request: "plugin:<service>|<operation>" to a service within the permission
// set, any other name to the command dispatcher, whose path arguments `command_paths` checks and whose
// statements `command_bounds` holds. Without paths no command is taken.
class IpcRouter {
 public:
  IpcRouter(Executor& executor, PermissionSet permissions, const PathPolicy* command_paths = nullptr,
            StatementBounds command_bounds = {});

  void register_service(std::string name, std::unique_ptr<Service> service);
  void handle(IpcRequest request);

 private:
  void handle_service(std::string_view service, std::string_view operation, IpcRequest request);

  Executor& executor_;
  PermissionSet permissions_;
  const PathPolicy* command_paths_;
  StatementBounds command_bounds_;
  std::map<std::string, std::unique_ptr<Service>, std::less<>> services_;
};

}  // namespace tz::shell
