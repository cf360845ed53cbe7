#include "backup/backup_decoding_fast.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "backup/backup_fields.h"
#include "common/thread_budget.h"
#include "database/value_length_limit.h"
#include "json/data_document_cutter.h"

namespace tz::backup {
namespace {

using simdjson::dom::element;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The fast reader's nesting limits: one level below the strict limit, so that whatever it accepts
// lies within the strict limit however the two count, less the levels around a piece (the
// document's object, and the list's array around a record).
constexpr std::size_t kMemberDepth = kMaxJsonDepth - 2;
constexpr std::size_t kRecordDepth = kMaxJsonDepth - 3;

// A batch of records is handed to a worker once it holds this much text; at most this many
// batches wait between the reading and the sink.
constexpr std::size_t kBatchText = 512 * 1024;
constexpr std::size_t kBatchesInFlight = 16;
// Nor more text than this, beyond one batch, however long its records are.
constexpr std::size_t kTextInFlight = 64 * 1024 * 1024;
constexpr unsigned kMaxWorkers = 3;

// Thrown inside the fast reader when it refuses; never leaves this file.
struct Refused {};

std::string_view string_of(element value) {
  std::string_view text;
  if (value.get_string().get(text) != simdjson::SUCCESS) throw Refused{};
  return text;
}

template <class Record>
struct Member {
  using Target = std::variant<std::string Record::*, std::optional<std::string> Record::*, std::int64_t Record::*>;
  std::string_view key;
  bool required;
  Target target;
};

template <class Record>
void assign(Record& record, const typename Member<Record>::Target& target, element value) {
  if (auto text = std::get_if<std::string Record::*>(&target)) {
    (record.**text).assign(string_of(value));
  } else if (auto optional = std::get_if<std::optional<std::string> Record::*>(&target)) {
    std::optional<std::string>& member = record.**optional;
    if (value.is_null()) {
      member.reset();
    } else if (member) {
      member->assign(string_of(value));
    } else {
      member.emplace(string_of(value));
    }
  } else {
    // Integers beyond the signed range come as unsigned: the strict decoder refuses them too.
    std::int64_t number = 0;
    if (value.type() != simdjson::dom::element_type::INT64 || value.get_int64().get(number) != simdjson::SUCCESS) {
      throw Refused{};
    }
    record.*std::get<std::int64_t Record::*>(target) = number;
  }
}

void reset(std::string& member) { member.clear(); }
void reset(std::optional<std::string>& member) { member.reset(); }
void reset(std::int64_t& member) { member = 0; }

// Decodes into a record used before, so its strings keep their buffers.
template <class Record, std::size_t N>
void decode_record(element value, const std::array<Member<Record>, N>& members, Record& record) {
  static_assert(N <= 32);
  simdjson::dom::object object;
  if (value.get_object().get(object) != simdjson::SUCCESS) throw Refused{};
  std::uint32_t seen = 0;
  for (auto field : object) {
    for (std::size_t i = 0; i < N; ++i) {
      if (members[i].key != field.key) continue;
      const std::uint32_t bit = 1u << i;
      if ((seen & bit) != 0) throw Refused{};
      seen |= bit;
      assign(record, members[i].target, field.value);
      break;
    }
  }
  for (std::size_t i = 0; i < N; ++i) {
    if ((seen & (1u << i)) != 0) continue;
    if (members[i].required) throw Refused{};
    std::visit([&](auto member) { reset(record.*member); }, members[i].target);
  }
}

template <class Record>
auto members() {
  return std::apply(
      [](const auto&... fields) {
        return std::array<Member<Record>, sizeof...(fields)>{{{fields.key, fields.required, fields.member}...}};
      },
      BackupFields<Record>::fields);
}

template <class Record>
const auto& members_of() {
  static const auto table = members<Record>();
  return table;
}

// Calls `action` with the list of `data` at position `index`.
template <class Action>
void with_list(BackupData& data, std::size_t index, Action&& action) {
  std::size_t at = 0;
  for_each_backup_field<BackupData>([&](const auto& list) {
    if (at++ == index) action(data.*list.member);
  });
}

std::optional<std::size_t> list_named(std::string_view key) {
  std::optional<std::size_t> found;
  std::size_t at = 0;
  for_each_backup_field<BackupData>([&](const auto& list) {
    if (list.key == key) found = at;
    ++at;
  });
  return found;
}

std::uint32_t required_lists() {
  std::uint32_t required = 0, bit = 1;
  for_each_backup_field<BackupData>([&](const auto& list) {
    if (list.required) required |= bit;
    bit <<= 1;
  });
  return required;
}

simdjson::dom::parser make_parser(std::size_t depth) {
  simdjson::dom::parser parser;
  if (parser.allocate(64 * 1024, depth) != simdjson::SUCCESS) throw Refused{};
  return parser;
}

// The texts of consecutive records of one list, and what a worker made of them.
struct Batch {
  std::size_t list = 0;
  bool starts_list = false;
  std::vector<char> text;  // the records one after another, then the parser's padding
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  BackupData decoded;
  std::size_t accepted = 0;  // records decoded before the first one refused
  bool taken = false;
  bool done = false;

  void clear() {
    starts_list = false;
    // A batch of a few huge records keeps nothing for the next one.
    if (text.capacity() > 4 * kBatchText) {
      text = {};
      decoded = {};
    }
    text.clear();
    spans.clear();
    accepted = 0;
    taken = done = false;
  }

  void decode(simdjson::dom::parser& parser) {
    with_list(decoded, list, [&](auto& records) {
      using Record = typename std::remove_cvref_t<decltype(records)>::value_type;
      if (records.size() < spans.size()) records.resize(spans.size());
      for (; accepted < spans.size(); ++accepted) {
        const auto [offset, length] = spans[accepted];
        element value;
        if (parser.parse(text.data() + offset, length, false).get(value) != simdjson::SUCCESS) return;
        decode_record(value, members_of<Record>(), records[accepted]);
      }
    });
  }

  std::uint64_t hand_on(BackupRecordVisitor& sink) {
    std::uint64_t calls = 0;
    if (starts_list) {
      sink.begin_list(list);
      ++calls;
    }
    with_list(decoded, list, [&](auto& records) {
      for (std::size_t i = 0; i < accepted; ++i) {
        sink.visit(records[i]);
        ++calls;
      }
    });
    return calls;
  }
};

// A document known to fit one batch.
bool fits_one_batch(const json::ByteStream& input) {
  const std::optional<std::uint64_t> size = input.declared_size();
  return size.has_value() && *size < kBatchText;
}

// One thread cuts the document into batches, workers decode them, and the caller hands them on. A
// document known to fit one batch is cut and decoded by the caller alone: handing it between threads
// would cost more than reading it, and far more on a busy machine, where each hand-over waits its turn.
class Pipeline {
 public:
  Pipeline(json::ByteStream& input, ThreadBudget::Slot reader) : input_(input), threaded_(static_cast<bool>(reader)) {
    if (threaded_) threads_.emplace_back([this, reader = std::move(reader)] { read(); });
  }

  ~Pipeline() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  bool hand_on(BackupRecordVisitor& sink, std::uint64_t& handed_on) {
    if (!threaded_) read();
    while (true) {
      std::unique_ptr<Batch> batch = next_decoded();
      if (!batch) return whole_;
      handed_on += batch->hand_on(sink);
      const bool refused = batch->accepted < batch->spans.size();
      {
        std::lock_guard lock(mutex_);
        batch->clear();
        spare_.push_back(std::move(batch));
      }
      if (refused) return false;
    }
  }

 private:
  struct Stopped {};

  void read() {
    std::unique_ptr<Batch> batch;
    bool whole = false;
    try {
      cut(batch);
      whole = true;
    } catch (const Stopped&) {
      return;
    } catch (...) {
      // Refused, or the input failed: the records cut so far still go on.
    }
    try {
      submit(batch);
    } catch (...) {
      whole = false;
    }
    std::lock_guard lock(mutex_);
    read_ = true;
    whole_ = whole;
    changed_.notify_all();
  }

  void cut(std::unique_ptr<Batch>& batch) {
    // Longer records are rare; the strict decoder reads them within bounded memory.
    json::DocumentCutter cutter(input_, db::kMaxValueLength);
    simdjson::dom::parser parser = make_parser(kMemberDepth);
    std::string padded;
    std::uint32_t seen = 0;
    while (auto key = cutter.next_member()) {
      const std::optional<std::size_t> list = list_named(*key);
      if (!list) {
        // A member the records do not know: only whether it is JSON matters.
        const std::string_view value = cutter.value();
        padded.assign(value);
        padded.resize(value.size() + simdjson::SIMDJSON_PADDING);
        element ignored;
        if (parser.parse(padded.data(), value.size(), false).get(ignored) != simdjson::SUCCESS) throw Refused{};
        continue;
      }
      const std::uint32_t bit = 1u << *list;
      if ((seen & bit) != 0) throw Refused{};
      seen |= bit;
      cutter.open_list();
      submit(batch);
      batch = fresh(*list);
      batch->starts_list = true;
      while (auto record = cutter.next_record()) {
        if (batch->text.size() >= kBatchText) {
          submit(batch);
          batch = fresh(*list);
        }
        batch->text.insert(batch->text.end(), record->begin(), record->end());
        batch->spans.emplace_back(batch->text.size() - record->size(), record->size());
      }
    }
    if ((seen & required_lists()) != required_lists()) throw Refused{};
  }

  // The next batch in document order once it is decoded, nothing after the last. Workers start
  // only once batches wait, so a small document is read by one thread beside the caller, and the
  // caller decodes a batch itself when no worker has taken it.
  std::unique_ptr<Batch> next_decoded() {
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [&] { return !queue_.empty() || read_; });
      if (queue_.empty()) return nullptr;
      if (threaded_ && queue_.size() > 1 && threads_.size() <= kMaxWorkers) {
        if (ThreadBudget::Slot worker = backup_thread_budget().try_take()) {
          threads_.emplace_back([this, worker = std::move(worker)] { work(); });
          continue;
        }
      }
      Batch& front = *queue_.front();
      if (!front.taken) {
        front.taken = true;
        lock.unlock();
        decode(front, own_parser_);
        lock.lock();
        front.done = true;
      }
      changed_.wait(lock, [&] { return front.done; });
      std::unique_ptr<Batch> batch = std::move(queue_.front());
      queue_.pop_front();
      text_in_flight_ -= batch->text.size();
      changed_.notify_all();
      return batch;
    }
  }

  static void decode(Batch& batch, std::optional<simdjson::dom::parser>& parser) {
    try {
      if (!parser) parser.emplace(make_parser(kRecordDepth));
      batch.decode(*parser);
    } catch (...) {
      // The record at `accepted` is refused.
    }
  }

  std::unique_ptr<Batch> fresh(std::size_t list) {
    std::unique_ptr<Batch> batch;
    {
      std::lock_guard lock(mutex_);
      if (!spare_.empty()) {
        batch = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    if (!batch) batch = std::make_unique<Batch>();
    batch->list = list;
    return batch;
  }

  // Queues the batch for the workers once there is room; throws Stopped when the reading ends early.
  void submit(std::unique_ptr<Batch>& batch) {
    if (!batch) return;
    batch->text.resize(batch->text.size() + simdjson::SIMDJSON_PADDING);
    {
      std::unique_lock lock(mutex_);
      const std::size_t size = batch->text.size();
      // Read on the caller's thread, nobody else would make room: the batches are few and small.
      changed_.wait(lock, [&] {
        return stopped_ || !threaded_ ||
               (queue_.size() < kBatchesInFlight && (queue_.empty() || text_in_flight_ + size <= kTextInFlight));
      });
      if (stopped_) throw Stopped{};
      text_in_flight_ += size;
      queue_.push_back(std::move(batch));
    }
    changed_.notify_all();
  }

  void work() {
    std::optional<simdjson::dom::parser> parser;
    std::unique_lock lock(mutex_);
    while (true) {
      Batch* next = nullptr;
      changed_.wait(lock, [&] {
        if (stopped_) return true;
        for (auto& batch : queue_) {
          if (!batch->taken) {
            next = batch.get();
            return true;
          }
        }
        return false;
      });
      if (stopped_) return;
      next->taken = true;
      lock.unlock();
      decode(*next, parser);
      lock.lock();
      next->done = true;
      changed_.notify_all();
    }
  }

  json::ByteStream& input_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Batch>> queue_;  // in document order
  std::vector<std::unique_ptr<Batch>> spare_;
  std::size_t text_in_flight_ = 0;  // of the batches in the queue
  bool stopped_ = false;
  bool read_ = false;   // the reading thread has queued its last batch
  bool whole_ = false;  // and it read the whole document
  const bool threaded_;
  std::optional<simdjson::dom::parser> own_parser_;
  std::vector<std::thread> threads_;  // the reading thread, then the workers
};

}  // namespace

bool decode_backup_data_stream_fast(json::ByteStream& input, BackupRecordVisitor& sink, std::uint64_t& handed_on) {
  handed_on = 0;
  // Without a thread to cut the document beside the caller, the strict decoder reads it alone.
  ThreadBudget::Slot reader;
  if (!fits_one_batch(input)) {
    reader = backup_thread_budget().try_take();
    if (!reader) return false;
  }
  Pipeline pipeline(input, std::move(reader));
  return pipeline.hand_on(sink, handed_on);
}

std::optional<BackupData> decode_backup_data_fast(std::string_view json) {
  BackupData data;
  CollectingVisitor collect(data);
  json::TextStream input(json);
  std::uint64_t handed_on = 0;
  if (!decode_backup_data_stream_fast(input, collect, handed_on)) return std::nullopt;
  return data;
}

struct FastJsonTextCheck::Reader {
  simdjson::dom::parser parser;
  std::string padded;
};

FastJsonTextCheck::FastJsonTextCheck() : reader_(std::make_unique<Reader>()) {
  if (reader_->parser.allocate(4096, kMaxJsonDepth - 1) != simdjson::SUCCESS) reader_.reset();
}

FastJsonTextCheck::~FastJsonTextCheck() = default;

bool FastJsonTextCheck::accepts(std::string_view text) {
  if (!reader_ || text.starts_with(kByteOrderMark)) return false;
  // The reader reads a little past the end of its input; the copy gives it room.
  std::string& padded = reader_->padded;
  padded.assign(text);
  padded.resize(text.size() + simdjson::SIMDJSON_PADDING);
  element value;
  return reader_->parser.parse(padded.data(), text.size(), false).get(value) == simdjson::SUCCESS;
}

}  // namespace tz::backup
