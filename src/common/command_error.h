#pragma once

#include <cstddef>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace tz {

// "context: cause"; either alone when the other is empty. Every text that names a failed step in
// front of the failure below it is written by this rule.
inline std::string in_context(std::string_view context, std::string_view cause) {
  if (context.empty()) return std::string(cause);
  if (cause.empty()) return std::string(context);
  std::string text;
  text.reserve(context.size() + 2 + cause.size());
  text.append(context).append(": ").append(cause);
  return text;
}

// A command's failure: the message reaches the page unchanged as the rejection text. A failure
// that names the step it happened in carries that step (the context) and what went wrong below
// it (the cause); the message is in_context(context, cause). Both are kept as parts of the
// message, so that copying the error cannot throw.
class CommandError : public std::runtime_error {
 public:
  explicit CommandError(std::string message) : std::runtime_error(std::move(message)), context_size_(0), cause_at_(0) {}
  CommandError(std::string_view context, std::string_view cause)
      : std::runtime_error(in_context(context, cause)),
        context_size_(context.size()),
        cause_at_(context.empty() || cause.empty() ? context.size() : context.size() + 2) {}
  CommandError(std::string_view context, const std::exception& cause)
      : CommandError(context, std::string_view(cause.what())) {}
  // The system's error text is the cause.
  CommandError(std::string_view context, const std::error_code& cause) : CommandError(context, cause.message()) {}

  // Empty for a message of the command's own.
  std::string_view context() const noexcept { return std::string_view(what()).substr(0, context_size_); }
  // The whole message when there is no context.
  std::string_view cause() const noexcept { return std::string_view(what()).substr(cause_at_); }

 private:
  std::size_t context_size_;
  std::size_t cause_at_;
};

// A value that cannot be decoded into the expected shape; the detail reads like a JSON reader's
// own text ("missing field `cardId`"). The argument reader wraps it into the argument error.
class DecodeError : public CommandError {
 public:
  explicit DecodeError(std::string detail) : CommandError(std::move(detail)) {}
};

// The decode error for a value of the wrong type: "invalid type: <found>, expected <expected>".
inline DecodeError invalid_type_error(std::string_view found, std::string_view expected) {
  return DecodeError("invalid type: " + std::string(found) + ", expected " + std::string(expected));
}

}  // namespace tz
