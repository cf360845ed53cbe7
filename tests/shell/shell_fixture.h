/*
 * Builds the real shell application over a temporary directory and lets tests drive it through its
 * IPC router. QueuedDialogs serves as both the dialog and the opener backend: a test sets
 * next_open or next_save before a call, and revealed records each path passed to
 * reveal_item_in_dir. ShellFixture lays out config, data, cache, log and home folders under its
 * TempDir and grants the first four. start() can be called again to drop the current application
 * and build a fresh one over the same folders and grant file.
 */
#pragma once

#include <chrono>
#include <memory>

#include "shell/application.h"
#include "support/ipc_call.h"
#include "support/temp_dir.h"

namespace tz::testing {

// Dialog and opener answers for tests: every dialog returns the queued path.
class QueuedDialogs : public shell::DialogBackend, public shell::OpenerBackend {
 public:
  std::vector<std::string> next_open;
  std::optional<std::string> next_save;
  std::vector<std::string> revealed;

  std::vector<std::string> open(const shell::OpenDialogOptions&) override { return next_open; }
  std::optional<std::string> save(const shell::SaveDialogOptions&) override { return next_save; }
  // Every message dialog is answered as confirmed.
  bool message(const shell::MessageDialogOptions&) override { return true; }
  void reveal_item_in_dir(const std::string& path) override { revealed.push_back(path); }
};

// The real application services over temporary user folders.
class ShellFixture {
 public:
  // `command_step_limit`: how long one step of a command's statement may run.
  explicit ShellFixture(std::chrono::milliseconds command_step_limit = kCommandStepLimit)
      : command_step_limit_(command_step_limit) {
    start();
  }

  void start() {
    // The old application is destroyed before the new one is constructed, so its services are torn
    // down before a new set opens the same files.
    app_.reset();
    shell::AppFolders folders;
    folders.config = (dir_ / "config").string();
    folders.data = (dir_ / "data").string();
    // Local data shares the data folder, so it needs no grant of its own.
    folders.local_data = folders.data;
    folders.cache = (dir_ / "cache").string();
    folders.log = (dir_ / "state/logs").string();
    folders.home = (dir_ / "home").string();
    shell::ApplicationContext context{folders,
                                      shell::PermissionSet::for_main_window(),
                                      {folders.config, folders.data, folders.cache, folders.log},
                                      dir_ / "granted-folders.json"};
    context.command_step_limit = command_step_limit_;
    app_ = std::make_unique<shell::ShellApplication>(std::move(context), dialogs_, dialogs_);
  }

  tz::IpcResponse call(const std::string& name, Json args, std::string body = {}) {
    return call_router(app_->router(), name, std::move(args), std::move(body));
  }

  // Unlike call, this returns at once, so a test can act while the request is still running.
  std::future<tz::IpcResponse> send(const std::string& name, Json args) {
    return send_to_router(app_->router(), name, std::move(args));
  }

  const TempDir& dir() const { return dir_; }
  QueuedDialogs& dialogs() { return dialogs_; }

 private:
  std::chrono::milliseconds command_step_limit_;
  TempDir dir_;
  QueuedDialogs dialogs_;
  // Declared last, so it is destroyed before dialogs_ and dir_, which it refers to and whose
  // folders it uses.
  std::unique_ptr<shell::ShellApplication> app_;
};

}  // namespace tz::testing
