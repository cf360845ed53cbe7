#pragma once

#include <stdexcept>
#include <string>

namespace tz {

// A command's failure: the message reaches the page unchanged as the rejection text.
class CommandError : public std::runtime_error {
 public:
  explicit CommandError(std::string message) : std::runtime_error(std::move(message)) {}
};

// A value that cannot be decoded into the expected shape; the detail reads like a JSON reader's
// own text ("missing field `cardId`"). The argument reader wraps it into the argument error.
class DecodeError : public std::runtime_error {
 public:
  explicit DecodeError(std::string detail) : std::runtime_error(std::move(detail)) {}
};

}  // namespace tz
