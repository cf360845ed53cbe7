#pragma once

// Strict decoding of the two backup documents into the backup records. A document is one JSON
// object, nested at most 127 levels deep, without a byte-order mark; keys a record does not know are
// skipped, a key it knows may appear only once, and numbers must fit their member exactly.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "backup/backup_documents.h"
#include "backup/backup_records.h"
#include "json/byte_stream.h"

namespace tz::backup {

inline constexpr int kMaxJsonDepth = 127;

// Each throws DecodeError with the JSON reader's text (naming the key, line and column).
BackupManifestFile decode_backup_manifest(std::string_view json);
BackupData decode_backup_data(std::string_view json);

// Decodes data.json as it is read and hands each record to `sink` as soon as it is complete, in
// document order; `sink.begin_list` is told each list as its key is met. Nothing but the record
// at hand is held. Throws DecodeError as decode_backup_data does, after the records before the
// fault have been handed on.
void decode_backup_data_stream(json::ByteStream& input, BackupRecordVisitor& sink);

// decode_backup_data without its fast reader (backup_decoding_fast.h): the definition that the fast
// reader must agree with.
BackupData decode_backup_data_strict(std::string_view json);

// Throws DecodeError unless `text` is exactly one JSON value of any kind, surrounded only by JSON
// whitespace and nested at most 127 levels deep.
void check_json_text(std::string_view text);

}  // namespace tz::backup
