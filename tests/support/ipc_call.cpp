/*
 * Wraps each call in an IpcRequest whose responder fulfils a promise, hands it to
 * IpcRouter::handle, and then either waits on the future or returns it. expect_ok and expect_error
 * check the status of the answer.
 */
#include "support/ipc_call.h"

#include <gtest/gtest.h>

#include <future>

namespace tz::testing {

tz::IpcResponse call_router(shell::IpcRouter& router, const std::string& name, Json args, std::string body) {
  // Shared ownership keeps the promise alive inside the responder's copy, even after
  // send_to_router has returned the future.
  auto answer = std::make_shared<std::promise<tz::IpcResponse>>();
  auto future = answer->get_future();
  tz::IpcRequest request;
  request.name = name;
  request.args = std::move(args);
  request.body = std::move(body);
  request.responder = tz::Responder([answer](tz::IpcResponse response) { answer->set_value(std::move(response)); });
  router.handle(std::move(request));
  // Blocks until the router's responder has run.
  return future.get();
}

std::future<tz::IpcResponse> send_to_router(shell::IpcRouter& router, const std::string& name, Json args) {
  auto answer = std::make_shared<std::promise<tz::IpcResponse>>();
  auto future = answer->get_future();
  tz::IpcRequest request;
  request.name = name;
  request.args = std::move(args);
  request.responder = tz::Responder([answer](tz::IpcResponse response) { answer->set_value(std::move(response)); });
  router.handle(std::move(request));
  return future;
}

Json expect_ok(const tz::IpcResponse& response) {
  EXPECT_EQ(response.status, 200) << response.body;
  // A failed or non-JSON answer yields null; the EXPECT above has already failed the test, so a
  // test comparing against nullptr cannot pass by mistake.
  if (response.status != 200 || response.content_type != "application/json") return nullptr;
  return Json::parse(response.body);
}

std::string expect_error(const tz::IpcResponse& response) {
  // Only status 400 counts as a rejection; any other status fails the test.
  EXPECT_EQ(response.status, 400) << "expected a rejection, got " << response.body;
  return response.body;
}

}  // namespace tz::testing
