// The test host serves only its own page, keeps its memory bounded whatever is sent to it, and ends
// when told to, also with a statement running that would never end.
#include <httplib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "support/testhost_process.h"

namespace tz::testing {
namespace {

// An upper bound for waiting on the host, high enough that a slow machine does not fail the test.
constexpr auto kGenerous = std::chrono::seconds(30);

// A store set body with a different key for each caller, so a later has or get shows whether that
// request in particular was written.
std::string store_set(const std::string& key) { return R"({"path":"guard.json","key":")" + key + R"(","value":1})"; }

// Largest resident size the process has had, from the kernel's own count.
std::size_t peak_resident_bytes(pid_t pid) {
  // VmHWM in /proc/<pid>/status is the kernel's peak resident size in kB. For "VmHWM:   2048 kB",
  // stoull skips the leading spaces, stops at " kB" and gives 2048, so the result is 2048 * 1024
  // bytes. If the file or the line is missing, the result is 0.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

TEST(LoopbackHost, AnswersOnlyTheBodiesThePageSendsAndOnlyFromItsOwnOrigin) {
  TempDir dir;
  TesthostProcess host(dir.path());
  // The origin the page itself sends: the loopback address with this host's port. The same address
  // with another port counts as foreign.
  const std::string own = "http://127.0.0.1:" + std::to_string(host.port());
  // The folder is made up front, so a byte request that was let through can actually create its
  // file and be seen.
  std::filesystem::create_directories(TesthostProcess::data_folder(dir.path()));
  struct Case {
    const char* label;
    const char* content_type;  // "": none
    std::string origin;        // empty: none
    bool with_header_args;
    int status;
  };
  // Only JSON, or bytes with their arguments in X-Ipc-Args, from no origin or from the host's own
  // origin, gets a 200. A foreign origin gets 403, even for a body type the host would refuse
  // anyway, and any other body type gets 415.
  const Case cases[] = {
      {"the page's JSON request", "application/json", own, false, 200},
      {"JSON without an origin (a test's own client)", "application/json", "", false, 200},
      {"JSON with a charset", "application/json; charset=utf-8", own, false, 200},
      {"the page's byte request", "application/octet-stream", own, true, 200},
      {"text, as any site may post without asking", "text/plain", "", false, 415},
      {"text from another site", "text/plain;charset=UTF-8", "https://example.org", false, 403},
      {"a form body", "application/x-www-form-urlencoded", "", false, 415},
      {"a multipart form", "multipart/form-data; boundary=x", "", false, 415},
      {"no content type", "", "", false, 415},
      {"bytes without their arguments", "application/octet-stream", own, false, 415},
      {"JSON with byte arguments", "application/json", own, true, 415},
      {"JSON from another site", "application/json", "https://example.org", false, 403},
      {"JSON from another port of the loopback", "application/json", "http://127.0.0.1:1", false, 403},
      {"JSON from an opaque origin", "application/json", "null", false, 403},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // Each case writes its own key, so whether this case reached the store cannot be mixed up with
    // another case.
    const std::string key = "k" + std::to_string(i);
    httplib::Client client("127.0.0.1", host.port());
    httplib::Headers headers;
    if (!c.origin.empty()) headers.emplace("Origin", c.origin);
    std::string name = "plugin:store|set";
    std::string body = store_set(key);
    // A byte request carries its arguments percent-encoded in X-Ipc-Args and sends raw bytes as
    // the body, so it goes to the file write command.
    if (c.with_header_args) {
      name = "plugin:fs|write_file";
      headers.emplace("X-Ipc-Args",
                      httplib::detail::encode_query_param(R"({"path":")" + key + R"(.bin","baseDir":"appData"})"));
      body = "bytes";
    }
    // The library sends no Content-Type for an empty one.
    auto result = client.Post("/__ipc/" + httplib::detail::encode_query_param(name), headers, body, c.content_type);
    // No result at all would mean the connection failed, which is not a refusal.
    ASSERT_TRUE(result) << c.label;
    EXPECT_EQ(result->status, c.status) << c.label << ": " << result->body;
    // A refused request never reaches a service.
    bool written = c.with_header_args
                       ? std::filesystem::exists(TesthostProcess::data_folder(dir.path()) / (key + ".bin"))
                       : host.call("plugin:store|has", {{"path", "guard.json"}, {"key", key}}).body == "true";
    EXPECT_EQ(written, c.status == 200) << c.label;
  }
  // The test-only routes answer the tests, and no other site.
  httplib::Client client("127.0.0.1", host.port());
  // A test route refuses a foreign origin even though the body type is one any site may send,
  // while a plain GET without an origin from this client gets 200.
  auto script = client.Post("/__test/dialogs", {{"Origin", "https://example.org"}}, R"({"open":["/"]})", "text/plain");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->status, 403);
  auto calls = client.Get("/__test/dialogs");
  ASSERT_TRUE(calls);
  EXPECT_EQ(calls->status, 200);
}

// Eight bodies of 60 MiB, each a JSON array of zeros: as a tree each would take gigabytes.
TEST(LoopbackHost, ManyLargeBodiesAtOnceAreRefusedWithinBoundedMemoryAndTheHostAnswersAfterwards) {
  TempDir dir;
  TesthostProcess host(dir.path());
  // 60 MiB is below the JSON body limit, so these bodies are refused for their decoded size or for
  // the host-wide budget, not for their raw length.
  constexpr std::size_t kBody = 60u << 20;
  std::string zeros = R"({"db":"sqlite:guard.db","query":"SELECT 1","values":[0)";
  zeros.reserve(kBody + 2);
  while (zeros.size() < kBody) zeros += ",0";
  zeros += "]}";
  std::vector<std::future<HostAnswer>> answers;
  for (int i = 0; i < 8; ++i)
    answers.push_back(std::async(std::launch::async, [&] { return host.post_in_full("plugin:sql|select", zeros); }));
  for (auto& answer : answers) {
    HostAnswer refused = answer.get();
    EXPECT_EQ(refused.status, 400);
    // Which of the two refusals a request gets depends on how the eight arrive and overlap, so
    // either one is accepted.
    bool clear = refused.body == "the request arguments would take more than 384 MiB once decoded" ||
                 refused.body.starts_with("the host is already holding");
    EXPECT_TRUE(clear) << refused.status << " " << refused.body;
  }
  // After the burst, a small write and a read of it both work.
  EXPECT_EQ(host.post("plugin:store|set", store_set("after")).status, 200);
  EXPECT_EQ(host.call("plugin:store|get", {{"path", "guard.json"}, {"key", "after"}}).body, "1");
  // The peak stays under 1536 MiB, although eight 60 MiB bodies alone come to 480 MiB and decoding
  // any of them as a tree would take gigabytes.
  EXPECT_LT(peak_resident_bytes(host.pid()), std::size_t{1536} << 20);
}

// Threads of the process that have been running for at least `ticks` of processor time.
int busy_threads(pid_t pid, long ticks) {
  int busy = 0;
  std::error_code error;
  // The error_code overload makes a missing task folder produce no entries and a count of 0,
  // instead of throwing.
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream stat(task.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The thread name in parentheses may contain spaces or ')' itself, so the fields are found
    // after the last ')'.
    auto end_of_name = text.rfind(')');
    if (end_of_name == std::string::npos) continue;
    // Adding 2 skips ") ", so the first word read is field 3, the state. The loop then reads up to
    // field 14, utime, which is counted in clock ticks.
    std::istringstream fields(text.substr(end_of_name + 2));
    std::string field;
    long user_time = 0;
    // After the name: state is field 3 of the line, user time field 14.
    for (int index = 3; index <= 14 && fields >> field; ++index) {
      if (index == 14) user_time = std::stol(field);
    }
    // A thread counts when its user time has reached the given number of ticks.
    if (user_time >= ticks) ++busy;
  }
  return busy;
}

TEST(LoopbackHost, EndsWhenToldToWhileARunawayStatementRuns) {
  TempDir dir;
  TesthostProcess host(dir.path());
  const std::string db = "sqlite:runaway.db";
  // The database is loaded first, so both statements below run against a connection that already
  // exists.
  ASSERT_EQ(host.call("plugin:sql|load", {{"db", db}}).status, 200);
  // The recursive CTE never stops producing rows, so count(*) never returns by itself.
  const char* runaway = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c) SELECT count(*) FROM c";
  std::vector<std::future<HostAnswer>> statements;
  // One statement runs in the foreground and one is flagged as background, so the host must end
  // with a statement of each kind running.
  for (bool background : {false, true}) {
    Json args = {{"db", db}, {"query", runaway}, {"values", Json::array()}};
    if (background) args["background"] = true;
    statements.push_back(
        std::async(std::launch::async, [&host, args] { return host.call("plugin:sql|select", args); }));
  }
  // Both statements are running once two threads of the host have each spent a while computing.
  const long half_a_second = sysconf(_SC_CLK_TCK) / 2;
  // half_a_second is clock ticks per second divided by two, so at 100 ticks per second a thread
  // counts once it has 50 ticks of user time.
  auto deadline = std::chrono::steady_clock::now() + kGenerous;
  while (busy_threads(host.pid(), half_a_second) < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Without two busy threads, ending the host would not show anything about statements that never
  // finish, so the test stops here.
  ASSERT_GE(busy_threads(host.pid(), half_a_second), 2) << "the runaway statements did not start";
  // end_within must succeed while both statements are still computing.
  EXPECT_TRUE(host.end_within(kGenerous)) << "the test host kept running";
  // Both calls must come back once the host has ended; their answers are not checked.
  for (auto& statement : statements) statement.get();
}

}  // namespace
}  // namespace tz::testing
