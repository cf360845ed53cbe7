/*
 * Checks that WindowService, registered as "window" on an IpcRouter built with the main window's
 * permissions, passes set_theme "dark" and "light" to its ThemeBackend as true and false. Any
 * other theme value, and the other window commands tried here, must be rejected without reaching
 * the backend.
 */
#include "shell/services/window_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ipc/executor.h"
#include "shell/permissions.h"
#include "shell/router.h"
#include "support/ipc_call.h"

namespace tz::testing {
namespace {

// Records each prefer_dark argument in order so the test can see exactly what reached the backend.
struct RecordedTheme : shell::ThemeBackend {
  std::vector<bool> dark;
  void prefer_dark(bool value) override { dark.push_back(value); }
};

TEST(WindowService, PassesThePageThemeToTheToolkitAndRefusesAnythingElse) {
  tz::Executor executor;
  shell::IpcRouter router(executor, shell::PermissionSet::for_main_window());
  RecordedTheme theme;
  router.register_service("window", std::make_unique<shell::WindowService>(theme));

  EXPECT_EQ(expect_ok(call_router(router, "plugin:window|set_theme", {{"theme", "dark"}})), nullptr);
  EXPECT_EQ(expect_ok(call_router(router, "plugin:window|set_theme", {{"theme", "light"}})), nullptr);
  EXPECT_EQ(theme.dark, (std::vector<bool>{true, false}));

  // Matching is case-sensitive, and a null or missing theme is rejected as well.
  for (const Json& args : {Json{{"theme", "Dark"}}, Json{{"theme", nullptr}}, Json::object()}) {
    expect_error(call_router(router, "plugin:window|set_theme", args));
  }
  // Granted queries and ungranted changes of the window are not served.
  expect_error(call_router(router, "plugin:window|title", Json::object()));
  expect_error(call_router(router, "plugin:window|set_size", {{"width", 10}, {"height", 10}}));
  // Still two entries, so none of the rejected calls reached prefer_dark.
  EXPECT_EQ(theme.dark.size(), 2u);
}

}  // namespace
}  // namespace tz::testing
