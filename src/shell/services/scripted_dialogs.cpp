/*
 * Answers the dialog, opener and theme backends from queues a test script fills, one queue per
 * dialog kind. Each dialog call records its kind and options in calls_, then takes the front
 * answer of its queue. An empty queue yields null, which each caller turns into its cancelled
 * default. One mutex guards queues, calls and themes, so scripts and dialog calls may arrive on
 * different threads.
 */
#include "shell/services/scripted_dialogs.h"

namespace tz::shell {

void ScriptedDialogs::enqueue(const Json& script) {
  std::lock_guard lock(mutex_);
  auto take = [&](const char* key, std::deque<Json>& queue) {
    // Absent or non-array keys are skipped; answers append behind any still queued.
    if (!script.contains(key) || !script[key].is_array()) return;
    for (const auto& answer : script[key]) queue.push_back(answer);
  };
  take("open", open_);
  take("save", save_);
  take("message", message_);
  take("confirm", confirm_);
}

bool ScriptedDialogs::apply_script(std::string_view body) {
  // Parsed without exceptions: a malformed body comes back discarded and is refused.
  Json script = Json::parse(body, nullptr, false);
  if (script.is_discarded()) return false;
  // Cleared before enqueueing, so after "reset": true only this script's answers remain.
  if (script.value("reset", false)) reset();
  enqueue(script);
  return true;
}

Json ScriptedDialogs::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void ScriptedDialogs::reset() {
  std::lock_guard lock(mutex_);
  open_.clear();
  save_.clear();
  message_.clear();
  confirm_.clear();
  // themes_ is not cleared here.
  calls_ = Json::array();
}

Json ScriptedDialogs::next(const char* kind, Json options) {
  std::lock_guard lock(mutex_);
  calls_.push_back({{"kind", kind}, {"options", std::move(options)}});
  const std::string_view named = kind;
  // message_ serves "message" and every kind other than open, save and confirm.
  std::deque<Json>& queue = named == "open"      ? open_
                            : named == "save"    ? save_
                            : named == "confirm" ? confirm_
                                                 : message_;
  if (queue.empty()) return nullptr;
  Json answer = std::move(queue.front());
  queue.pop_front();
  return answer;
}

std::vector<std::string> ScriptedDialogs::open(const OpenDialogOptions& options) {
  Json record{{"title", options.title}, {"directory", options.directory}, {"multiple", options.multiple}};
  for (const auto& filter : options.filters)
    record["filters"].push_back({{"name", filter.name}, {"extensions", filter.extensions}});
  Json answer = next("open", std::move(record));
  std::vector<std::string> paths;
  // A string gives one path and an array gives each of its entries. Null or an empty queue gives
  // no paths, which reads as cancelled.
  if (answer.is_string()) paths.push_back(answer.get<std::string>());
  if (answer.is_array()) {
    for (const auto& path : answer) paths.push_back(path.get<std::string>());
  }
  return paths;
}

std::optional<std::string> ScriptedDialogs::save(const SaveDialogOptions& options) {
  Json answer = next("save", {{"title", options.title}, {"defaultPath", options.default_path.value_or("")}});
  if (!answer.is_string()) return std::nullopt;
  return answer.get<std::string>();
}

bool ScriptedDialogs::message(const MessageDialogOptions& options) {
  Json answer = next("message", {{"message", options.message},
                                 {"title", options.title},
                                 {"kind", options.kind},
                                 {"buttons", options.with_cancel ? "OkCancel" : "Ok"}});
  // A non-boolean answer counts as OK, whereas confirm below counts it as cancelled.
  return answer.is_boolean() ? answer.get<bool>() : true;
}

bool ScriptedDialogs::confirm(const std::string& message, bool tooltip_seen) {
  Json answer = next("confirm", {{"message", message}, {"tooltipSeen", tooltip_seen}});
  return answer.is_boolean() && answer.get<bool>();
}

void ScriptedDialogs::reveal_item_in_dir(const std::string& path) { next("reveal", {{"path", path}}); }

// Nothing to answer: only recorded, apart from the dialog calls.
void ScriptedDialogs::prefer_dark(bool dark) {
  std::lock_guard lock(mutex_);
  themes_.push_back(dark ? "dark" : "light");
}

Json ScriptedDialogs::themes() const {
  std::lock_guard lock(mutex_);
  return themes_;
}

}  // namespace tz::shell
