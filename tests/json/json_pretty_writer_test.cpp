/*
 * Checks PrettyJsonWriter against nlohmann's dump(2). write_value walks a Json value and calls the
 * writer's begin, key, value and end methods in the same order as the tree, and written collects
 * the text. Each case, including every ASCII character, text beyond ASCII, the integer limits and
 * empty or nested containers, must come out byte for byte the same as dump(2). Texts that are not
 * valid UTF-8 must throw InvalidJsonText, just as nlohmann's dump throws type_error.
 */
#include "json/json_pretty_writer.h"

#include <gtest/gtest.h>

#include "common/json.h"

namespace tz::backup {
namespace {

// Feeds a nlohmann value through the writer, so both can be compared byte for byte.
void write_value(json::PrettyJsonWriter& writer, const Json& value) {
  // No floating-point case exists, so a float or any other remaining type is written as null. None
  // of the cases uses one.
  switch (value.type()) {
    case Json::value_t::object:
      writer.begin_object();
      // Members are visited in the order items() gives, which is the order dump prints them, so
      // the two outputs can match.
      for (const auto& [key, member] : value.items()) {
        writer.key(key);
        write_value(writer, member);
      }
      writer.end_object();
      break;
    case Json::value_t::array:
      writer.begin_array();
      for (const auto& element : value) write_value(writer, element);
      writer.end_array();
      break;
    case Json::value_t::string:
      writer.value(value.get<std::string>());
      break;
    // Signed and unsigned integers take separate overloads, so INT64_MIN and UINT64_MAX each keep
    // their exact value.
    case Json::value_t::number_integer:
      writer.value(value.get<std::int64_t>());
      break;
    case Json::value_t::number_unsigned:
      writer.value(value.get<std::uint64_t>());
      break;
    case Json::value_t::boolean:
      writer.value(value.get<bool>());
      break;
    default:
      writer.null();
  }
}

std::string written(const Json& value) {
  std::string out;
  // The writer appends to out as each method is called, so out holds the finished text once
  // write_value returns.
  json::PrettyJsonWriter writer(out);
  write_value(writer, value);
  return out;
}

TEST(ExportJsonWriter, GivesTheBytesOfNlohmannsPrettyDump) {
  std::string every_ascii;
  // All 128 ASCII characters, control characters included, check that the writer escapes exactly
  // the characters dump escapes and in the same form.
  for (int c = 0; c < 0x80; ++c) every_ascii += static_cast<char>(c);
  Json nested = Json::object();
  nested["empty array"] = Json::array();
  nested["empty object"] = Json::object();
  nested["arrays"] = Json::array({Json::array(), Json::array({1, Json::object()}), Json::array({Json::array({"x"})})});
  const Json cases[] = {
      Json::object(),
      Json::array(),
      Json("text"),
      Json(every_ascii),
      Json("Übung – ✓ 😀 \xc2\x80\xc2\x9f \xef\xbf\xbf"),
      Json{{"min", INT64_MIN}, {"max", INT64_MAX}, {"umax", UINT64_MAX}, {"zero", 0}, {"minus", -1}},
      Json{{"t", true}, {"f", false}, {"n", nullptr}, {"s", ""}},
      Json{{"k\"e\\y\n", "v"}, {"ä", "ö"}},
      nested,
  };
  for (const auto& value : cases) {
    SCOPED_TRACE(value.dump());
    // dump(2) indents by two spaces, and the writer must produce exactly that layout, empty
    // containers included.
    EXPECT_EQ(written(value), value.dump(2));
  }
}

TEST(ExportJsonWriter, RefusesTextsThatAreNotUtf8) {
  // Each text contains a byte sequence that is not valid UTF-8, some at the start, some in the
  // middle and some at the end.
  const std::string invalid[] = {"\xff", "a\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80"};
  for (const auto& text : invalid) {
    std::string out;
    json::PrettyJsonWriter writer(out);
    // The check is made in value() itself, before any output is written.
    EXPECT_THROW(writer.value(text), json::PrettyJsonWriter::InvalidJsonText) << ::testing::PrintToString(text);
    // nlohmann refuses the same texts.
    EXPECT_THROW(Json(text).dump(2), Json::type_error) << ::testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace tz::backup
