#include "support/ipc_call.h"

#include <gtest/gtest.h>

#include <future>

namespace tz::testing {

shell::IpcResponse call_router(shell::IpcRouter& router, const std::string& name, Json args, std::string body) {
  auto answer = std::make_shared<std::promise<shell::IpcResponse>>();
  auto future = answer->get_future();
  shell::IpcRequest request;
  request.name = name;
  request.args = std::move(args);
  request.body = std::move(body);
  request.responder =
      shell::Responder([answer](shell::IpcResponse response) { answer->set_value(std::move(response)); });
  router.handle(std::move(request));
  return future.get();
}

Json expect_ok(const shell::IpcResponse& response) {
  EXPECT_EQ(response.status, 200) << response.body;
  if (response.status != 200 || response.content_type != "application/json") return nullptr;
  return Json::parse(response.body);
}

std::string expect_error(const shell::IpcResponse& response) {
  EXPECT_EQ(response.status, 400) << "expected a rejection, got " << response.body;
  return response.body;
}

}  // namespace tz::testing
