// Fuzz target for everything that reads a backup before a restore: the ZIP directory and entries,
// the two document decoders, the embedded JSON check and the validation. The first byte picks
// which one gets the rest of the input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "backup/archive_reader.h"
#include "backup/backup_decoding.h"
#include "backup/backup_decoding_fast.h"
#include "backup/backup_validation.h"
#include "common/command_error.h"

namespace {

[[noreturn]] void disagree(const char* what) {
  std::fprintf(stderr, "the fast and the strict reader disagree: %s\n", what);
  std::abort();
}

// A reading of data.json goes to the strict decoder only when the fast one refuses, so whatever the
// fast one wrongly accepts is never seen elsewhere: here both read every input and must agree.
void compare_data_decoders(std::string_view input) {
  const auto fast = tz::backup::decode_backup_data_fast(input);
  if (!fast) return;
  try {
    if (!(tz::backup::decode_backup_data_strict(input) == *fast)) disagree("data.json decodes differently");
  } catch (const tz::DecodeError&) {
    disagree("data.json accepted by the fast reader only");
  }
}

void compare_text_checks(std::string_view input) {
  tz::backup::FastJsonTextCheck fast;
  if (!fast.accepts(input)) return;
  try {
    tz::backup::check_json_text(input);
  } catch (const tz::DecodeError&) {
    disagree("a JSON text accepted by the fast check only");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  try {
    switch (bytes[0] % 6) {
      case 0:
        tz::backup::validate_loaded_backup(tz::backup::read_backup_archive(tz::zip::MemoryArchiveInput(input)));
        break;
      case 1:
        tz::backup::decode_backup_manifest(input);
        break;
      case 2:
        tz::backup::decode_backup_data(input);
        break;
      case 3:
        tz::backup::check_json_text(input);
        break;
      case 4:
        compare_data_decoders(input);
        break;
      default:
        compare_text_checks(input);
        break;
    }
  } catch (const tz::CommandError&) {
  } catch (const tz::DecodeError&) {
  }
  return 0;
}
