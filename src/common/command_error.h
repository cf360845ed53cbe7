#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace tz {

// A command's failure: the message reaches the page unchanged as the rejection text.
class CommandError : public std::runtime_error {
 public:
  explicit CommandError(std::string message) : std::runtime_error(std::move(message)) {}
};

// Throws the command error "<context><the system's error text>".
[[noreturn]] inline void throw_command_error(std::string_view context, const std::error_code& error) {
  throw CommandError(std::string(context) + error.message());
}

// A value that cannot be decoded into the expected shape; the detail reads like a JSON reader's
// own text ("missing field `cardId`"). The argument reader wraps it into the argument error.
class DecodeError : public std::runtime_error {
 public:
  explicit DecodeError(std::string detail) : std::runtime_error(std::move(detail)) {}
};

// The decode error for a value of the wrong type: "invalid type: <found>, expected <expected>".
inline DecodeError invalid_type_error(std::string_view found, std::string_view expected) {
  return DecodeError("invalid type: " + std::string(found) + ", expected " + std::string(expected));
}

}  // namespace tz
