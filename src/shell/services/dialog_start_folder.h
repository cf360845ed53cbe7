#pragma once

#include <filesystem>

namespace tz::shell {

// Where a save dialog opens when the page proposes only a file name: the user's documents folder
// when there is one, else the home folder (never the process's working folder).
std::filesystem::path save_dialog_start_folder(const char* documents_folder, const char* home_folder);

}  // namespace tz::shell
