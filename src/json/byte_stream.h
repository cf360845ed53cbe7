#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tz::json {

// The bytes of a document, read front to back.
class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // Fills up to `capacity` bytes; 0 only at the end. May throw (for example ZipError).
  virtual std::size_t read(char* buffer, std::size_t capacity) = 0;
  // What is left to read, where it is known before reading; a reader may size its work by it.
  virtual std::optional<std::uint64_t> declared_size() const { return std::nullopt; }
};

// A text already in memory as a stream.
class TextStream : public ByteStream {
 public:
  explicit TextStream(std::string_view text) : text_(text) {}
  std::size_t read(char* buffer, std::size_t capacity) override;
  std::optional<std::uint64_t> declared_size() const override { return text_.size(); }

 private:
  std::string_view text_;
};

}  // namespace tz::json
