#include "ipc/path_policy.h"

#include <unistd.h>

namespace tz {

std::string OpenedPath::source_name() const {
  if (!entry.valid()) return path;
  std::string name = "/proc/self/fd/" + std::to_string(entry.get());
  return ::access(name.c_str(), F_OK) == 0 ? name : path;
}

}  // namespace tz
