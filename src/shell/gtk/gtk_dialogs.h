#pragma once

#include <gtk/gtk.h>

#include "shell/services/dialog_backend.h"

namespace tz::shell {

// GTK's native file choosers and a message dialog. Called from executor threads; each dialog is
// run on the main thread and the caller waits for its answer.
class GtkDialogs : public DialogBackend {
 public:
  void set_parent(GtkWindow* parent) { parent_ = parent; }

  std::vector<std::string> open(const OpenDialogOptions& options) override;
  std::optional<std::string> save(const SaveDialogOptions& options) override;
  bool message(const MessageDialogOptions& options) override;

 private:
  GtkWindow* parent_ = nullptr;
};

}  // namespace tz::shell
