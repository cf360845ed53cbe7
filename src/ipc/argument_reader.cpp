/*
 * Lets a command read its arguments by key. Each key is looked up in the arguments object, and a
 * key carrying a repeated-key mark is refused. Decoders get the value, and any DecodeError they
 * throw becomes an ArgumentError naming the key and the command. Path arguments are decoded as
 * strings first, then go to the policy when there is one; without a policy the string is used as
 * given. database_path builds on opened_path and shares the folder descriptor it opened.
 */
#include "ipc/argument_reader.h"

#include <fcntl.h>

#include "common/repeated_key_json.h"

namespace tz {

// Both integer kinds read as "integer", so the text is the same for signed and unsigned values. A
// string keeps the quotes dump() gives it, so "a" reads as string "a".
std::string describe_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "boolean `" + value.dump() + "`";
    case Json::value_t::number_integer:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      return "string " + value.dump();
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

std::string decode_json_string(const Json& value) {
  if (!value.is_string()) throw invalid_type_error(describe_json_value(value), "a string");
  return value.get<std::string>();
}

// An argument value that is not an object reads as if every key were missing. A found key is
// checked for the repeated mark only on its own entry, so a repeated key fails just the command
// that reads it.
const Json* ArgumentReader::find(std::string_view key) const {
  if (!args_.is_object()) return nullptr;
  auto it = args_.find(std::string(key));
  if (it == args_.end()) return nullptr;
  if (auto repeated = repeated_key_of(*it)) throw invalid(key, repeated_key_detail(*repeated));
  return &*it;
}

// find checks only the entry itself. A value taken whole is searched inside as well, because its
// members are not read through the reader.
const Json* ArgumentReader::whole(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr) return nullptr;
  if (auto repeated = repeated_key_within(*value)) throw invalid(key, repeated_key_detail(*repeated));
  return value;
}

// A JSON null counts as present here; only decode_optional treats it as missing.
const Json& ArgumentReader::required(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr) {
    throw ArgumentError("command " + command_ + " missing required key " + std::string(key));
  }
  return *value;
}

ArgumentError invalid_argument_error(std::string_view command, std::string_view key, std::string_view detail) {
  return ArgumentError("invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`", detail);
}

ArgumentError ArgumentReader::invalid(std::string_view key, std::string_view detail) const {
  return invalid_argument_error(command_, key, detail);
}

std::string ArgumentReader::string(std::string_view key) const { return decode(key, decode_json_string); }

// The string is decoded first, so a value that is not a string fails as an invalid type before the
// policy sees it.
std::string ArgumentReader::path(std::string_view key, PathRole role) const {
  std::string value = string(key);
  if (paths_ != nullptr) return paths_->resolve(key, value, role);
  return value;
}

// The string is decoded before the policy check, as in path.
OpenedPath ArgumentReader::opened_path(std::string_view key, PathRole role) const {
  std::string value = string(key);
  if (paths_ != nullptr) return paths_->open(key, value, role);
  // Without a policy the path is taken as given; a source is still opened once, here.
  FileDescriptor source;
  if (role == PathRole::chosen_source) source = FileDescriptor(::open(value.c_str(), O_PATH | O_CLOEXEC));
  return {std::move(value), std::move(source), {}};
}

// When the folder is valid, its descriptor is moved into a shared_ptr so several holders can keep
// it. An invalid folder, which is always the case without a policy, becomes null instead.
std::pair<std::string, std::shared_ptr<const FileDescriptor>> ArgumentReader::database_path(std::string_view key,
                                                                                            PathRole role) const {
  OpenedPath opened = opened_path(key, role);
  std::shared_ptr<const FileDescriptor> folder;
  if (opened.folder.valid()) folder = std::make_shared<const FileDescriptor>(std::move(opened.folder));
  return {std::move(opened.path), std::move(folder)};
}

std::optional<std::string> ArgumentReader::optional_string(std::string_view key) const {
  return decode_optional(key, decode_json_string);
}

}  // namespace tz
