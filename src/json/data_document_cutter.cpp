#include "json/data_document_cutter.h"

#include <cstring>

namespace tz::json {
namespace {

// The strict decoder's requests: the first three bytes (for the byte-order mark), then pieces of this size.
constexpr std::size_t kMarkSize = 3;
constexpr std::size_t kRequest = 64 * 1024;

bool is_whitespace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

bool ends_scalar(char c) { return c == ',' || c == '}' || c == ']' || is_whitespace(c); }

}  // namespace

DocumentCutter::DocumentCutter(ByteStream& input, std::size_t max_piece)
    : input_(input), max_piece_(max_piece), buffer_(4 * kRequest) {}

// Keeps what is not consumed yet and appends one more request; false at the end of the input.
bool DocumentCutter::more() {
  if (ended_) return false;
  if (end_ - at_ > max_piece_) throw Refused{};
  if (at_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + at_, end_ - at_);
    end_ -= at_;
    at_ = 0;
  }
  if (buffer_.size() - end_ < kRequest) buffer_.resize(std::max(2 * buffer_.size(), end_ + kRequest));
  std::size_t got = 0;
  if (!started_) {
    started_ = true;
    while (got < kMarkSize) {
      const std::size_t count = input_.read(buffer_.data() + end_ + got, kMarkSize - got);
      if (count == 0) break;
      got += count;
    }
  } else {
    got = input_.read(buffer_.data() + end_, kRequest);
  }
  if (got == 0) {
    ended_ = true;
    return false;
  }
  end_ += got;
  return true;
}

// The next byte after whitespace, not consumed; -1 at the end of the input.
int DocumentCutter::peek() {
  while (true) {
    while (at_ < end_ && is_whitespace(buffer_[at_])) ++at_;
    if (at_ < end_) return static_cast<unsigned char>(buffer_[at_]);
    if (!more()) return -1;
  }
}

char DocumentCutter::take() {
  if (peek() < 0) throw Refused{};
  return buffer_[at_++];
}

void DocumentCutter::expect(char c) {
  if (take() != c) throw Refused{};
}

// The offset from the value's start just past the string whose text starts at `offset`.
std::size_t DocumentCutter::string_end(std::size_t offset) {
  while (true) {
    const char* base = buffer_.data() + at_;
    const std::size_t available = end_ - at_;
    while (offset < available) {
      const void* found = std::memchr(base + offset, '"', available - offset);
      if (found == nullptr) {
        offset = available;
        break;
      }
      const std::size_t quote = static_cast<std::size_t>(static_cast<const char*>(found) - base);
      std::size_t escapes = quote;
      while (base[escapes - 1] == '\\') --escapes;  // stops at the opening quote at the latest
      offset = quote + 1;
      if ((quote - escapes) % 2 == 0) return offset;
    }
    if (!more()) throw Refused{};
  }
}

// The offset from the value's start just past the object or array that starts it.
std::size_t DocumentCutter::container_end() {
  std::size_t offset = 1;
  int depth = 1;
  while (true) {
    // Reading a string may have read on, so the end is taken afresh each time.
    while (offset < end_ - at_) {
      const char c = buffer_[at_ + offset++];
      if (c == '"') {
        offset = string_end(offset);
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if ((c == '}' || c == ']') && --depth == 0) {
        return offset;
      }
    }
    if (!more()) throw Refused{};
  }
}

void DocumentCutter::finish() {
  closed_ = true;
  if (peek() >= 0) throw Refused{};
}

std::optional<std::string_view> DocumentCutter::next_member() {
  if (closed_) return std::nullopt;
  if (first_member_) {
    first_member_ = false;
    expect('{');
    if (peek() == '}') {
      ++at_;
      finish();
      return std::nullopt;
    }
  } else {
    const char c = take();
    if (c == '}') {
      finish();
      return std::nullopt;
    }
    if (c != ',') throw Refused{};
  }
  expect('"');
  key_.clear();
  while (true) {
    if (at_ == end_ && !more()) throw Refused{};
    const char c = buffer_[at_++];
    if (c == '"') break;
    // Escaped, control and non-ASCII keys are left to the strict decoder.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || byte < 0x20 || byte >= 0x80) throw Refused{};
    key_ += c;
  }
  expect(':');
  if (peek() < 0) throw Refused{};
  first_record_ = true;
  return std::string_view(key_);
}

void DocumentCutter::open_list() { expect('['); }

std::optional<std::string_view> DocumentCutter::next_record() {
  if (first_record_) {
    first_record_ = false;
    if (peek() == ']') {
      ++at_;
      return std::nullopt;
    }
  } else {
    const char c = take();
    if (c == ']') return std::nullopt;
    if (c != ',') throw Refused{};
  }
  if (peek() != '{') throw Refused{};
  return value();
}

std::string_view DocumentCutter::value() {
  const int first = peek();
  if (first < 0) throw Refused{};
  std::size_t length = 0;
  if (first == '{' || first == '[') {
    length = container_end();
  } else if (first == '"') {
    length = string_end(1);
  } else {
    while (true) {
      while (at_ + length < end_ && !ends_scalar(buffer_[at_ + length])) ++length;
      if (at_ + length < end_ || !more()) break;
    }
  }
  std::string_view text(buffer_.data() + at_, length);
  at_ += length;
  return text;
}

}  // namespace tz::json
