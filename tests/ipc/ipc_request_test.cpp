#include "ipc/ipc_request.h"

#include <gtest/gtest.h>

#include "common/command_error.h"
#include "common/utf8_text.h"
#include "shell/shell_fixture.h"
#include "support/testhost_process.h"

namespace tz::testing {
namespace {

std::string nested(int depth) {
  return R"({"path":"t.json","key":"k","value":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

// What the real host answers to bodies the page never sends: far too deep, or too large.
TEST(IpcRequest, TheHostRefusesDeepAndOversizedBodiesAndStillAnswersAfterwards) {
  TempDir dir;
  TesthostProcess host(dir.path());
  struct Case {
    const char* label;
    std::string body;
    int status;
    const char* answer;
  };
  const Case cases[] = {
      {"ten million nested arrays", nested(10'000'000), 400, "the request arguments nest deeper than 64 levels"},
      {"65 levels", nested(64), 400, "the request arguments nest deeper than 64 levels"},
      {"brackets inside a string do not count",
       R"({"path":"t.json","key":"k","value":")" + std::string(1000, '[') + "\"}", 200, "null"},
      {"60 levels", nested(60), 200, "null"},
      {"a JSON body over 64 MiB", R"({"path":"t.json","key":"k","value":")" + std::string(64u << 20, 'x') + "\"}", 400,
       "the request body is larger than 64 MiB"},
  };
  for (const auto& c : cases) {
    HostAnswer answer = host.post("plugin:store|set", c.body);
    EXPECT_EQ(answer.status, c.status) << c.label;
    EXPECT_EQ(answer.body, c.answer) << c.label;
  }
  EXPECT_EQ(host.call("plugin:store|get", {{"path", "t.json"}, {"key", "k"}}).status, 200);
}

TEST(IpcRequest, DecodesBinaryBodiesUpTo512MiB) {
  tz::IpcRequest request;
  tz::decode_ipc_request(request, "%7B%22path%22%3A%22a.png%22%7D", std::string(1024, 'b'));
  EXPECT_EQ(request.args, Json({{"path", "a.png"}}));
  EXPECT_EQ(request.body.size(), 1024u);
  std::string too_large(tz::kMaxBinaryBody + 1, 'b');
  EXPECT_THROW(tz::decode_ipc_request(request, "%7B%7D", std::move(too_large)), DecodeError);
}

TEST(IpcRequest, ErrorTextsReachThePageAsValidUtf8) {
  struct Case {
    std::string text;
    std::string valid;
  };
  const Case cases[] = {
      {"plain \xC3\xA4 text", "plain \xC3\xA4 text"},
      {"cut at the end \xE2\x82", "cut at the end "},
      {"last read: '\"\xC3\xA4\xE2\x82'", "last read: '\"\xC3\xA4\xEF\xBF\xBD'"},
      {"stray \xFF byte", "stray \xEF\xBF\xBD byte"},
      {"surrogate \xED\xA0\x80!", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD!"},
      {"four \xF0\x9F\x98\x80 bytes", "four \xF0\x9F\x98\x80 bytes"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_valid_utf8(c.text), c.valid) << c.text;

  // A real error of the host that quotes a path holding bytes that are not UTF-8.
  ShellFixture shell;
  std::string path = (shell.dir() / "data/caf\xC3").string() + "\xA9-not-there\xE2\x82";
  Json args = Json::object();
  args["path"] = path;
  auto response = shell.call("plugin:fs|read_text_file", args);
  EXPECT_EQ(response.status, 400);
  EXPECT_EQ(to_valid_utf8(response.body), response.body);
  EXPECT_NE(response.body.find("No such file or directory"), std::string::npos) << response.body;
}

}  // namespace
}  // namespace tz::testing
