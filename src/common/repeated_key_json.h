#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"

namespace tz {

// Parses JSON text; a text that is not JSON gives a discarded value. A key met twice in one object
// keeps its place with a mark in place of its values: the tree holds one value per key, and the
// later value must never win unseen. The mark fails only a reader that reads that key, so a
// repeated key in a value nobody reads is skipped like the rest of that value.
Json parse_json_marking_repeated_keys(std::string_view text);

// The repeated key when `value` is the mark left in its place.
std::optional<std::string> repeated_key_of(const Json& value);

// The first repeated key anywhere within `value`, for readers that take a value whole.
std::optional<std::string> repeated_key_within(const Json& value);

// The reader's text for a repeated key.
std::string repeated_key_detail(std::string_view key);

}  // namespace tz
