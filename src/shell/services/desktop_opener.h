#pragma once

#include "shell/services/dialog_backend.h"

namespace tz::shell {

// Reveals through the desktop's FileManager1 D-Bus interface, else opens the parent folder.
// Never goes through a shell command line.
class DesktopOpener : public OpenerBackend {
 public:
  void reveal_item_in_dir(const std::string& path) override;
};

}  // namespace tz::shell
