#include "ipc/ipc_request.h"

#include <exception>

#include "common/command_error.h"

namespace tz {

namespace {

// Counted before parsing, so a deep input never becomes a deep tree.
bool nests_deeper_than(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

Json parse_ipc_arguments(const std::string& text) {
  if (text.empty()) return Json::object();
  if (nests_deeper_than(text, kMaxJsonDepth)) {
    throw DecodeError("the request arguments nest deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  }
  Json args = Json::parse(text, nullptr, false);
  if (args.is_discarded()) throw DecodeError("the request arguments are not valid JSON");
  if (!args.is_object()) throw DecodeError("the request arguments must be a JSON object");
  return args;
}

void decode_ipc_request(IpcRequest& request, const char* header_args, std::string body) {
  bool binary = header_args != nullptr;
  if (body.size() > max_ipc_body(binary)) {
    throw DecodeError(std::string("the request body is larger than ") + (binary ? "512" : "64") + " MiB");
  }
  if (binary) {
    request.args = parse_ipc_arguments(percent_decode(header_args));
    request.body = std::move(body);
  } else {
    request.args = parse_ipc_arguments(body);
  }
}

bool accept_ipc_request(IpcRequest& request, const char* header_args, std::string body) {
  try {
    decode_ipc_request(request, header_args, std::move(body));
  } catch (const std::exception& error) {
    request.responder.reject(error.what());
    return false;
  }
  return true;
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

}  // namespace tz
