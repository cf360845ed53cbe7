#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "common/json.h"
#include "shell/services/dialog_backend.h"
#include "shell/services/window_service.h"

namespace tz::testhost {

// Dialog answers queued by the test; an empty queue answers like a cancelled dialog (message: OK).
class ScriptedDialogs : public shell::DialogBackend, public shell::OpenerBackend, public shell::ThemeBackend {
 public:
  // {"open": [...], "save": [...], "message": [...]}; each entry is the answer of one call
  // (a path, an array of paths, null, or a boolean for message).
  void enqueue(const Json& script);
  // Every call seen so far, in order: {"kind", "options"} objects, plus "reveal" calls.
  Json calls() const;
  // The themes the page has told the toolkit, in order: "dark" or "light".
  Json themes() const;
  void reset();

  std::vector<std::string> open(const shell::OpenDialogOptions& options) override;
  std::optional<std::string> save(const shell::SaveDialogOptions& options) override;
  bool message(const shell::MessageDialogOptions& options) override;
  void reveal_item_in_dir(const std::string& path) override;
  void prefer_dark(bool dark) override;

 private:
  Json next(const char* kind, Json options);

  mutable std::mutex mutex_;
  std::deque<Json> open_;
  std::deque<Json> save_;
  std::deque<Json> message_;
  Json calls_ = Json::array();
  Json themes_ = Json::array();
};

}  // namespace tz::testhost
