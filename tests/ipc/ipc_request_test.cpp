/*
 * Checks how the request layer bounds what it takes in. A real test host refuses bodies nested
 * deeper than 64 levels or larger than kMaxJsonBody and keeps serving afterwards.
 * accept_ipc_request charges each request to the host-wide MemoryHold budget and gives that share
 * back once the request is answered. decode_ipc_request caps binary bodies at kMaxBinaryBody, and
 * error texts reach the page as valid UTF-8. The budget test compares MemoryHold::in_flight() with
 * a baseline read at its start, so any other holder active at the same time would change its
 * numbers.
 */
#include "ipc/ipc_request.h"

#include <gtest/gtest.h>

#include <optional>

#include "common/command_error.h"
#include "common/utf8_text.h"
#include "shell/shell_fixture.h"
#include "support/testhost_process.h"

namespace tz::testing {
namespace {

// Builds a store set body whose value is depth empty arrays, each inside the next. For example,
// nested(2) gives {"path":"t.json","key":"k","value":[[]]}, and the outer object adds one level,
// so nested(64) is the 65 levels the host refuses.
std::string nested(int depth) {
  return R"({"path":"t.json","key":"k","value":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

// What the real host answers to bodies the page never sends: far too deep, or too large.
TEST(IpcRequest, TheHostRefusesDeepAndOversizedBodiesAndStillAnswersAfterwards) {
  // The cases go to a separate host process, so a refusal is seen exactly as the page would see
  // it: a status and a plain text.
  TempDir dir;
  TesthostProcess host(dir.path());
  struct Case {
    const char* label;
    std::string body;
    int status;
    const char* answer;
  };
  // Refused and accepted cases take turns, so each accepted case shows that the refusal before it
  // left the host working.
  const Case cases[] = {
      {"ten million nested arrays", nested(10'000'000), 400, "the request arguments nest deeper than 64 levels"},
      {"65 levels", nested(64), 400, "the request arguments nest deeper than 64 levels"},
      {"brackets inside a string do not count",
       R"({"path":"t.json","key":"k","value":")" + std::string(1000, '[') + "\"}", 200, "null"},
      {"60 levels", nested(60), 200, "null"},
      {"a JSON body over 128 MiB", R"({"path":"t.json","key":"k","value":")" + std::string(kMaxJsonBody, 'x') + "\"}",
       400, "the request body is larger than 128 MiB"},
  };
  for (const auto& c : cases) {
    // post_in_full sends the whole body even when the host answers early, so the status belongs to
    // the finished request.
    HostAnswer answer = host.post_in_full("plugin:store|set", c.body);
    EXPECT_EQ(answer.status, c.status) << c.label;
    EXPECT_EQ(answer.body, c.answer) << c.label;
  }
  // After all the refused bodies, an ordinary call still gets a 200.
  EXPECT_EQ(host.call("plugin:store|get", {{"path", "t.json"}, {"key", "k"}}).status, 200);
}

// Joins ",0" onto a JSON array until the text reaches bytes. The prefix has 12 characters and each
// step adds 2, so for an even size such as 4 MiB the loop stops exactly at it, and the reserve of
// bytes + 2 also holds the closing "]}".
std::string zeros_body(std::size_t bytes) {
  std::string body = R"({"values":[0)";
  body.reserve(bytes + 2);
  while (body.size() < bytes) body += ",0";
  return body + "]}";
}

// The share of the budget a request holds while in flight, and what it is refused for.
TEST(IpcRequest, RefusesArgumentsTooLargeOnceDecodedAndRequestsPastTheHostWideBudgetAndGivesTheBudgetBack) {
  // Each case is measured from this value, not from zero, so memory held before the test does not
  // count.
  const std::size_t baseline = MemoryHold::in_flight();
  struct Case {
    const char* label;
    std::size_t held_elsewhere;
    std::string body;
    const char* refusal;  // null: accepted
  };
  const std::string decoded = "the request arguments would take more than 384 MiB once decoded";
  // At 16 MiB the zeros are refused for the size they would take once decoded. A single 100 MiB
  // string is larger as text but passes, because it decodes to a single value.
  const Case cases[] = {
      {"4 MiB of zeros", 0, zeros_body(4u << 20), nullptr},
      {"16 MiB of zeros, gigabytes as a tree", 0, zeros_body(16u << 20), decoded.c_str()},
      {"one 100 MiB text", 0, R"({"contents":")" + std::string(100u << 20, 'x') + "\"}", nullptr},
      {"a small body while the host holds almost all of its budget", kMaxBytesInFlight - (1u << 20),
       zeros_body(2u << 20), "the host is already holding 1023 MiB of requests in flight"},
      {"the same body once that memory is given back", 0, zeros_body(2u << 20), nullptr},
  };
  for (const auto& c : cases) {
    // A MemoryHold sized here stands in the budget for other requests in flight. It lives until
    // the end of the loop body, so it still counts at the check after the answer.
    MemoryHold elsewhere;
    elsewhere.resize(c.held_elsewhere);
    std::optional<IpcResponse> answer;
    IpcRequest request;
    // The responder stores whatever answer comes back, so a refusal's text can be read after
    // accept_ipc_request returns.
    request.responder = Responder([&answer](IpcResponse response) { answer = std::move(response); });
    bool accepted = accept_ipc_request(request, nullptr, c.body);
    EXPECT_EQ(accepted, c.refusal == nullptr) << c.label;
    if (accepted) {
      // An accepted request holds more than the length of its raw body while it waits for an
      // answer.
      EXPECT_GT(MemoryHold::in_flight(), baseline + c.held_elsewhere + c.body.size()) << c.label;
      // Answering is what returns the request's share, even though request itself stays in scope
      // until the end of the loop body.
      request.responder.resolve(nullptr);
    } else {
      ASSERT_TRUE(answer) << c.label;
      EXPECT_TRUE(answer->body.starts_with(c.refusal)) << c.label << ": " << answer->body;
    }
    // Whether the request was accepted or refused, only the outside hold is left once the request
    // has its answer.
    EXPECT_EQ(MemoryHold::in_flight(), baseline + c.held_elsewhere) << c.label;
  }
  // Here the last outside hold has been destroyed too, so the count is back at its starting value.
  EXPECT_EQ(MemoryHold::in_flight(), baseline);
}

TEST(IpcRequest, DecodesBinaryBodiesUpTo512MiB) {
  tz::IpcRequest request;
  // The arguments arrive percent-encoded, as a header would carry them, and the second argument
  // becomes the raw body.
  tz::decode_ipc_request(request, "%7B%22path%22%3A%22a.png%22%7D", std::string(1024, 'b'));
  EXPECT_EQ(request.args, Json({{"path", "a.png"}}));
  EXPECT_EQ(request.body.size(), 1024u);
  // One byte over kMaxBinaryBody is enough for decode_ipc_request to throw DecodeError.
  std::string too_large(tz::kMaxBinaryBody + 1, 'b');
  EXPECT_THROW(tz::decode_ipc_request(request, "%7B%7D", std::move(too_large)), DecodeError);
}

// Each case pairs a raw text with the exact bytes to_valid_utf8 must return. Already valid text
// comes back unchanged, and a sequence cut short at the very end is dropped rather than replaced.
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
  // Both the folder name and the end of the path hold bytes that are not UTF-8, and the file does
  // not exist, so the host's own error message quotes them back.
  std::string path = (shell.dir() / "data/caf\xC3").string() + "\xA9-not-there\xE2\x82";
  Json args = Json::object();
  args["path"] = path;
  auto response = shell.call("plugin:fs|read_text_file", args);
  EXPECT_EQ(response.status, 400);
  // Running to_valid_utf8 on the body changes nothing, which shows the host already made the text
  // valid before answering.
  EXPECT_EQ(to_valid_utf8(response.body), response.body);
  EXPECT_NE(response.body.find("No such file or directory"), std::string::npos) << response.body;
}

}  // namespace
}  // namespace tz::testing
