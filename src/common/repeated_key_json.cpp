#include "common/repeated_key_json.h"

#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

namespace tz {
namespace {

// Binary values never come out of JSON text, so one with this subtype can only be the mark.
constexpr std::uint8_t kRepeatedKeySubtype = 0x52;

Json mark_for(const std::string& key) {
  return Json::binary(std::vector<std::uint8_t>(key.begin(), key.end()), kRepeatedKeySubtype);
}

// Per open container: the keys met so far (an array has none) and the key whose value now being
// parsed repeats an earlier one.
class KeyTracker {
 public:
  bool operator()(int /*depth*/, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open_.push_back({true, {}, {}});
        break;
      case Json::parse_event_t::array_start:
        open_.push_back({false, {}, {}});
        break;
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        if (!open_.empty()) open_.pop_back();
        mark_if_repeated(parsed);
        break;
      case Json::parse_event_t::key:
        meet(parsed.get_ref<const std::string&>());
        break;
      case Json::parse_event_t::value:
        mark_if_repeated(parsed);
        break;
    }
    return true;
  }

 private:
  struct Container {
    bool object;
    std::unordered_set<std::string> keys;
    std::optional<std::string> repeated;
  };

  void meet(const std::string& key) {
    if (open_.empty() || !open_.back().object) return;
    if (!open_.back().keys.insert(key).second) open_.back().repeated = key;
  }

  // Called with each finished value; the value belongs to the innermost open container.
  void mark_if_repeated(Json& value) {
    if (open_.empty() || !open_.back().repeated) return;
    value = mark_for(*open_.back().repeated);
    open_.back().repeated.reset();
  }

  std::vector<Container> open_;
};

}  // namespace

Json parse_json_marking_repeated_keys(std::string_view text) {
  KeyTracker tracker;
  return Json::parse(text, std::ref(tracker), false);
}

std::optional<std::string> repeated_key_of(const Json& value) {
  if (!value.is_binary()) return std::nullopt;
  const auto& bytes = value.get_binary();
  if (!bytes.has_subtype() || bytes.subtype() != kRepeatedKeySubtype) return std::nullopt;
  return std::string(bytes.begin(), bytes.end());
}

std::optional<std::string> repeated_key_within(const Json& value) {
  if (auto key = repeated_key_of(value)) return key;
  if (!value.is_structured()) return std::nullopt;
  for (const auto& element : value) {
    if (auto key = repeated_key_within(element)) return key;
  }
  return std::nullopt;
}

std::string repeated_key_detail(std::string_view key) { return "duplicate field `" + std::string(key) + "`"; }

}  // namespace tz
