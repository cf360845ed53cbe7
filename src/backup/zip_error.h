#pragma once

#include <stdexcept>

namespace tz::backup {

// A damaged or unsupported archive, or a fault of the ZIP writer itself (misuse, an entry too
// large, zlib); what() is the reader's or the writer's own English text.
class ZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tz::backup
