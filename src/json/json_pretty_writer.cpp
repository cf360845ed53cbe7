/*
 * Builds pretty JSON text by appending to the caller's string as each call arrives. A stack of
 * levels, one per open container, records whether that container has had an element yet;
 * before_value reads it to place the comma, the newline and the indentation, and after_key_ tells
 * it that a key has already placed the value. The caller must pair each begin_* with its end_* and
 * give each object member a key before its value.
 */
#include "json/json_pretty_writer.h"

#include <charconv>

#include "json/utf8_validation.h"

namespace tz::json {
namespace {

constexpr std::size_t kIndentWidth = 2;

}  // namespace

void PrettyJsonWriter::newline_and_indent() {
  out_ += '\n';
  out_.append(levels_.size() * kIndentWidth, ' ');
}

// A value right after a key stays on the key's line, and a top-level value gets no separator;
// otherwise a comma follows each earlier sibling, then a new line at the container's depth.
void PrettyJsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  if (!levels_.back().empty) out_ += ',';
  levels_.back().empty = false;
  newline_and_indent();
}

void PrettyJsonWriter::begin_container(char open) {
  before_value();
  out_ += open;
  levels_.push_back({});
}

// Popping first puts the closing bracket one level shallower than the elements; an empty container
// gets no newline, so it closes as {} or [].
void PrettyJsonWriter::end_container(char close) {
  const bool empty = levels_.back().empty;
  levels_.pop_back();
  if (!empty) newline_and_indent();
  out_ += close;
}

void PrettyJsonWriter::begin_object() { begin_container('{'); }
void PrettyJsonWriter::end_object() { end_container('}'); }
void PrettyJsonWriter::begin_array() { begin_container('['); }
void PrettyJsonWriter::end_array() { end_container(']'); }

void PrettyJsonWriter::key(std::string_view name) {
  before_value();
  escaped(name);
  out_ += ": ";
  after_key_ = true;
}

void PrettyJsonWriter::value(std::string_view text) {
  before_value();
  escaped(text);
}

void PrettyJsonWriter::value(const std::optional<std::string>& text) {
  if (text) {
    value(std::string_view(*text));
  } else {
    null();
  }
}

void PrettyJsonWriter::value(std::int64_t number) {
  before_value();
  char buffer[24];
  // 24 characters hold the 20 digits of the largest uint64 or the sign and 19 digits of the most
  // negative int64.
  auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
  out_.append(buffer, end);
}

void PrettyJsonWriter::value(std::uint64_t number) {
  before_value();
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
  out_.append(buffer, end);
}

void PrettyJsonWriter::value(bool flag) {
  before_value();
  out_ += flag ? "true" : "false";
}

void PrettyJsonWriter::null() {
  before_value();
  out_ += "null";
}

void PrettyJsonWriter::escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Checked before the opening quote, so a refused text adds nothing to out_.
  if (!is_valid_utf8(text)) throw InvalidJsonText("text is not valid UTF-8");
  out_ += '"';
  std::size_t plain_start = 0;
  auto flush_plain = [&](std::size_t end) { out_.append(text, plain_start, end - plain_start); };
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Bytes 0x80 and above are copied as they are, so multibyte UTF-8 passes unchanged; only
    // control bytes, the quote and the backslash end a plain run.
    if (c >= 0x20 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    flush_plain(i);
    switch (c) {
      case '"':
        out_ += "\\\"";
        break;
      case '\\':
        out_ += "\\\\";
        break;
      case '\b':
        out_ += "\\b";
        break;
      case '\f':
        out_ += "\\f";
        break;
      case '\n':
        out_ += "\\n";
        break;
      case '\r':
        out_ += "\\r";
        break;
      case '\t':
        out_ += "\\t";
        break;
      default:
        out_ += "\\u00";
        out_ += kHex[c >> 4];
        out_ += kHex[c & 0xF];
    }
    // The plain run starts again after the escaped byte.
    plain_start = ++i;
  }
  flush_plain(text.size());
  out_ += '"';
}

}  // namespace tz::json
