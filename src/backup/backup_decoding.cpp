/*
 * Decodes the backup's JSON documents from the SAX events of nlohmann's parser, without building a
 * tree. A StreamCursor feeds the parser byte by byte, counting lines and columns and bounding how
 * far strings and numbers can grow. The Decoder hands each event to the frame on top of a stack of
 * Frame handlers. RecordFrame matches keys against a Schema built from BackupFields and pushes
 * frames for nested records and lists, and ArrayFrame passes each list record to a
 * BackupRecordVisitor as soon as it closes. MarkCheckingStream refuses a leading byte-order mark,
 * and every failure surfaces as DecodeError carrying a location.
 */
#include "backup/backup_decoding.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "backup/backup_decoding_fast.h"
#include "backup/backup_fields.h"
#include "common/command_error.h"
#include "database/value_length_limit.h"

namespace tz::backup {
namespace {

// Only the SAX interface of the library is used; nothing is built as a tree.
using SaxJson = nlohmann::json;

// The UTF-8 byte-order mark; MarkCheckingStream refuses a document that starts with it.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One SAX value. Only the member that matches `kind` is meaningful; the others keep their
// defaults.
struct Scalar {
  enum class Kind { null, boolean, integer, unsigned_integer, floating, string };
  Kind kind = Kind::null;
  bool boolean = false;
  std::int64_t integer = 0;
  std::uint64_t unsigned_integer = 0;
  std::string text;  // a string's value, or a floating-point number as written
};

// Renders a value for error messages. Strings are dumped as JSON with invalid UTF-8 replaced, so
// `abc` appears as string "abc", and floats appear as written.
std::string describe(const Scalar& value) {
  switch (value.kind) {
    case Scalar::Kind::null:
      return "null";
    case Scalar::Kind::boolean:
      return value.boolean ? "boolean `true`" : "boolean `false`";
    case Scalar::Kind::integer:
      return "integer `" + std::to_string(value.integer) + "`";
    case Scalar::Kind::unsigned_integer:
      return "integer `" + std::to_string(value.unsigned_integer) + "`";
    case Scalar::Kind::floating:
      return "floating point `" + value.text + "`";
    case Scalar::Kind::string:
      return "string " + SaxJson(value.text).dump(-1, ' ', false, SaxJson::error_handler_t::replace);
  }
  return "value";
}

[[noreturn]] void invalid_type(std::string_view found, std::string_view expected) {
  throw invalid_type_error(found, expected);
}

[[noreturn]] void invalid_value(const Scalar& value, std::string_view expected) {
  throw DecodeError("invalid value: " + describe(value) + ", expected " + std::string(expected));
}

// Conversions of one scalar into a record member.

void assign(std::string& out, Scalar& value) {
  // The Scalar is the decoder's own copy of the event, so its text can be moved out.
  if (value.kind != Scalar::Kind::string) invalid_type(describe(value), "a string");
  out = std::move(value.text);
}

void assign(std::optional<std::string>& out, Scalar& value) {
  // A JSON null clears the member, whatever it held before.
  if (value.kind == Scalar::Kind::null) {
    out.reset();
    return;
  }
  if (value.kind != Scalar::Kind::string) invalid_type(describe(value), "a string or null");
  out = std::move(value.text);
}

void assign(bool& out, Scalar& value) {
  if (value.kind != Scalar::Kind::boolean) invalid_type(describe(value), "a boolean");
  out = value.boolean;
}

// std::in_range checks that the number fits the member's type. A u32 given 4294967296 or a u64
// given -1 is refused with "invalid value", while a float or a string is refused with "invalid
// type".
template <class Int>
void assign_integer(Int& out, const Scalar& value, std::string_view name) {
  if (value.kind == Scalar::Kind::integer) {
    if (!std::in_range<Int>(value.integer)) invalid_value(value, name);
    out = static_cast<Int>(value.integer);
    return;
  }
  if (value.kind == Scalar::Kind::unsigned_integer) {
    if (!std::in_range<Int>(value.unsigned_integer)) invalid_value(value, name);
    out = static_cast<Int>(value.unsigned_integer);
    return;
  }
  invalid_type(describe(value), name);
}

void assign(std::int64_t& out, Scalar& value) { assign_integer(out, value, "i64"); }
void assign(std::uint64_t& out, Scalar& value) { assign_integer(out, value, "u64"); }
void assign(std::uint32_t& out, Scalar& value) { assign_integer(out, value, "u32"); }

// The same expectation names as the assign overloads; only called for scalar member types.
template <class T>
constexpr std::string_view expected_scalar() {
  if constexpr (std::is_same_v<T, std::string>) return "a string";
  if constexpr (std::is_same_v<T, std::optional<std::string>>) return "a string or null";
  if constexpr (std::is_same_v<T, bool>) return "a boolean";
  if constexpr (std::is_same_v<T, std::int64_t>) return "i64";
  if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
  if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
}

// Declared early because Frame::start takes a Decoder to push onto.
class Decoder;

// The handler of one open container (or of the document itself).
class Frame {
 public:
  virtual ~Frame() = default;
  // By default a frame ignores keys, and by default it is done when its container closes.
  virtual void key(std::string&) {}
  virtual void scalar(Scalar& value) = 0;
  // A container starts inside this frame; pushes the frame that handles it.
  virtual void start(Decoder& decoder, bool object) = 0;
  // This frame's container closes; true when the frame is done.
  virtual bool end() { return true; }
};

// The input as the parser's iterator: it counts lines and columns as it goes, so an error can
// name where it is however long the input. It also keeps what the parser holds small whatever the
// input: a string that surely decodes to more than kMaxValueLength bytes is cut short just past
// that length (the rest is skipped), so a check of the value's length still refuses it, and a
// number of more than kMaxNumberText characters fails.
class StreamCursor {
 public:
  explicit StreamCursor(json::ByteStream& input) : input_(input) {}

  // Refills the buffer when it is used up, allocating it on the first refill. A read of zero bytes
  // marks the end for good.
  bool at_end() {
    if (position_ < end_) return false;
    if (ended_) return true;
    if (buffer_.empty()) buffer_.resize(kChunk);
    position_ = 0;
    end_ = input_.read(buffer_.data(), buffer_.size());
    ended_ = end_ == 0;
    return ended_;
  }
  // Each byte handed to the parser also drives the state machine that counts string and number
  // lengths.
  char take() {
    char c = advance();
    switch (state_) {
      case State::outside:
        return outside(c);
      case State::in_string:
        return in_string(c);
      case State::escape:
        state_ = c == 'u' ? State::unicode_escape : State::in_string;
        hex_left_ = 4;
        if (c != 'u') ++string_length_;
        return c;
      case State::unicode_escape:
        if (--hex_left_ == 0) {
          state_ = State::in_string;
          ++string_length_;
        }
        return c;
    }
    return c;
  }
  // The column counts bytes since the last newline, so a multi-byte character takes more than one
  // column.
  std::string location() const { return "line " + std::to_string(line_) + ", column " + std::to_string(column_); }

 private:
  enum class State { outside, in_string, escape, unicode_escape };

  // The number of bytes read from the input at a time.
  static constexpr std::size_t kChunk = 64 * 1024;
  // Far longer than any number a record member can hold.
  static constexpr std::size_t kMaxNumberText = 4096;

  char advance() {
    char c = buffer_[position_++];
    if (c == '\n') {
      ++line_;
      column_ = 0;
    } else {
      ++column_;
    }
    return c;
  }

  char outside(char c) {
    if (c == '"') {
      state_ = State::in_string;
      string_length_ = 0;
      number_length_ = 0;
      return c;
    }
    // number_length_ counts consecutive number characters, and any other byte resets it. So 4097
    // digits in a row throw, while short numbers separated by commas never add up.
    const bool number_part = (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
    number_length_ = number_part ? number_length_ + 1 : 0;
    if (number_length_ > kMaxNumberText) throw DecodeError("number too long at " + location());
    return c;
  }

  // Each raw byte of a string adds at least one byte to its value, each escape at least one.
  char in_string(char c) {
    if (c == '"') {
      state_ = State::outside;
      return c;
    }
    const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    // The cut waits for a byte that is not a UTF-8 continuation byte, so a multi-byte character is
    // never split. The parser then receives a closing quote and a string just over kMaxValueLength
    // bytes, which the value check refuses.
    if (string_length_ > db::kMaxValueLength && !continuation) {
      skip_rest_of_string(c);
      state_ = State::outside;
      return '"';
    }
    if (c == '\\') {
      state_ = State::escape;
    } else {
      ++string_length_;
    }
    return c;
  }

  // Reads on to the string's closing quote, `c` being the first byte skipped.
  void skip_rest_of_string(char c) {
    // A backslash makes the next byte literal, so an escaped quote does not end the skip. Reading
    // stops at the closing quote or at the end of the input.
    bool escaped = false;
    while (true) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        return;
      }
      if (at_end()) return;
      c = advance();
    }
  }

  json::ByteStream& input_;
  std::vector<char> buffer_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  std::size_t line_ = 1;
  std::size_t column_ = 0;
  State state_ = State::outside;
  int hex_left_ = 0;
  std::size_t string_length_ = 0;
  std::size_t number_length_ = 0;
};

class Decoder {
 public:
  // The frames form a stack whose top handles each event. sink_ receives list records, and error_
  // keeps the message of a callback that failed.
  Decoder(json::ByteStream& input, BackupRecordVisitor* sink) : cursor_(input), sink_(sink) {}

  void push(std::unique_ptr<Frame> frame) { frames_.push_back(std::move(frame)); }
  BackupRecordVisitor& sink() { return *sink_; }

  // Parses the whole input; throws DecodeError.
  void run();

  // The SAX interface.
  bool null() { return on_scalar(Scalar{}); }
  bool boolean(bool value) { return on_scalar(Scalar{Scalar::Kind::boolean, value}); }
  // The aggregate order is kind, boolean, integer, unsigned_integer, text. The parser reports
  // non-negative integers through number_unsigned, so only negative ones arrive here.
  bool number_integer(SaxJson::number_integer_t value) {
    return on_scalar(Scalar{Scalar::Kind::integer, false, value});
  }
  bool number_unsigned(SaxJson::number_unsigned_t value) {
    return on_scalar(Scalar{Scalar::Kind::unsigned_integer, false, 0, value});
  }
  // The parsed double is dropped and the text as written is kept, so a message quotes the number
  // exactly; no record member takes a float.
  bool number_float(SaxJson::number_float_t, const SaxJson::string_t& text) {
    return on_scalar(Scalar{Scalar::Kind::floating, false, 0, 0, text});
  }
  // Copied, not moved: the parser then keeps its grown buffer for the next string.
  bool string(SaxJson::string_t& value) { return on_scalar(Scalar{Scalar::Kind::string, false, 0, 0, value}); }
  bool binary(SaxJson::binary_t&) { return false; }
  bool start_object(std::size_t) { return on_start(true); }
  // RecordFrame may throw here on a duplicate field; guarded turns that into a stop with a
  // message.
  bool key(SaxJson::string_t& name) {
    return guarded([&] { frames_.back()->key(name); });
  }
  bool end_object() { return on_end(); }
  bool start_array(std::size_t) { return on_start(false); }
  bool end_array() { return on_end(); }
  // Keeps the library's message without its leading bracketed identifier: "[id] rest" becomes
  // "rest". Returning false stops the parse.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    std::string_view text = error.what();
    if (auto bracket = text.find("] "); !text.empty() && text.front() == '[' && bracket != std::string_view::npos) {
      text.remove_prefix(bracket + 2);
    }
    error_ = std::string(text);
    return false;
  }

 private:
  // Hands the parser one byte of the input after the other.
  struct Iterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    StreamCursor* cursor;  // null for the end

    // Dereferencing consumes a byte, so ++ has nothing left to do.
    char operator*() const { return cursor->take(); }
    Iterator& operator++() { return *this; }
    bool ended() const { return cursor == nullptr || cursor->at_end(); }
    // Two iterators compare by whether each has ended, so the parser's loop stops once the cursor
    // runs dry.
    bool operator==(const Iterator& other) const { return ended() == other.ended(); }
    bool operator!=(const Iterator& other) const { return ended() != other.ended(); }
  };

  template <class Action>
  bool guarded(Action&& action) {
    try {
      action();
      return true;
    } catch (const DecodeError& error) {
      error_ = std::string(error.what()) + " at " + cursor_.location();
      return false;
    }
  }

  bool on_scalar(Scalar value) {
    return guarded([&] { frames_.back()->scalar(value); });
  }

  bool on_start(bool object) {
    return guarded([&] {
      // The count goes up before the check, so the container that would pass kMaxJsonDepth is
      // refused as it opens.
      if (++depth_ > kMaxJsonDepth) throw DecodeError("recursion limit exceeded");
      frames_.back()->start(*this, object);
    });
  }

  bool on_end() {
    return guarded([&] {
      --depth_;
      // A frame that throws in end (a missing field) is not popped, but the parse stops anyway.
      if (frames_.back()->end()) frames_.pop_back();
    });
  }

  StreamCursor cursor_;
  BackupRecordVisitor* sink_;
  int depth_ = 0;
  std::vector<std::unique_ptr<Frame>> frames_;
  std::string error_;
};

void Decoder::run() {
  Iterator first{&cursor_};
  Iterator last{nullptr};
  // strict=true makes anything after the one value an error, and comments are not skipped, so they
  // count as invalid JSON.
  if (!SaxJson::sax_parse(first, last, this, SaxJson::input_format_t::json, true, false)) {
    // A stop without a recorded message, such as a binary event, is reported as plain invalid
    // JSON.
    throw DecodeError(error_.empty() ? "invalid JSON" : error_);
  }
}

// Skips a value the record does not know, with everything nested in it.
class SkipFrame : public Frame {
 public:
  void scalar(Scalar&) override {}
  // nested_ counts the containers opened inside the skipped one. A close at zero is the skipped
  // container itself, which pops this frame.
  void start(Decoder&, bool) override { ++nested_; }
  bool end() override {
    if (nested_ == 0) return true;
    --nested_;
    return false;
  }

 private:
  int nested_ = 0;
};

template <class Record>
struct RecordField {
  std::string_view key;
  bool required;
  void (*scalar)(Record&, Scalar&);
  void (*start)(Decoder&, Record&, bool object);
};

template <class Record>
struct Schema;

template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

// Any class other than a string, an optional string or a vector is decoded as a nested record
// through its own Schema.
template <class T>
constexpr bool is_record = std::is_class_v<T> && !std::is_same_v<T, std::string> &&
                           !std::is_same_v<T, std::optional<std::string>> && !is_vector<T>::value;

template <class Record>
std::string record_expectation() {
  return "struct " + std::string(Schema<Record>::name);
}

template <class Record>
class RecordFrame : public Frame {
 public:
  explicit RecordFrame(Record& record, std::function<void()> complete = {})
      : record_(record), complete_(std::move(complete)) {}

  // Unknown keys leave current_ null, so their values are ignored or skipped. seen_ keeps one bit
  // per field index, which limits a record to 32 fields and catches a known key given twice.
  void key(std::string& name) override {
    current_ = nullptr;
    const auto& fields = Schema<Record>::fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].key != name) continue;
      std::uint32_t bit = 1u << i;
      if ((seen_ & bit) != 0) throw DecodeError("duplicate field `" + name + "`");
      seen_ |= bit;
      current_ = &fields[i];
      return;
    }
  }

  void scalar(Scalar& value) override {
    if (current_ != nullptr) current_->scalar(record_, value);
  }

  void start(Decoder& decoder, bool object) override {
    if (current_ == nullptr) {
      decoder.push(std::make_unique<SkipFrame>());
      return;
    }
    current_->start(decoder, record_, object);
  }

  // The required fields are checked before the completion callback, so no incomplete record
  // reaches the sink.
  bool end() override {
    const auto& fields = Schema<Record>::fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].required && (seen_ & (1u << i)) == 0) {
        throw DecodeError("missing field `" + std::string(fields[i].key) + "`");
      }
    }
    if (complete_) complete_();
    return true;
  }

 private:
  Record& record_;
  std::function<void()> complete_;
  std::uint32_t seen_ = 0;
  const RecordField<Record>* current_ = nullptr;
};

// A list's records go to the decoder's sink one by one, each as soon as it is complete.
template <class Record>
class ArrayFrame : public Frame {
 public:
  // A list holds records only, so any scalar in it is refused.
  void scalar(Scalar& value) override { invalid_type(describe(value), record_expectation<Record>()); }

  // Records are objects; the positional array form is not accepted.
  void start(Decoder& decoder, bool object) override {
    if (!object) invalid_type("sequence", record_expectation<Record>());
    // One record object is reused: it is reset for each element, filled through the pushed
    // RecordFrame, and handed to the sink when that frame closes.
    current_ = Record{};
    BackupRecordVisitor& sink = decoder.sink();
    decoder.push(std::make_unique<RecordFrame<Record>>(current_, [this, &sink] { sink.visit(current_); }));
  }

 private:
  Record current_;
};

// The position of the list of `Record` in BackupData.
template <class Record>
std::size_t list_index() {
  // Counts the lists of BackupData in BackupFields order and returns the position of the one
  // holding `Record`, or 0 when none does. If reviews were the fourth list, BackupReview would
  // give 3.
  std::size_t index = 0, found = 0;
  for_each_backup_field<BackupData>([&](const auto& list) {
    using Listed = typename std::remove_cvref_t<decltype(BackupData{}.*list.member)>::value_type;
    if (std::is_same_v<Listed, Record>) found = index;
    ++index;
  });
  return found;
}

template <class Record>
class DocumentFrame : public Frame {
 public:
  // The bottom frame: the document must be one object, which is decoded into `record`.
  explicit DocumentFrame(Record& record) : record_(record) {}

  void scalar(Scalar& value) override { invalid_type(describe(value), record_expectation<Record>()); }
  void start(Decoder& decoder, bool object) override {
    if (!object) invalid_type("sequence", record_expectation<Record>());
    decoder.push(std::make_unique<RecordFrame<Record>>(record_));
  }

 private:
  Record& record_;
};

template <class>
struct member_traits;
// Splits a pointer to member into its record type and member type.
template <class Record, class T>
struct member_traits<T Record::*> {
  using record = Record;
  using type = T;
};

template <auto Member>
struct Field {
  using Record = typename member_traits<decltype(Member)>::record;
  using T = typename member_traits<decltype(Member)>::type;

  // A list or nested record given as a scalar is a type error; any other member is converted by
  // its assign overload.
  static void scalar(Record& record, Scalar& value) {
    if constexpr (is_vector<T>::value) {
      invalid_type(describe(value), "a sequence");
    } else if constexpr (is_record<T>) {
      invalid_type(describe(value), record_expectation<T>());
    } else {
      assign(record.*Member, value);
    }
  }

  static void start(Decoder& decoder, Record& record, bool object) {
    if constexpr (is_vector<T>::value) {
      if (object) invalid_type("map", "a sequence");
      // The sink learns which list starts before the list's records arrive.
      decoder.sink().begin_list(list_index<typename T::value_type>());
      decoder.push(std::make_unique<ArrayFrame<typename T::value_type>>());
    } else if constexpr (is_record<T>) {
      if (!object) invalid_type("sequence", record_expectation<T>());
      decoder.push(std::make_unique<RecordFrame<T>>(record.*Member));
    } else {
      // A scalar member given an object or array is reported as a "map" or "sequence".
      invalid_type(object ? "map" : "sequence", expected_scalar<T>());
    }
  }
};

enum class Presence { required, may_be_missing };
using enum Presence;

template <auto Member>
constexpr RecordField<typename member_traits<decltype(Member)>::record> field(std::string_view key, Presence presence) {
  return {key, presence == required, &Field<Member>::scalar, &Field<Member>::start};
}

// Maps each BackupFields descriptor to a RecordField in the same order, so bit i of seen_ stands
// for the i-th field.
template <class Record>
auto schema_fields() {
  return std::apply(
      [](const auto&... fields) {
        return std::array{field<std::remove_cvref_t<decltype(fields)>::member>(
            fields.key, fields.required ? required : may_be_missing)...};
      },
      BackupFields<Record>::fields);
}

template <>
struct Schema<BackupCounts> {
  // Used in expectations such as "struct BackupCounts".
  static constexpr std::string_view name = "BackupCounts";
  static inline const auto fields = schema_fields<BackupCounts>();
};

template <>
struct Schema<BackupManifestFile> {
  static constexpr std::string_view name = "BackupManifestFile";
  static inline const auto fields = schema_fields<BackupManifestFile>();
};

template <>
struct Schema<BackupSubjectArea> {
  static constexpr std::string_view name = "BackupSubjectArea";
  static inline const auto fields = schema_fields<BackupSubjectArea>();
};

template <>
struct Schema<BackupDeck> {
  static constexpr std::string_view name = "BackupDeck";
  static inline const auto fields = schema_fields<BackupDeck>();
};

template <>
struct Schema<BackupNote> {
  static constexpr std::string_view name = "BackupNote";
  static inline const auto fields = schema_fields<BackupNote>();
};

template <>
struct Schema<BackupCard> {
  static constexpr std::string_view name = "BackupCard";
  static inline const auto fields = schema_fields<BackupCard>();
};

template <>
struct Schema<BackupReview> {
  static constexpr std::string_view name = "BackupReview";
  static inline const auto fields = schema_fields<BackupReview>();
};

template <>
struct Schema<BackupCardMedia> {
  static constexpr std::string_view name = "BackupCardMedia";
  static inline const auto fields = schema_fields<BackupCardMedia>();
};

template <>
struct Schema<BackupNoteMedia> {
  static constexpr std::string_view name = "BackupNoteMedia";
  static inline const auto fields = schema_fields<BackupNoteMedia>();
};

template <>
struct Schema<BackupData> {
  static constexpr std::string_view name = "BackupData";
  static inline const auto fields = schema_fields<BackupData>();
};

// Refuses a byte-order mark at the start and hands on everything else unchanged.
class MarkCheckingStream : public json::ByteStream {
 public:
  explicit MarkCheckingStream(json::ByteStream& input) : input_(input) {}
  std::size_t read(char* buffer, std::size_t capacity) override {
    // On the first read, up to three bytes are gathered, looping because a read may return fewer.
    // If they equal the mark the stream throws; otherwise they are replayed before the rest of the
    // input. An input of "{}" gives two bytes, which are simply passed on.
    if (!checked_) {
      checked_ = true;
      std::size_t count = 0;
      while (count < kByteOrderMark.size()) {
        std::size_t got = input_.read(start_ + count, kByteOrderMark.size() - count);
        if (got == 0) break;
        count += got;
      }
      if (std::string_view(start_, count) == kByteOrderMark) {
        throw DecodeError("unexpected byte-order mark at line 1, column 1");
      }
      start_size_ = count;
    }
    if (start_at_ < start_size_) {
      std::size_t count = std::min(capacity, start_size_ - start_at_);
      std::memcpy(buffer, start_ + start_at_, count);
      start_at_ += count;
      return count;
    }
    return input_.read(buffer, capacity);
  }

 private:
  json::ByteStream& input_;
  bool checked_ = false;
  char start_[3] = {};
  std::size_t start_size_ = 0;
  std::size_t start_at_ = 0;
};

// The record is filled by reference. List members go to `sink` and are not stored in the record.
template <class Record>
Record decode_document(json::ByteStream& input, BackupRecordVisitor& sink) {
  Record record;
  MarkCheckingStream checked(input);
  Decoder decoder(checked, &sink);
  decoder.push(std::make_unique<DocumentFrame<Record>>(record));
  decoder.run();
  return record;
}

// Accepts any value; only the depth is limited.
class AnyValueFrame : public Frame {
 public:
  // Scalars and containers are accepted without pushing anything. end never pops, so this single
  // frame stays for the whole document, and only syntax, depth, number length and the mark are
  // checked.
  void scalar(Scalar&) override {}
  void start(Decoder&, bool) override {}
  bool end() override { return false; }
};

}  // namespace

BackupManifestFile decode_backup_manifest(std::string_view json) {
  json::TextStream input(json);
  // Any list records in the manifest are dropped; only the record itself is returned.
  DiscardingVisitor sink;
  return decode_document<BackupManifestFile>(input, sink);
}

BackupData decode_backup_data(std::string_view json) {
  // When the fast decoder gives no result, the strict decoder decodes the text with its own
  // messages.
  if (auto fast = decode_backup_data_fast(json)) return std::move(*fast);
  return decode_backup_data_strict(json);
}

BackupData decode_backup_data_strict(std::string_view json) {
  BackupData data;
  json::TextStream input(json);
  CollectingVisitor sink(data);
  // The returned record's lists are empty; CollectingVisitor fills `data` with the list records
  // instead.
  decode_document<BackupData>(input, sink);
  return data;
}

void decode_backup_data_stream(json::ByteStream& input, BackupRecordVisitor& sink) {
  decode_document<BackupData>(input, sink);
}

void check_json_text(std::string_view text) {
  json::TextStream input(text);
  MarkCheckingStream checked(input);
  DiscardingVisitor sink;
  Decoder decoder(checked, &sink);
  decoder.push(std::make_unique<AnyValueFrame>());
  decoder.run();
}

}  // namespace tz::backup
