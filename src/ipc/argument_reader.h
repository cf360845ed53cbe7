#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/command_error.h"
#include "common/json.h"
#include "common/statement_bounds.h"
#include "ipc/path_policy.h"

namespace tz {

// The shell's argument error: names the key and the command.
class ArgumentError : public CommandError {
 public:
  using CommandError::CommandError;
};

// Reads a command's arguments by camelCase key, one at a time, in the command's decoding order.
// The first failure throws ArgumentError and ends the decoding.
class ArgumentReader {
 public:
  // Without `paths`, path arguments are read unchecked: only command bodies tested on their own
  // do that; the dispatcher always hands the shell's policy in.
  ArgumentReader(std::string_view command, const Json& args, const PathPolicy* paths = nullptr,
                 StatementBounds bounds = {})
      : command_(command), args_(args), paths_(paths), bounds_(bounds) {}
  // The reader keeps a reference to the arguments.
  ArgumentReader(std::string_view command, Json&& args, const PathPolicy* paths = nullptr,
                 StatementBounds bounds = {}) = delete;

  std::string_view command() const { return command_; }
  // What bounds the statements the command runs: the host's shut-down and the step limit.
  const StatementBounds& statement_bounds() const { return bounds_; }

  std::string string(std::string_view key) const;
  // A string naming a file or folder, refused unless it fits `role`.
  std::string path(std::string_view key, PathRole role) const;
  // The same, with what the check opened for the command to act on.
  OpenedPath opened_path(std::string_view key, PathRole role) const;
  // Tells the policy that the command made the file at a target it opened.
  void made(const OpenedPath& target) const {
    if (paths_ != nullptr) paths_->made(target);
  }
  // A database file's path, with the folder that holds it as the check opened it (null when none was).
  std::pair<std::string, std::shared_ptr<const FileDescriptor>> database_path(std::string_view key,
                                                                              PathRole role) const;
  // A value taken as it is, refused when a key repeats anywhere within it; null when missing.
  const Json* whole(std::string_view key) const;
  // A missing key and a JSON null both give nullopt.
  std::optional<std::string> optional_string(std::string_view key) const;

  // decoder(const Json&) returns the decoded value or throws DecodeError with a reader-style detail.
  template <class Decoder>
  auto decode(std::string_view key, Decoder&& decoder) const {
    const Json& value = required(key);
    try {
      return std::forward<Decoder>(decoder)(value);
    } catch (const DecodeError& error) {
      throw invalid(key, error.what());
    }
  }

  // A missing key and a JSON null both give nullopt; any other value goes to the decoder.
  template <class Decoder>
  auto decode_optional(std::string_view key, Decoder&& decoder) const
      -> std::optional<decltype(decoder(std::declval<const Json&>()))> {
    const Json* value = find(key);
    if (value == nullptr || value->is_null()) return std::nullopt;
    try {
      return std::forward<Decoder>(decoder)(*value);
    } catch (const DecodeError& error) {
      throw invalid(key, error.what());
    }
  }

 private:
  const Json* find(std::string_view key) const;
  const Json& required(std::string_view key) const;
  ArgumentError invalid(std::string_view key, std::string_view detail) const;

  std::string command_;
  const Json& args_;
  const PathPolicy* paths_;
  StatementBounds bounds_;
};

// The argument error for a value under `key` that cannot be decoded; `detail` is the reader's text.
ArgumentError invalid_argument_error(std::string_view command, std::string_view key, std::string_view detail);

// Reader-style description of a value's type, for invalid-type details ("integer `5`", "null").
std::string describe_json_value(const Json& value);

// Decodes a JSON string or throws the invalid-type error for any other value.
std::string decode_json_string(const Json& value);

}  // namespace tz
