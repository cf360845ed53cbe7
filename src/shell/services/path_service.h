/*
 * Declares the page's path service and the names the window may ask it for.
 */
#pragma once

#include <array>

#include "shell/app_folders.h"
#include "shell/services/service.h"

namespace tz::shell {

enum class PathOperation { resolve_directory, join, normalize, dirname, basename, extname, is_absolute };

// "resolve" has no operation, so find_operation throws and the host answers it as not supported.
inline constexpr auto kPathOperations = std::to_array<NamedOperation<PathOperation>>({
    {"resolve_directory", PathOperation::resolve_directory},
    {"resolve", {}},
    {"join", PathOperation::join},
    {"normalize", PathOperation::normalize},
    {"dirname", PathOperation::dirname},
    {"basename", PathOperation::basename},
    {"extname", PathOperation::extname},
    {"is_absolute", PathOperation::is_absolute},
});

// Standard folders and path arithmetic for the page.
class PathService : public Service {
 public:
  explicit PathService(const AppFolders& folders) : folders_(folders) {}
  void call(std::string_view operation, IpcRequest& request) override;

 private:
  Json run(std::string_view operation, const std::string& name, const Json& args) const;
  // Held by reference: the AppFolders must outlive the service.
  const AppFolders& folders_;
};

}  // namespace tz::shell
