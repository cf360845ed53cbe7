#pragma once

// A fast reader for the large backup document and for the many small JSON texts inside it. It
// accepts only documents that the strict decoder of backup_decoding.h accepts too, with the same
// result; whatever it is not sure about it refuses, and the strict decoder then decides and words
// the error.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "backup/backup_decoding.h"
#include "backup/backup_documents.h"
#include "backup/backup_records.h"

namespace tz::backup {

// data.json as it is read: the document is cut into its records, which worker threads parse while
// `sink` receives them on the calling thread, in document order, as decode_backup_data_stream hands
// them on. True when the whole document was read. False when the fast reader refused it (the text
// may still be valid), after `handed_on` calls of `sink` (begin_list and visit), which are the
// strict decoder's first calls on the same input too. Throws only what `sink` throws.
bool decode_backup_data_stream_fast(json::ByteStream& input, BackupRecordVisitor& sink, std::uint64_t& handed_on);

// The same over a text in memory; empty when the fast reader refuses the document.
std::optional<BackupData> decode_backup_data_fast(std::string_view json);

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
