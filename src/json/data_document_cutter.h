#pragma once

// Cuts data.json, as it is read, into the keys of its members and the texts of their values and
// of the records of its lists, without decoding them, so that the pieces can be parsed apart. It
// follows only the shape the writer gives the document (one object, keys without escapes, lists of
// objects); whatever else it meets it refuses by throwing DocumentCutter::Refused. A piece it hands
// on is valid JSON only if it parses as such: the cutter tracks brackets and strings, nothing more.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/byte_stream.h"

namespace tz::json {

class DocumentCutter {
 public:
  struct Refused {};

  // Reads the input in the same requests as the strict decoder does, so that an input that fails
  // part way has handed both the same bytes. A piece longer than `max_piece` bytes is refused, so
  // the cutter never holds more than about that much.
  DocumentCutter(ByteStream& input, std::size_t max_piece);

  // The next member's key, with the text positioned at its value; nothing once the document's
  // object has closed and only whitespace followed it to the end of the input.
  std::optional<std::string_view> next_member();
  // The value is a list: its opening bracket.
  void open_list();
  // The text of the list's next record, from its "{" to its "}"; nothing at the list's end.
  // Valid until the next call.
  std::optional<std::string_view> next_record();
  // The text of the value at hand, whatever its kind. Valid until the next call.
  std::string_view value();

 private:
  bool more();
  int peek();
  char take();
  void expect(char c);
  std::size_t container_end();
  std::size_t string_end(std::size_t offset);
  void finish();

  ByteStream& input_;
  std::size_t max_piece_;
  std::vector<char> buffer_;
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  bool started_ = false;
  bool ended_ = false;
  bool first_member_ = true;
  bool first_record_ = true;
  bool closed_ = false;
  std::string key_;
};

}  // namespace tz::json
