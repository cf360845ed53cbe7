#pragma once

#include <future>
#include <string>

#include "common/json.h"
#include "ipc/responder.h"
#include "shell/router.h"

namespace tz::testing {

// Sends one request through the router; the answer comes later.
std::future<tz::IpcResponse> send_to_router(shell::IpcRouter& router, const std::string& name, Json args);

// Sends one request through the router and waits for its answer.
tz::IpcResponse call_router(shell::IpcRouter& router, const std::string& name, Json args, std::string body = {});

// The answer's JSON value; fails the test when the request was rejected.
Json expect_ok(const tz::IpcResponse& response);
// The rejection text; fails the test when the request succeeded.
std::string expect_error(const tz::IpcResponse& response);

}  // namespace tz::testing
