#pragma once

#include "common/command_error.h"

namespace tz::zip {

// A damaged or unsupported archive, or a fault of the ZIP writer itself (misuse, an entry too
// large, zlib); what() is the reader's or the writer's own English text.
class ZipError : public CommandError {
 public:
  using CommandError::CommandError;
};

}  // namespace tz::zip
