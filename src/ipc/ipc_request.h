#pragma once

#include <string>
#include <string_view>

#include "common/json.h"
#include "ipc/mebibytes.h"
#include "ipc/memory_budget.h"
#include "ipc/responder.h"

namespace tz {

// One request of the page as it arrives over the bridge.
struct IpcRequest {
  std::string name;
  Json args = Json::object();
  std::string body;  // raw bytes for requests that carry a payload
  Responder responder;
};

// The largest bodies the page can send: bytes of a file write, and JSON arguments (the largest the page
// sends is the text of a card export, about 15 MB for 66,666 cards of the 200,000-card benchmark collection).
inline constexpr std::size_t kMaxBinaryBody = 512 * kMiB;
inline constexpr std::size_t kMaxJsonBody = 128 * kMiB;
// The page's arguments nest a few levels; far deeper input only costs the host memory.
inline constexpr int kMaxJsonDepth = 64;
// What the decoded arguments of one request may take, estimated from the text before it is parsed:
// a body of many small values (an array of a million zeros) takes far more as a tree than as text.
inline constexpr std::size_t kMaxDecodedArguments = 384 * kMiB;

// Reads the JSON arguments of a request: the body, or the URL-encoded header for byte payloads.
// Throws DecodeError for text that is not a JSON object, nests deeper than kMaxJsonDepth, would
// take more than kMaxDecodedArguments once decoded. A key given twice in one object is marked, and
// fails only the command that reads it (see repeated_key_json.h).
Json parse_ipc_arguments(const std::string& text);

// What a JSON text takes in memory once decoded, a generous estimate made without parsing it.
std::size_t decoded_size_estimate(std::string_view text);

// Fills the request's arguments and body from what arrived: `header_args` is the X-Ipc-Args
// header (null without one, then the body holds the JSON arguments). Throws DecodeError, also
// for a body larger than its kind allows; a key held twice in one object throws the argument error
// naming the request and the argument it lies in. `memory` is grown to what the request holds (the body,
// and the decoding of JSON arguments); it throws when the host-wide budget cannot take that.
void decode_ipc_request(IpcRequest& request, const char* header_args, std::string body, MemoryHold& memory);
void decode_ipc_request(IpcRequest& request, const char* header_args, std::string body);

// A request body as it arrives, kept within the size limit of its kind and the host-wide budget.
// Once it is refused, further pieces are dropped: the caller reads the rest of the body anyway,
// so the connection stays usable, and answers with the refusal.
class IpcBody {
 public:
  // `binary`: the body is bytes and the arguments travel in X-Ipc-Args. A known length is held at once.
  explicit IpcBody(bool binary, std::size_t expected_length = 0);
  IpcBody(bool binary, std::string whole);

  void append(std::string_view piece);
  bool refused() const { return !refusal_.empty(); }

 private:
  void refuse(std::string reason);
  // Holds `size` bytes of the budget; false (and refused) when that is over a limit.
  bool hold(std::size_t size);
  friend bool accept_ipc_request(IpcRequest& request, const char* header_args, IpcBody body);

  bool binary_;
  std::string bytes_;
  MemoryHold memory_;
  std::string refusal_;
};

// Decodes a request whose responder is set; a request that cannot be decoded, or that the memory
// budget cannot take, is rejected with the reason. The responder keeps the request's share of the
// budget until it answers. Returns whether the request is ready to be routed.
bool accept_ipc_request(IpcRequest& request, const char* header_args, IpcBody body);
bool accept_ipc_request(IpcRequest& request, const char* header_args, std::string body);

// The size limit of a body: binary with an X-Ipc-Args header, JSON without.
inline std::size_t max_ipc_body(bool has_header_args) { return has_header_args ? kMaxBinaryBody : kMaxJsonBody; }

std::string percent_decode(std::string_view text);

}  // namespace tz
