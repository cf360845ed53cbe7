#pragma once

#include <string>

#include "common/json.h"
#include "shell/ipc/responder.h"

namespace tz::shell {

// One request of the page as it arrives over the bridge.
struct IpcRequest {
  std::string name;
  Json args = Json::object();
  std::string body;  // raw bytes for requests that carry a payload
  Responder responder;
};

// Reads the JSON arguments of a request: the body, or the URL-encoded header for byte payloads.
// Throws DecodeError for text that is not a JSON object.
Json parse_ipc_arguments(const std::string& text);

std::string percent_decode(std::string_view text);

}  // namespace tz::shell
