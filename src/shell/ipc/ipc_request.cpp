/*
 * Decodes the parts of a bridge request that arrive as text: its JSON arguments and its
 * percent-encoded name.
 */
#include "shell/ipc/ipc_request.h"

#include "common/command_error.h"

namespace tz::shell {

Json parse_ipc_arguments(const std::string& text) {
  // A request with no argument text gets an empty object rather than an error.
  if (text.empty()) return Json::object();
  Json args = Json::parse(text, nullptr, false);
  if (args.is_discarded()) throw DecodeError("the request arguments are not valid JSON");
  if (!args.is_object()) throw DecodeError("the request arguments must be a JSON object");
  return args;
}

std::string percent_decode(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A `%` is decoded only when two more characters follow and both are hex digits. For example,
    // `a%41` gives "aA", while a trailing `%4` or `%zz` is copied as it stands. Decoded output is
    // never decoded again, so `%2541` gives "%41".
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = hex(text[i + 1]);
      int low = hex(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace tz::shell
