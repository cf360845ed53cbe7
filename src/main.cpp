#include <string_view>

#include "run.h"

namespace {

// The one switch there is, and only the window's tests pass it; every other argument is ignored.
constexpr std::string_view kTestAutomationSwitch = "--test-automation";

}  // namespace

int main(int argc, char** argv) {
  const bool automation = argc == 2 && argv[1] == kTestAutomationSwitch;
  tz::run(automation ? tz::Mode::test_automation : tz::Mode::user);
  return 0;
}
