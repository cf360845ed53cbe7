#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_error.h"

namespace tz::json {

// Writes JSON in the pretty form of the backup documents straight into a text, member by member:
// two spaces per level, one member or element per line, "key": value, [] and {} for empty
// containers, no newline at the end. The bytes are those of nlohmann's dump(2) (same escaping:
// the two-letter escapes, \u00XX in lower case for other control characters, everything else as
// is), without building a tree of the whole document first. A text that is not UTF-8 throws
// InvalidJsonText.
class PrettyJsonWriter {
 public:
  class InvalidJsonText : public CommandError {
   public:
    using CommandError::CommandError;
  };

  explicit PrettyJsonWriter(std::string& out) : out_(out) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // The key of the next member; its value follows with one of the calls below or a begin_*.
  void key(std::string_view name);

  void value(std::string_view text);
  void value(const std::string& text) { value(std::string_view(text)); }
  void value(const char* text) { value(std::string_view(text)); }
  void value(const std::optional<std::string>& text);
  void value(std::int64_t number);
  void value(std::uint64_t number);
  void value(bool flag);
  void null();

 private:
  void before_value();
  void begin_container(char open);
  void end_container(char close);
  void newline_and_indent();
  void escaped(std::string_view text);

  struct Level {
    bool empty = true;
  };

  std::string& out_;
  std::vector<Level> levels_;
  bool after_key_ = false;
};

}  // namespace tz::json
