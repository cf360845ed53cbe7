/*
 * Binds a JSON array of values to a prepared statement's parameters. bind_sql_values walks the
 * parameters by index and maps each one to a value number: a nameless ? takes its own position,
 * and $N, ?N, :N or @N take N. It checks that the array holds that many values and hands the value
 * to bind_value, which picks the bind overload by JSON type. Any other parameter name, such as
 * :name, is refused, as is a number beyond the array.
 */
#include "shell/services/sql_values.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/command_error.h"

namespace tz::shell {
namespace {

// The value index a parameter name refers to, or 0 when the name is not a number.
int numbered_parameter(std::string_view name) {
  // A name needs a sigil and at least one character after it, so "$" alone or "x1" gives 0.
  if (name.size() < 2 || std::string_view("$?:@").find(name[0]) == std::string_view::npos) return 0;
  int number = 0;
  auto digits = name.substr(1);
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The whole rest must be a positive number: "?3" gives 3, while "?3a", "?0" and "?-1" give 0.
  // Digits too large for an int make from_chars fail, which also gives 0.
  if (ec != std::errc() || end != digits.data() + digits.size() || number <= 0) return 0;
  return number;
}

void bind_value(db::Statement& statement, int index, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      statement.bind(index, nullptr);
      return;
    case Json::value_t::boolean:
      statement.bind(index, std::int64_t{value.get<bool>() ? 1 : 0});
      return;
    case Json::value_t::number_integer:
      statement.bind(index, value.get<std::int64_t>());
      return;
    case Json::value_t::number_unsigned: {
      auto number = value.get<std::uint64_t>();
      // Values above INT64_MAX, such as 2^63, do not fit a signed integer, so they are bound as
      // the nearest double and lose precision.
      if (number <= static_cast<std::uint64_t>(INT64_MAX)) {
        statement.bind(index, static_cast<std::int64_t>(number));
      } else {
        statement.bind(index, static_cast<double>(number));
      }
      return;
    }
    case Json::value_t::number_float:
      statement.bind(index, value.get<double>());
      return;
    case Json::value_t::string:
      statement.bind(index, std::string_view(value.get_ref<const std::string&>()));
      return;
    // Arrays and objects, and any other type, are bound as their JSON text.
    default:
      statement.bind(index, std::string_view(value.dump()));
      return;
  }
}

}  // namespace

void bind_sql_values(db::Statement& statement, const Json& values) {
  if (!values.is_array()) throw CommandError("Die Werte müssen ein Array sein");
  int count = statement.parameter_count();
  for (int index = 1; index <= count; ++index) {
    std::string_view name = statement.parameter_name(index);
    // Several parameters may name the same number and so share one value; values beyond the
    // highest number used are never bound and raise no error.
    int value_number = name.empty() ? index : numbered_parameter(name);
    if (value_number == 0) throw CommandError("Nicht unterstützter Parametername " + std::string(name));
    if (static_cast<std::size_t>(value_number) > values.size()) {
      throw CommandError("Kein Wert für Parameter " + std::to_string(value_number) + " angegeben");
    }
    bind_value(statement, index, values[value_number - 1]);
  }
}

}  // namespace tz::shell
