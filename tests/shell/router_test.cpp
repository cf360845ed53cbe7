/*
 * Tests the IPC router on three fronts: the main window's permission set refuses operations before
 * any registered service is called; a malformed name, an unknown command and an unsupported plugin
 * command each get their own fixed error text; and the path service resolves application folders
 * and joins segments. A counting service registered as "opener" lets the first test see whether
 * the router forwarded a call.
 */
#include <gtest/gtest.h>

#include "shell/router.h"
#include "shell/shell_fixture.h"

namespace tz::testing {
namespace {

// Counts every call it receives and resolves each request with null, so any call that reaches it
// answers ok.
class CountingService : public shell::Service {
 public:
  int calls = 0;
  void call(std::string_view, tz::IpcRequest& request) override {
    ++calls;
    request.responder.resolve(nullptr);
  }
};

TEST(IpcRouter, RefusesOperationsOutsideThePermissionSetBeforeAnyServiceSeesThem) {
  tz::Executor executor(1);
  shell::IpcRouter router(executor, shell::PermissionSet::for_main_window());
  auto counting = std::make_unique<CountingService>();
  CountingService* opener = counting.get();
  router.register_service("opener", std::move(counting));
  // The opener's own open_url and open_path are refused along with other plugins' commands, so the
  // permission set decides per command, not per service.
  for (const char* name : {"plugin:opener|open_url", "plugin:opener|open_path", "plugin:window|set_size",
                           "plugin:window|close", "plugin:shell|execute", "plugin:sql|load_extension"}) {
    std::string message = expect_error(call_router(router, name, Json::object()));
    EXPECT_NE(message.find("not allowed"), std::string::npos) << name << ": " << message;
  }
  // Zero calls shows every refusal happened in the router, before dispatch to the service.
  EXPECT_EQ(opener->calls, 0);
  // reveal_item_in_dir is in the set, so it is the one call that reaches the counting service.
  expect_ok(call_router(router, "plugin:opener|reveal_item_in_dir", Json::object()));
  EXPECT_EQ(opener->calls, 1);
}

TEST(IpcRouter, AnswersMalformedAndUnknownNamesWithAClearError) {
  ShellFixture shell;
  // A "plugin:" name with no "|command" part is malformed, which gets a different text from an
  // unknown command or an unsupported plugin command.
  EXPECT_EQ(expect_error(shell.call("plugin:sql", Json::object())), "invalid service request plugin:sql");
  EXPECT_EQ(expect_error(shell.call("no_such_command", Json::object())), "command no_such_command not found");
  EXPECT_EQ(expect_error(shell.call("plugin:fs|copy_file", Json::object())),
            "plugin:fs|copy_file is not supported by this host");
}

TEST(IpcRouter, PathServiceResolvesTheApplicationFoldersAndJoins) {
  ShellFixture shell;
  EXPECT_EQ(expect_ok(shell.call("plugin:path|resolve_directory", {{"directory", "appConfig"}})),
            (shell.dir() / "config").string());
  EXPECT_EQ(expect_ok(shell.call("plugin:path|join", {{"paths", {"/a/b", "c", "tavori-learn.db"}}})),
            "/a/b/c/tavori-learn.db");
  // Only named application folders resolve; "desktop" is refused.
  expect_error(shell.call("plugin:path|resolve_directory", {{"directory", "desktop"}}));
}

}  // namespace
}  // namespace tz::testing
