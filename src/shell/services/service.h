#pragma once

#include <array>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/command_error.h"
#include "common/json.h"
#include "ipc/executor.h"
#include "ipc/ipc_request.h"

namespace tz::shell {

// A shell service. call() runs on the thread that delivered the request and must not block:
// it answers through the request's responder or moves the request on; an exception it throws
// answers the request with its text.
// a service hands slow work to the executor or to a worker of its own.
class Service {
 public:
  virtual ~Service() = default;
  virtual void call(std::string_view operation, IpcRequest& request) = 0;
};

[[noreturn]] inline void operation_not_supported(std::string_view service, std::string_view operation) {
  throw CommandError("plugin:" + std::string(service) + "|" + std::string(operation) +
                     " is not supported by this host");
}

// One name of a service's table: what the window may ask the service for, and the operation that answers
// it; without one the window may ask, and this host answers that it does not support it. The permission
// set grants the window exactly the names of the tables.
template <class Operation>
struct NamedOperation {
  std::string_view name;
  std::optional<Operation> operation;
};

template <class Operation, std::size_t N>
using OperationTable = std::array<NamedOperation<Operation>, N>;

// The operation `name` stands for in the table of `service`; throws for any name it does not answer.
template <class Operation, std::size_t N>
Operation find_operation(const OperationTable<Operation, N>& table, std::string_view service, std::string_view name) {
  for (const auto& entry : table) {
    if (entry.name == name && entry.operation) return *entry.operation;
  }
  operation_not_supported(service, name);
}

// Answers the request with what `work` returns, or with its error text.
template <class Work>
void answer_with(Responder& responder, Work&& work) {
  try {
    responder.resolve(work());
  } catch (const std::exception& error) {
    responder.reject(error.what());
  }
}

// Runs `work(request)` on the executor and answers with its result.
template <class Work>
void answer_on(Executor& executor, IpcRequest request, Work work) {
  auto owned = std::make_shared<IpcRequest>(std::move(request));
  executor.spawn(
      [owned, work = std::move(work)]() mutable { answer_with(owned->responder, [&] { return work(*owned); }); });
}

}  // namespace tz::shell
