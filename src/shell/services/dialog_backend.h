#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tz::shell {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

struct OpenDialogOptions {
  std::string title;
  bool directory = false;
  bool multiple = false;
  std::optional<std::string> default_path;
  std::vector<FileFilter> filters;
};

struct SaveDialogOptions {
  std::string title;
  std::optional<std::string> default_path;
  std::vector<FileFilter> filters;
};

struct MessageDialogOptions {
  std::string message;
  std::string title;
  std::string kind;          // "info", "warning" or "error"
  bool with_cancel = false;  // OK and Cancel instead of OK alone
};

// Shows the native dialogs. May be called from any thread; blocks until the user answers.
class DialogBackend {
 public:
  virtual ~DialogBackend() = default;
  // The picked paths; empty when the user cancelled.
  virtual std::vector<std::string> open(const OpenDialogOptions& options) = 0;
  virtual std::optional<std::string> save(const SaveDialogOptions& options) = 0;
  // True when OK was chosen.
  virtual bool message(const MessageDialogOptions& options) = 0;
};

// Shows a file or folder selected in the system's file manager.
class OpenerBackend {
 public:
  virtual ~OpenerBackend() = default;
  virtual void reveal_item_in_dir(const std::string& path) = 0;
};

}  // namespace tz::shell
