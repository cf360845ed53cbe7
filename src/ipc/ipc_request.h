#pragma once

#include <string>

#include "common/json.h"
#include "ipc/responder.h"

namespace tz {

// One request of the page as it arrives over the bridge.
struct IpcRequest {
  std::string name;
  Json args = Json::object();
  std::string body;  // raw bytes for requests that carry a payload
  Responder responder;
};

// The largest bodies the page can send: bytes of a file write, and JSON arguments.
inline constexpr std::size_t kMaxBinaryBody = 512u * 1024 * 1024;
inline constexpr std::size_t kMaxJsonBody = 64u * 1024 * 1024;
// The page's arguments nest a few levels; far deeper input only costs the host memory.
inline constexpr int kMaxJsonDepth = 64;

// Reads the JSON arguments of a request: the body, or the URL-encoded header for byte payloads.
// Throws DecodeError for text that is not a JSON object or nests deeper than kMaxJsonDepth.
Json parse_ipc_arguments(const std::string& text);

// Fills the request's arguments and body from what arrived: `header_args` is the X-Ipc-Args
// header (null without one, then the body holds the JSON arguments). Throws DecodeError, also
// for a body larger than its kind allows.
void decode_ipc_request(IpcRequest& request, const char* header_args, std::string body);

// decode_ipc_request for a request whose responder is set: a request that cannot be decoded is
// rejected with the reason. Returns whether the request is ready to be routed.
bool accept_ipc_request(IpcRequest& request, const char* header_args, std::string body);

// The size limit of a body: binary with an X-Ipc-Args header, JSON without.
inline std::size_t max_ipc_body(bool has_header_args) { return has_header_args ? kMaxBinaryBody : kMaxJsonBody; }

std::string percent_decode(std::string_view text);

}  // namespace tz
