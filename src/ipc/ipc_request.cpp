/*
 * Turns a raw request into decoded arguments while keeping memory within limits. IpcBody gathers
 * the bytes under the size limit of its kind and a budget hold. decode_ipc_request scans the JSON
 * text for depth and value count before parsing it. accept_ipc_request then hands the hold to the
 * responder, or rejects the request and releases it. The arguments come from the percent-encoded
 * header for binary bodies and from the body itself otherwise.
 */
#include "ipc/ipc_request.h"

#include <algorithm>
#include <exception>

#include "common/command_error.h"
#include "common/repeated_key_json.h"
#include "ipc/argument_reader.h"

namespace tz {

namespace {

// A decoded value costs its node, and a member its map entry and key; counted high on purpose.
constexpr std::size_t kBytesPerValue = 64;

// When too_deep is set the scan stopped early, so values is then only a partial count.
struct JsonShape {
  bool too_deep = false;
  std::size_t values = 0;
};

// One pass over the text before parsing, so a deep or many-valued input never becomes a tree.
JsonShape scan(std::string_view text) {
  JsonShape shape;
  int depth = 0;
  bool in_string = false;
  // Each opening bracket, comma and colon counts one value, and the final increment counts the one
  // value with no separator before it. For [1,2]: "[" gives 1, "," gives 2, the end gives 3.
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      // A backslash skips the next character, so an escaped quote does not end the string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      ++shape.values;
      // Depth is checked only when it grows. Unbalanced closing brackets can push it below zero,
      // and the scan does not refuse that.
      if (++depth > kMaxJsonDepth) {
        shape.too_deep = true;
        return shape;
      }
    } else if (c == ']' || c == '}') {
      --depth;
    } else if (c == ',' || c == ':') {
      ++shape.values;
    }
  }
  ++shape.values;
  return shape;
}

// For a 1,000-byte text with 100 counted values: 1,000 + 100 * 64 = 7,400 bytes.
std::size_t estimate(std::string_view text, const JsonShape& shape) {
  return text.size() + shape.values * kBytesPerValue;
}

JsonShape checked_shape(std::string_view text) {
  JsonShape shape = scan(text);
  if (shape.too_deep) {
    throw DecodeError("the request arguments nest deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  }
  if (estimate(text, shape) > kMaxDecodedArguments) {
    throw DecodeError("the request arguments would take more than " + mebibytes_text(kMaxDecodedArguments) +
                      " once decoded");
  }
  return shape;
}

// Repeated keys are marked here, not refused. A parse failure shows up as a discarded value, which
// is turned into a DecodeError.
Json parse_object(const std::string& text) {
  Json args = parse_json_marking_repeated_keys(text);
  if (args.is_discarded()) throw DecodeError("the request arguments are not valid JSON");
  if (!args.is_object()) throw DecodeError("the request arguments must be a JSON object");
  return args;
}

}  // namespace

std::size_t decoded_size_estimate(std::string_view text) { return estimate(text, scan(text)); }

Json parse_ipc_arguments(const std::string& text) {
  // Empty text means no arguments and skips the scan.
  if (text.empty()) return Json::object();
  checked_shape(text);
  return parse_object(text);
}

void decode_ipc_request(IpcRequest& request, const char* header_args, std::string body, MemoryHold& memory) {
  // A header means a binary body, which has the larger size limit.
  bool binary = header_args != nullptr;
  if (body.size() > max_ipc_body(binary)) {
    throw DecodeError("the request body is larger than " + mebibytes_text(max_ipc_body(binary)));
  }
  // For a binary request the header is decoded into json_text and the body stays payload.
  // Otherwise the body is the JSON text, json_text stays empty, and the body's bytes are counted
  // twice below.
  std::string json_text = binary ? percent_decode(header_args) : std::string();
  const std::string& text = binary ? json_text : body;
  if (text.empty()) {
    request.args = Json::object();
  } else {
    JsonShape shape = checked_shape(text);
    // The body, the parser's copy of its longest string and the tree, held until the answer.
    memory.resize(std::max(memory.size(), body.size() + json_text.size() + text.size() + estimate(text, shape)));
    request.args = parse_object(text);
  }
  // Only a binary body is kept; a JSON body carried just the arguments.
  if (binary) request.body = std::move(body);
}

void decode_ipc_request(IpcRequest& request, const char* header_args, std::string body) {
  MemoryHold memory;
  decode_ipc_request(request, header_args, std::move(body), memory);
}

IpcBody::IpcBody(bool binary, std::size_t expected_length) : binary_(binary) {
  // If the hold for a known length fails, the body is refused and nothing is reserved.
  if (expected_length > 0 && hold(expected_length)) bytes_.reserve(expected_length);
}

IpcBody::IpcBody(bool binary, std::string whole) : binary_(binary) {
  if (hold(whole.size())) bytes_ = std::move(whole);
}

bool IpcBody::hold(std::size_t size) {
  if (size > max_ipc_body(binary_)) {
    refuse("the request body is larger than " + mebibytes_text(max_ipc_body(binary_)));
    return false;
  }
  // A size within what is already held needs no change to the budget, so holds only grow here.
  if (size <= memory_.size()) return true;
  try {
    memory_.resize(size);
  } catch (const DecodeError& error) {
    refuse(error.what());
    return false;
  }
  return true;
}

void IpcBody::refuse(std::string reason) {
  refusal_ = std::move(reason);
  // Swapping with an empty string frees the buffer itself, not only its contents, and the budget
  // share goes back at once.
  std::string().swap(bytes_);
  memory_.release();
}

void IpcBody::append(std::string_view piece) {
  if (refused()) return;
  std::size_t size = bytes_.size() + piece.size();
  if (!hold(size)) return;
  // Growing doubles the string's room; the hold covers the room, not only the bytes.
  std::size_t room = size <= bytes_.capacity() ? bytes_.capacity() : std::max(size, 2 * bytes_.capacity());
  if (!hold(std::min(room, max_ipc_body(binary_)))) return;
  bytes_.append(piece);
}

bool accept_ipc_request(IpcRequest& request, const char* header_args, IpcBody body) {
  try {
    // A refused body is turned into a DecodeError, so it takes the same reject path as a decoding
    // failure.
    if (body.refused()) throw DecodeError(body.refusal_);
    decode_ipc_request(request, header_args, std::move(body.bytes_), body.memory_);
  } catch (const std::exception& error) {
    body.memory_.release();
    request.responder.reject(error.what());
    return false;
  }
  // On success the hold moves to the responder, which releases it once it answers.
  request.responder.hold(std::move(body.memory_));
  return true;
}

bool accept_ipc_request(IpcRequest& request, const char* header_args, std::string body) {
  return accept_ipc_request(request, header_args, IpcBody(header_args != nullptr, std::move(body)));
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
    // A "%" is decoded only when two hex digits follow it; otherwise it is copied as is, so "%41b"
    // gives "Ab" and "%4" stays "%4". A plus sign stays a plus.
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
