#include "common/unique_key_json.h"

#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

namespace tz {
namespace {

// The keys met so far in each open container; an array has none.
class KeyTracker {
 public:
  bool operator()(int /*depth*/, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open_.emplace_back(std::in_place);
        break;
      case Json::parse_event_t::array_start:
        open_.emplace_back(std::nullopt);
        break;
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        if (!open_.empty()) open_.pop_back();
        break;
      case Json::parse_event_t::key:
        meet(parsed.get_ref<const std::string&>());
        break;
      case Json::parse_event_t::value:
        break;
    }
    return true;
  }

 private:
  void meet(const std::string& key) {
    if (open_.empty() || !open_.back()) return;
    if (open_.size() == 1) top_level_key_ = key;
    if (!open_.back()->insert(key).second) throw DuplicateKeyError(top_level_key_, key);
  }

  std::vector<std::optional<std::unordered_set<std::string>>> open_;
  std::string top_level_key_;
};

}  // namespace

Json parse_json_with_unique_keys(std::string_view text) {
  KeyTracker tracker;
  return Json::parse(text, std::ref(tracker), false);
}

}  // namespace tz
