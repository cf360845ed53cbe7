#include "ipc/responder.h"

#include <gtest/gtest.h>

#include <vector>

namespace tz::testing {
namespace {

// Every answer a responder delivers, in order.
struct Answers {
  std::vector<IpcResponse> received;
  Responder responder() {
    return Responder([this](IpcResponse response) { received.push_back(std::move(response)); });
  }
};

TEST(Responder, ADroppedRequestIsRejectedOnce) {
  Answers dropped;
  { Responder responder = dropped.responder(); }
  ASSERT_EQ(dropped.received.size(), 1u);
  EXPECT_EQ(dropped.received[0].status, 400);
  EXPECT_EQ(dropped.received[0].content_type, "text/plain; charset=utf-8");
  EXPECT_EQ(dropped.received[0].body, "request was dropped without an answer");

  // A responder replaced before it answered is dropped too; the one moved in answers for itself.
  Answers replaced;
  Answers moved_in;
  {
    Responder responder = replaced.responder();
    responder = moved_in.responder();
    responder.resolve(Json(7));
  }
  ASSERT_EQ(replaced.received.size(), 1u);
  EXPECT_EQ(replaced.received[0].status, 400);
  ASSERT_EQ(moved_in.received.size(), 1u);
  EXPECT_EQ(moved_in.received[0].body, "7");

  // Moving a responder hands on the duty to answer; the moved-from one answers nothing.
  Answers handed_on;
  {
    Responder first = handed_on.responder();
    Responder second = std::move(first);
    EXPECT_TRUE(handed_on.received.empty());
  }
  EXPECT_EQ(handed_on.received.size(), 1u);
}

TEST(Responder, AnswersExactlyOnceWhateverFollows) {
  Answers answers;
  {
    Responder responder = answers.responder();
    responder.resolve(Json{{"a", 1}});
    responder.reject("too late");
    responder.resolve_bytes("late bytes");
    EXPECT_TRUE(responder.answered());
  }
  ASSERT_EQ(answers.received.size(), 1u);
  EXPECT_EQ(answers.received[0].status, 200);
  EXPECT_EQ(answers.received[0].content_type, "application/json");
  EXPECT_EQ(answers.received[0].body, R"({"a":1})");
}

}  // namespace
}  // namespace tz::testing
