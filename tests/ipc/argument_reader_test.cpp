/*
 * Tests `ArgumentReader`'s error texts and its optional keys, then `dispatch_command`. An unknown
 * command name is not taken and its responder stays unanswered for the caller. A taken command
 * whose path is refused answers exactly once with status 400.
 */
#include "ipc/argument_reader.h"

#include <gtest/gtest.h>

#include <future>

#include "commands/dispatch_command.h"

namespace tz {
namespace {

TEST(ArgumentReader, NamesTheKeyAndTheCommandInEveryArgumentError) {
  struct Case {
    const char* args;
    const char* expected;
  };
  // A missing key has its own message form; each wrong type names the key, the command and the
  // type found.
  const Case cases[] = {
      {R"({})", "command export_tavori_learn_backup missing required key databasePath"},
      {R"({"databasePath": 5})",
       "invalid args `databasePath` for command `export_tavori_learn_backup`: invalid type: integer `5`, expected a "
       "string"},
      {R"({"databasePath": null})",
       "invalid args `databasePath` for command `export_tavori_learn_backup`: invalid type: null, expected a string"},
      {R"({"databasePath": ["a"]})",
       "invalid args `databasePath` for command `export_tavori_learn_backup`: invalid type: sequence, expected a "
       "string"},
  };
  for (const auto& c : cases) {
    const Json args = Json::parse(c.args);
    ArgumentReader reader("export_tavori_learn_backup", args);
    try {
      reader.string("databasePath");
      ADD_FAILURE() << "no error for " << c.args;
    } catch (const ArgumentError& error) {
      EXPECT_EQ(std::string(error.what()), c.expected);
    }
  }
}

TEST(ArgumentReader, OptionalKeysTreatMissingAndNullAlikeAndExtraKeysAreIgnored) {
  Json args = Json::parse(R"({"a": "x", "b": null, "n": 5, "unused": {"deep": 1}})");
  ArgumentReader reader("export_tavori_learn_backup", args);
  EXPECT_EQ(reader.string("a"), "x");
  EXPECT_EQ(reader.optional_string("b"), std::nullopt);
  EXPECT_EQ(reader.optional_string("missing"), std::nullopt);
  // Missing and null both read as nullopt, but a value of the wrong type still throws.
  EXPECT_THROW(reader.optional_string("n"), ArgumentError);
}

// The dispatcher's own behaviour does not depend on which paths fit.
class RefuseEveryPath : public PathPolicy {
 public:
  std::string resolve(std::string_view key, const std::string& path, PathRole) const override {
    throw CommandError("forbidden path: " + std::string(key) + " " + path);
  }
};

TEST(DispatchCommand, NamesOutsideTheFourteenAreNotTakenAndStayUntouched) {
  tz::Executor executor(1);
  for (const char* name :
       {"create_cloze_notes", "xreate_cloze_note", "plugin:sql|load", "create_image_occlusion_notes"}) {
    bool answered = false;
    CommandRequest request{name, Json::object(), tz::Responder([&](tz::IpcResponse) { answered = true; })};
    // An untaken name returns false and leaves the responder unanswered; the reject afterwards
    // shows the caller can still answer it.
    EXPECT_FALSE(dispatch_command(request, executor, RefuseEveryPath())) << name;
    EXPECT_FALSE(request.responder.answered()) << name;
    request.responder.reject("done");
    EXPECT_TRUE(answered);
  }
}

// The task runs on the executor; the future waits for the one answer. The path refusal becomes a
// 400 with a body, and the counter proves no second answer came.
TEST(DispatchCommand, ATaskThatFailsStillAnswersExactlyOnce) {
  tz::Executor executor(2);
  std::promise<tz::IpcResponse> answer;
  int answers = 0;
  CommandRequest request{"preview_tavori_learn_backup", Json::object(), tz::Responder([&](tz::IpcResponse response) {
                           ++answers;
                           answer.set_value(std::move(response));
                         })};
  RefuseEveryPath paths;
  ASSERT_TRUE(dispatch_command(request, executor, paths));
  auto response = answer.get_future().get();
  EXPECT_EQ(response.status, 400);
  EXPECT_FALSE(response.body.empty());
  EXPECT_EQ(answers, 1);
}

}  // namespace
}  // namespace tz
