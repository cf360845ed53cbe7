/*
 * Answers a request once through state kept on the heap. An atomic flag decides which call
 * delivers, the sink receives the response, and the request's memory hold is released afterwards.
 * Moving a responder moves that state with it. A destructor or assignment that drops state still
 * unanswered rejects it first.
 */
#include "ipc/responder.h"

#include "common/utf8_text.h"

namespace tz {

Responder::Responder(Sink sink) : state_(std::make_unique<State>()) { state_->sink = std::move(sink); }

Responder& Responder::operator=(Responder&& other) noexcept {
  if (this != &other) {
    // The state being replaced is rejected first if unanswered. The defaulted move constructor
    // needs no such step because it starts with no state.
    if (state_ && !state_->answered) reject("request was dropped without an answer");
    state_ = std::move(other.state_);
  }
  return *this;
}

Responder::~Responder() {
  if (state_ && !state_->answered) reject("request was dropped without an answer");
}

bool Responder::answered() const { return !state_ || state_->answered; }

void Responder::hold(MemoryHold memory) {
  // A hold given after the answer is dropped when this call returns, so an answered request keeps
  // no budget.
  if (state_ && !state_->answered) state_->memory = std::move(memory);
}

void Responder::answer(IpcResponse response) {
  // exchange lets only the first caller deliver, even across threads. A moved-from responder has
  // no state and answers nothing.
  if (!state_ || state_->answered.exchange(true)) return;
  // Answers that are built with the limit in mind stop earlier; this catches any other.
  if (response.status == 200 && response.body.size() > kMaxAnswerBytes) {
    response = {
        400, "text/plain; charset=utf-8",
        "the answer would be larger than " + mebibytes_text(kMaxAnswerBytes) + ", the most one request may get"};
  }
  if (state_->sink) state_->sink(std::move(response));
  // The hold is released after the sink returns, so the request's share stays counted while the
  // answer is delivered.
  state_->memory.release();
}

void Responder::resolve(const Json& value) {
  // Invalid UTF-8 inside strings is replaced instead of throwing, so serialising cannot fail here.
  answer({200, "application/json", value.dump(-1, ' ', false, Json::error_handler_t::replace)});
}

void Responder::resolve_json_text(std::string json) { answer({200, "application/json", std::move(json)}); }

void Responder::resolve_bytes(std::string bytes) { answer({200, "application/octet-stream", std::move(bytes)}); }

// Error texts quote paths and input; the page reads them as UTF-8.
void Responder::reject(const std::string& message) {
  answer({400, "text/plain; charset=utf-8", to_valid_utf8(message)});
}

}  // namespace tz
