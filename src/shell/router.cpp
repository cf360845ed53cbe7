/*
 * Sends each page request to a named service or to the command dispatcher, depending on the
 * "plugin:" prefix of its name. A service request must pass the permission set before any service
 * is looked up, and an exception a service throws becomes a rejection. Failures answer through the
 * responder instead of returning an error.
 */
#include "shell/router.h"

#include "commands/dispatch_command.h"

namespace tz::shell {
namespace {

constexpr std::string_view kServicePrefix = "plugin:";

}  // namespace

// The executor and the path policy are borrowed, so both must outlive the router.
IpcRouter::IpcRouter(Executor& executor, PermissionSet permissions, const PathPolicy* command_paths,
                     StatementBounds command_bounds)
    : executor_(executor),
      permissions_(std::move(permissions)),
      command_paths_(command_paths),
      command_bounds_(command_bounds) {}

void IpcRouter::register_service(std::string name, std::unique_ptr<Service> service) {
  // Registering a second service under the same name replaces the first.
  services_[std::move(name)] = std::move(service);
}

void IpcRouter::handle(IpcRequest request) {
  std::string_view name = request.name;
  if (name.starts_with(kServicePrefix)) {
    std::string_view rest = name.substr(kServicePrefix.size());
    // Splits at the first bar only: "plugin:a|b|c" gives service "a" and operation "b|c".
    auto bar = rest.find('|');
    // "plugin:fs|" has an empty operation and "plugin:|x" an empty service, so both are rejected
    // here.
    if (bar == std::string_view::npos || bar == 0 || bar + 1 == rest.size()) {
      request.responder.reject("invalid service request " + request.name);
      return;
    }
    // The parts are copied because name views request.name, and the next call moves the request
    // away.
    std::string service(rest.substr(0, bar));
    std::string operation(rest.substr(bar + 1));
    handle_service(service, operation, std::move(request));
    return;
  }
  CommandRequest command{std::move(request.name), std::move(request.args), std::move(request.responder)};
  if (command_paths_ == nullptr || !dispatch_command(command, executor_, *command_paths_, command_bounds_)) {
    command.responder.reject("command " + command.name + " not found");
  }
}

void IpcRouter::handle_service(std::string_view service, std::string_view operation, IpcRequest request) {
  if (!permissions_.allows(service, operation)) {
    request.responder.reject(request.name + " not allowed: the window main has no permission for it");
    return;
  }
  auto it = services_.find(service);
  if (it == services_.end()) {
    request.responder.reject(request.name + " is not supported by this host");
    return;
  }
  try {
    it->second->call(operation, request);
  } catch (const std::exception& error) {
    // A service that answered before throwing is not answered a second time.
    if (!request.responder.answered()) request.responder.reject(error.what());
  }
}

}  // namespace tz::shell
