#include "shell/navigation.h"

#include <gtest/gtest.h>

namespace tz::testing {
namespace {

TEST(Navigation, TheMainViewStaysOnTheAppOriginAndOnlyWebAndMailLinksLeave) {
  struct Case {
    const char* uri;
    bool app;
    bool external;
  };
  const Case cases[] = {
      {"tavori://localhost", true, false},
      {"tavori://localhost/", true, false},
      {"tavori://localhost/index.html#/decks", true, false},
      {"tavori://localhost.evil.example/", false, false},
      {"tavori://localhostx", false, false},
      {"tavori://other/", false, false},
      {"TAVORI://localhost/", false, false},
      {"https://example.org/page", false, true},
      {"http://example.org", false, true},
      {"mailto:someone@example.org", false, true},
      {"file:///etc/passwd", false, false},
      {"javascript:alert(1)", false, false},
      {"data:text/html,<p>x</p>", false, false},
      {"ftp://example.org/", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::is_app_uri(c.uri), c.app) << c.uri;
    EXPECT_EQ(shell::opens_externally(c.uri), c.external) << c.uri;
  }
}

}  // namespace
}  // namespace tz::testing
