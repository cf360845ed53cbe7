/*
 * Checks that the save dialog starts in the configured documents folder only when that path exists
 * as a folder, and otherwise at home. The table covers a real folder, no setting, a missing path
 * and a plain file.
 */
#include "shell/services/dialog_start_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace tz::testing {
namespace {

TEST(SaveDialogStartFolder, OpensInTheDocumentsFolderWhenThereIsOneElseAtHome) {
  TempDir home;
  const auto documents = home / "Dokumente";
  std::filesystem::create_directory(documents);
  const auto plain_file = home / "notes.txt";
  write_file(plain_file, "x");
  const auto missing = home / "Documents";
  struct Case {
    const char* name;
    const char* documents;
    std::filesystem::path expected;
  };
  const Case cases[] = {
      {"documents folder exists", documents.c_str(), documents},
      {"no documents folder configured", nullptr, home.path()},
      {"configured but missing", missing.c_str(), home.path()},
      {"configured as a file", plain_file.c_str(), home.path()},
  };
  for (const auto& c : cases) {
    // Each case names itself in the failure message.
    EXPECT_EQ(shell::save_dialog_start_folder(c.documents, home.path().c_str()), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tz::testing
