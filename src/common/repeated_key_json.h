#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "common/command_error.h"
#include "common/json.h"

namespace tz {

// A key met twice in one object. The tree keeps only one value per key, so the text is refused
// rather than letting the later value win unseen.
class DuplicateKeyError : public DecodeError {
 public:
  DuplicateKeyError(std::string top_level_key, std::string field)
      : DecodeError("duplicate field `" + field + "`"), top_level_key_(std::move(top_level_key)) {}

  // The key of the outermost object under which the repeated key lies (the repeated key itself when
  // it is one of the outermost object's own keys); empty when the text is not an object.
  const std::string& top_level_key() const noexcept { return top_level_key_; }

 private:
  std::string top_level_key_;
};

// Parses JSON text; a text that is not JSON gives a discarded value. Throws DuplicateKeyError for
// the first object that holds a key twice.
Json parse_json_with_unique_keys(std::string_view text);

}  // namespace tz
