#pragma once

#include <array>

#include "shell/services/dialog_backend.h"
#include "shell/services/fs_scope.h"
#include "shell/services/service.h"

namespace tz::shell {

enum class DialogOperation { message, open, save };

inline constexpr auto kDialogOperations = std::to_array<NamedOperation<DialogOperation>>({
    {"message", DialogOperation::message},
    {"open", DialogOperation::open},
    {"save", DialogOperation::save},
});

enum class OpenerOperation { reveal_item_in_dir };

inline constexpr auto kOpenerOperations = std::to_array<NamedOperation<OpenerOperation>>({
    {"reveal_item_in_dir", OpenerOperation::reveal_item_in_dir},
});

// The native dialogs; what the user picks becomes reachable for the file-system service.
class DialogService : public Service {
 public:
  DialogService(Executor& executor, DialogBackend& backend, FsScope& scope);
  void call(std::string_view operation, IpcRequest& request) override;

 private:
  Json open(const Json& args);
  Json save(const Json& args);
  Json message(const Json& args);

  Executor& executor_;
  DialogBackend& backend_;
  FsScope& scope_;
};

// Reveals only what the page may reach; about anything outside the scope it answers one refusal,
// whether something is there or not, and opens no file manager.
class OpenerService : public Service {
 public:
  OpenerService(Executor& executor, OpenerBackend& backend, const FsScope& scope);
  void call(std::string_view operation, IpcRequest& request) override;

 private:
  Executor& executor_;
  OpenerBackend& backend_;
  const FsScope& scope_;
};

}  // namespace tz::shell
