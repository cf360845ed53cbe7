#pragma once

#include "shell/app_folders.h"
#include "shell/services/service.h"

namespace tz::shell {

// Standard folders and path arithmetic for the page.
class PathService : public Service {
 public:
  explicit PathService(const AppFolders& folders) : folders_(folders) {}
  void call(std::string_view operation, IpcRequest& request) override;

 private:
  Json run(std::string_view operation, const std::string& name, const Json& args) const;
  const AppFolders& folders_;
};

}  // namespace tz::shell
