#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "shell/services/dialog_backend.h"
#include "shell/services/window_service.h"

namespace tz::shell {

// Dialog answers queued by the test; an empty queue answers like a cancelled dialog (message: OK).
class ScriptedDialogs : public DialogBackend, public OpenerBackend, public ThemeBackend {
 public:
  // {"open": [...], "save": [...], "message": [...], "confirm": [...]}; each entry is the answer of one
  // call (a path, an array of paths, null, or a boolean for message and for the page's own confirm).
  void enqueue(const Json& script);
  // The test's request body: that script, after clearing everything first when it says "reset": true.
  // False when the body is no JSON.
  bool apply_script(std::string_view body);
  // Every call seen so far, in order: {"kind", "options"} objects, plus "reveal" calls.
  Json calls() const;
  // The themes the page has told the toolkit, in order: "dark" or "light".
  Json themes() const;
  void reset();

  std::vector<std::string> open(const OpenDialogOptions& options) override;
  std::optional<std::string> save(const SaveDialogOptions& options) override;
  bool message(const MessageDialogOptions& options) override;
  void reveal_item_in_dir(const std::string& path) override;
  void prefer_dark(bool dark) override;
  // The answer to the page's confirm (or other script dialog) shown with `message`: true for OK; an empty
  // queue cancels. Recorded with whether a tooltip was seen above it while it was open.
  bool confirm(const std::string& message, bool tooltip_seen);

 private:
  Json next(const char* kind, Json options);

  mutable std::mutex mutex_;
  std::deque<Json> open_;
  std::deque<Json> save_;
  std::deque<Json> message_;
  std::deque<Json> confirm_;
  Json calls_ = Json::array();
  Json themes_ = Json::array();
};

}  // namespace tz::shell
