#include "common/lies_inside.h"

#include <iterator>

namespace tz {

bool lies_inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty() && std::next(f) == folder.end()) return true;  // a folder with a trailing slash
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

}  // namespace tz
