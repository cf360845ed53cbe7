// Fuzz target for everything that reads a backup before a restore: the ZIP directory and entries,
// the two document decoders, the embedded JSON check and the validation. The first byte picks
// which one gets the rest of the input.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "backup/archive_reader.h"
#include "backup/backup_decoding.h"
#include "backup/backup_validation.h"
#include "common/command_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  try {
    switch (bytes[0] % 4) {
      case 0:
        tz::backup::validate_loaded_backup(tz::backup::read_backup_archive(tz::zip::MemoryArchiveInput(input)));
        break;
      case 1:
        tz::backup::decode_backup_manifest(input);
        break;
      case 2:
        tz::backup::decode_backup_data(input);
        break;
      default:
        tz::backup::check_json_text(input);
        break;
    }
  } catch (const tz::CommandError&) {
  } catch (const tz::DecodeError&) {
  }
  return 0;
}
