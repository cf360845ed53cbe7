#pragma once

// A fast reader for the large backup document and for the many small JSON texts inside it. It
// accepts only documents that the strict decoder of backup_decoding.h accepts too, with the same
// result; whatever it is not sure about it refuses, and the strict decoder then decides and words
// the error.

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "backup/backup_records.h"

namespace tz::backup {

// What the fast reader may read past the end of a text it does not copy first.
inline constexpr std::size_t kFastReaderPadding = 64;

// Empty when the fast reader refuses the document. With kFastReaderPadding allocated bytes after
// the text, it is read where it lies.
std::optional<BackupData> decode_backup_data_fast(std::string_view json, std::size_t readable_past_end = 0);

// Checks many texts one after another with one reusable reader; not shared between threads.
class FastJsonTextCheck {
 public:
  FastJsonTextCheck();
  ~FastJsonTextCheck();
  FastJsonTextCheck(const FastJsonTextCheck&) = delete;
  FastJsonTextCheck& operator=(const FastJsonTextCheck&) = delete;

  // True when `text` is certainly one JSON value as check_json_text demands; false when the fast
  // reader refuses it (the text may still be valid).
  bool accepts(std::string_view text);

 private:
  struct Reader;
  std::unique_ptr<Reader> reader_;
};

}  // namespace tz::backup
