/*
 * Reads an in-memory text in chunks, moving a view forward so each call continues where the last
 * stopped and returns 0 once it is empty.
 */
#include "json/byte_stream.h"

#include <algorithm>
#include <cstring>

namespace tz::json {

std::size_t TextStream::read(char* buffer, std::size_t capacity) {
  std::size_t count = std::min(capacity, text_.size());
  std::memcpy(buffer, text_.data(), count);
  text_.remove_prefix(count);
  return count;
}

}  // namespace tz::json
