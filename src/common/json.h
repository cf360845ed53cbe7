#pragma once

#include <nlohmann/json.hpp>

namespace tz {

// Key order matters for every answer the page or a file reader sees, so one ordered type is used throughout.
using Json = nlohmann::ordered_json;

}  // namespace tz
