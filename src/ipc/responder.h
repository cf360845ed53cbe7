#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "common/json.h"
#include "ipc/mebibytes.h"
#include "ipc/memory_budget.h"

namespace tz {

// The largest answer one request may get; a larger one is refused with a message naming the limit.
// Far above the largest read the page makes: its card export, 29 MB for the 66,666 exportable cards of the
// 200,000-card benchmark collection.
inline constexpr std::size_t kMaxAnswerBytes = 256 * kMiB;

struct IpcResponse {
  int status = 200;
  std::string content_type;
  std::string body;
};

// Answers one page request exactly once. Safe to call from any thread; the sink decides where
// the answer is delivered. A responder dropped without an answer rejects the request, so a body
// that throws never leaves the page waiting.
class Responder {
 public:
  using Sink = std::function<void(IpcResponse)>;

  Responder() = default;
  explicit Responder(Sink sink);
  Responder(Responder&&) noexcept = default;
  Responder& operator=(Responder&&) noexcept;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder();

  void resolve(const Json& value);
  // Answers with JSON text the caller has already written.
  void resolve_json_text(std::string json);
  void resolve_bytes(std::string bytes);
  void reject(const std::string& message);
  bool answered() const;
  // Keeps the request's share of the host-wide memory budget until the request is answered.
  void hold(MemoryHold memory);

 private:
  void answer(IpcResponse response);

  struct State {
    Sink sink;
    std::atomic<bool> answered{false};
    MemoryHold memory;
  };
  std::unique_ptr<State> state_;
};

}  // namespace tz
