/*
 * Picks the save dialog's start folder from two given locations.
 */
#include "shell/services/dialog_start_folder.h"

#include <system_error>

namespace tz::shell {

std::filesystem::path save_dialog_start_folder(const char* documents_folder, const char* home_folder) {
  std::error_code error;
  // An unusable documents path falls back to home; when both are null the result is an empty path.
  if (documents_folder != nullptr && std::filesystem::is_directory(documents_folder, error)) return documents_folder;
  return home_folder != nullptr ? home_folder : "";
}

}  // namespace tz::shell
